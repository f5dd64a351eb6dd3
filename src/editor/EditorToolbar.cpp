/*
 * Builds the editor's controls once, in the constructor, and places them by hand each time the
 * width or an item's wanted size changes. Clicks and tab choices leave as signals, so the row
 * itself changes nothing in the document. A map from identifier to view, filled at the end of the
 * constructor, ties the rest together: the height hint, the layout and lookups from outside go
 * through it. layoutItems() decides what fits and records the remainder, and the overflow menu is
 * made from that record with entries supplied by the menuFormItem callback.
 */
#include "editor/EditorToolbar.h"

#include "editor/EditorTab.h"
#include "design/CategoryTabsView.h"
#include "design/ChromeDivider.h"
#include "design/ChromeIconButton.h"
#include "design/ChromeSaveButton.h"
#include "design/DSPalette.h"
#include "design/DocumentStatusView.h"
#include "strings/Strings.h"
#include "tools/state/ToolIcons.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QMenu>
#include <QPainter>
#include <QPointer>

namespace davu {

const QString EditorToolbar::sidebarItem = QStringLiteral("vexa.editor.sidebar");
const QString EditorToolbar::documentItem = QStringLiteral("vexa.editor.document");
const QString EditorToolbar::tabsItem = QStringLiteral("vexa.editor.tabs");
const QString EditorToolbar::historyItem = QStringLiteral("vexa.editor.history");
const QString EditorToolbar::actionsItem = QStringLiteral("vexa.editor.actions");
const QString EditorToolbar::saveItem = QStringLiteral("vexa.editor.save");
const QString EditorToolbar::inspectorItem = QStringLiteral("vexa.editor.inspector");
// Stands in the identifier list twice and has no entry in the view map, so itemView() returns null
// for it.
const QString EditorToolbar::flexibleSpace = QStringLiteral("NSToolbarFlexibleSpaceItem");

namespace {
constexpr int sideMargin = 14;
constexpr int itemGap = 8;

// The size a view takes in the row: its hint within its fixed bounds. A view
// with a layout answers from the layout (its bounds may still be the last
// pass's).
QSize itemSize(const QWidget* view)
{
    if (view->layout())
        return view->sizeHint();
    // The maximum is applied last. After setFixedSize(30, 30) both bounds are 30, so the result is
    // 30 by 30 whatever the hint says, even an invalid one.
    return view->sizeHint().expandedTo(view->minimumSize()).boundedTo(view->maximumSize());
}

std::vector<CategoryTabsView::Item> tabItems()
{
    std::vector<CategoryTabsView::Item> items;
    for (EditorTab tab : allEditorTabs) {
        // Only fillSign shows a shorter title; the third field keeps the full one for it too.
        // Items follow the order of allEditorTabs.
        const QString& title = tab == EditorTab::fillSign ? Strings::categoryFillSignShort() : editorTabTitle(tab);
        items.push_back({title, editorTabIconID(tab), editorTabTitle(tab)});
    }
    return items;
}

QWidget* makeGroup(QWidget* parent, std::initializer_list<QWidget*> views)
{
    auto* group = new QWidget(parent);
    auto* row = new QHBoxLayout(group);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(2);
    // Adding a view to the layout makes the group its parent, which also gives an owner to a view
    // created without one, such as the divider. Hiding the group then hides all its views at once.
    for (QWidget* view : views)
        row->addWidget(view, 0, Qt::AlignVCenter);
    group->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return group;
}
} // namespace

const QStringList& EditorToolbar::itemIdentifiers()
{
    // The order matters beyond this list: layoutItems() walks it to record hidden items, so it is
    // also the order of the overflow menu.
    static const QStringList ids{sidebarItem, documentItem, flexibleSpace, tabsItem,     flexibleSpace,
                                 historyItem, actionsItem,  saveItem,      inspectorItem};
    return ids;
}

int EditorToolbar::visibilityPriority(const QString& identifier)
{
    // layoutItems() does not call this. Its leaveOrder names the five items that get 0 here, so
    // the two have to be changed together.
    return identifier == saveItem || identifier == tabsItem ? 1000 : 0;
}

// clicked points to a signal without arguments, which lets one function serve several buttons. The
// buttons carry no text, so the tip doubles as the accessible name.
ChromeIconButton* EditorToolbar::makeIconButton(const QString& iconID, bool mirrored, const QString& tip,
                                                void (EditorToolbar::*clicked)())
{
    // Becomes null when the toolbar is destroyed, so a callback that runs later does nothing
    // instead of using a dead object.
    QPointer<EditorToolbar> self(this);
    auto* button = new ChromeIconButton(QString(), [self, clicked] {
        if (self)
            emit (self.data()->*clicked)();
    }, this);
    button->setImage(tintedToolIconImage(iconID, mirrored, 24));
    button->setContentTintColor(DSPalette::iconTint());
    button->setToolTip(tip);
    button->setAccessibleName(tip);
    button->layer().setCornerRadius(7);
    button->setFixedSize(30, 30);
    button->refreshLook();
    return button;
}

EditorToolbar::EditorToolbar(QWidget* parent) : QWidget(parent)
{
    QPointer<EditorToolbar> self(this);
    m_navigatorToggle = makeIconButton(QStringLiteral("ui-sidebar"), false, Strings::toolbarToggleSidebar(),
                                       &EditorToolbar::navigatorToggleWanted);
    m_docStatusView = new DocumentStatusView(Strings::toolbarUntitled(), this);
    m_docStatusView->setToolTip(Strings::toolbarUntitled());
    m_tabsView = new CategoryTabsView(tabItems(), this);
    m_tabsView->onSelect = [self](int index) {
        if (self)
            emit self->tabChosen(index);
    };
    // The shortcut texts are fixed; the keys are the main menu's.
    m_undoButton = makeIconButton(QStringLiteral("ui-undo"), false,
                                  Strings::toolbarUndo() + QStringLiteral(" (Ctrl+Z)"), &EditorToolbar::undoWanted);
    m_redoButton = makeIconButton(QStringLiteral("ui-redo"), false,
                                  Strings::toolbarRedo() + QStringLiteral(" (Ctrl+Shift+Z)"), &EditorToolbar::redoWanted);
    // Both start disabled, and nothing in this class enables them; that is left to users of
    // undoButton() and redoButton().
    for (ChromeIconButton* history : {m_undoButton, m_redoButton}) {
        history->setEnabled(false);
        history->refreshLook();
    }
    m_searchButton = makeIconButton(QStringLiteral("nav-search"), false,
                                    Strings::navSearchTab() + QStringLiteral(" (Ctrl+F)"), &EditorToolbar::searchWanted);
    m_shareButton = makeIconButton(QStringLiteral("ui-share"), false, Strings::moreShare(), &EditorToolbar::shareWanted);
    // Not made by makeIconButton(), because its signal carries the button as the menu's anchor.
    // The member is read at click time, when it has long been assigned.
    m_moreButton = new ChromeIconButton(QString(), [self] {
        if (self)
            emit self->moreMenuWanted(self->m_moreButton);
    }, this);
    m_moreButton->setImage(tintedToolIconImage(QStringLiteral("ui-ellipsis"), false, 24));
    m_moreButton->setContentTintColor(DSPalette::iconTint());
    m_moreButton->setToolTip(Strings::toolbarMore());
    m_moreButton->setAccessibleName(Strings::toolbarMore());
    m_moreButton->layer().setCornerRadius(7);
    m_moreButton->setFixedSize(30, 30);
    m_moreButton->refreshLook();
    m_inspectorToggle = makeIconButton(QStringLiteral("ui-sidebar"), true,
                                       Strings::toolbarToggleInspector() + QStringLiteral(" (Ctrl+Alt+I)"),
                                       &EditorToolbar::inspectorToggleWanted);
    m_saveButton = new ChromeSaveButton([self] {
        if (self)
            emit self->saveWanted();
    }, this);
    m_historyGroup = makeGroup(this, {m_undoButton, m_redoButton});
    m_actionsGroup = makeGroup(this, {new ChromeDivider(18, 6), m_searchButton, m_shareButton, m_moreButton});
    // Not an item and therefore not in the map below: layoutItems() shows it only while something
    // is hidden.
    m_overflowButton = new ChromeIconButton(QString(), [self] {
        if (self)
            self->showOverflowMenu();
    }, this);
    m_overflowButton->setImage(tintedToolIconImage(QStringLiteral("ui-overflow"), false, 20));
    m_overflowButton->setContentTintColor(DSPalette::iconTint());
    m_overflowButton->layer().setCornerRadius(7);
    m_overflowButton->setFixedSize(24, 30);
    m_overflowButton->refreshLook();
    m_overflowButton->hide();

    // layoutItems() uses the views of these identifiers without a null test, so each one named
    // there needs an entry here.
    m_itemViews = {{sidebarItem, m_navigatorToggle}, {documentItem, m_docStatusView},
                   {tabsItem, m_tabsView},          {historyItem, m_historyGroup},
                   {actionsItem, m_actionsGroup},   {saveItem, m_saveButton},
                   {inspectorItem, m_inspectorToggle}};
    // Ignored across, so the 800 of the size hint does not hold the window to a width; the row
    // takes what it gets and layoutItems() adapts.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
}

QWidget* EditorToolbar::itemView(const QString& identifier) const
{
    const auto it = m_itemViews.find(identifier);
    return it == m_itemViews.end() ? nullptr : it->second;
}

QSize EditorToolbar::sizeHint() const
{
    // 30 is the least item height counted, and the 16 added below leaves 8 above and 8 below a
    // centred item: a tallest item of 30 gives a row of 46.
    int h = 30;
    for (const auto& [id, view] : m_itemViews)
        h = std::max(h, itemSize(view).height());
    return QSize(800, h + 16);
}

// A minimum width of 0 lets the row become narrower than its items, which is what brings the
// overflow menu into use.
QSize EditorToolbar::minimumSizeHint() const { return QSize(0, sizeHint().height()); }

bool EditorToolbar::event(QEvent* event)
{
    // An item asks for another size ("Saved" becoming "Unsaved", a new
    // name): the row has no layout of its own, so it places its items again.
    if (event->type() == QEvent::LayoutRequest)
        layoutItems();
    return QWidget::event(event);
}

void EditorToolbar::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layoutItems();
}

void EditorToolbar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), DSPalette::surface().current());
}

// Works in three steps: choose what to hide, place the rest from both ends inwards with the tabs
// last, then hide and record what was dropped. The choice starts afresh each time, so items return
// when the row widens.
void EditorToolbar::layoutItems()
{
    const QStringList leftIds{sidebarItem, documentItem};
    const QStringList rightIds{historyItem, actionsItem, saveItem, inspectorItem};
    // Standard items leave from the row's trailing end first.
    const QStringList leaveOrder{inspectorItem, actionsItem, historyItem, documentItem, sidebarItem};
    auto widthOf = [this](const QString& id) { return itemSize(itemView(id)).width(); };
    auto groupWidth = [&](const QStringList& ids, const QStringList& hidden) {
        int sum = 0, count = 0;
        for (const QString& id : ids) {
            if (!hidden.contains(id)) {
                sum += widthOf(id);
                ++count;
            }
        }
        // Gaps lie between visible items only: three items have two. The max keeps an empty group
        // at 0 instead of minus 8.
        return sum + itemGap * std::max(count - 1, 0);
    };
    const int tabsWidth = widthOf(tabsItem);
    QStringList hidden;
    auto needed = [&] {
        // The overflow button costs room as soon as one item is hidden, 24 plus a gap of 8.
        // Dropping the 30 wide inspector toggle first frees 38 but adds 32, a net gain of only 6,
        // so the sum has to be taken again after each item.
        const int overflow = hidden.isEmpty() ? 0 : m_overflowButton->width() + itemGap;
        return 2 * sideMargin + groupWidth(leftIds, hidden) + groupWidth(rightIds, hidden) + tabsWidth
            + 2 * itemGap + overflow;
    };
    // Tested before each removal, so no more items go than necessary. If the row is still too
    // narrow after all five, the loop simply ends, and the save button and the tabs stay.
    for (const QString& id : leaveOrder) {
        if (needed() <= width())
            break;
        hidden.append(id);
    }

    const int w = width();
    const int h = height();
    // Centres the view vertically and returns its right edge. The show() is needed for items that
    // an earlier, narrower layout had hidden.
    auto place = [h](QWidget* view, int x) {
        const QSize size = itemSize(view);
        view->setGeometry(x, (h - size.height()) / 2, size.width(), size.height());
        view->show();
        return x + size.width();
    };
    int x = sideMargin;
    for (const QString& id : leftIds) {
        if (hidden.contains(id))
            continue;
        x = place(itemView(id), x) + itemGap;
    }
    // Already includes the gap after the last left item; with both left items hidden it is just
    // the side margin.
    const int leftEnd = x;
    int right = w - sideMargin;
    // The overflow button takes the outermost place. In a row 500 wide it starts at 500 - 14 - 24
    // = 462, and the next item ends at 454.
    if (!hidden.isEmpty()) {
        right -= m_overflowButton->width();
        place(m_overflowButton, right);
        right -= itemGap;
    } else {
        m_overflowButton->hide();
    }
    // Runs backwards because right is the edge where the next item must end. Afterwards it lies
    // one gap before the leftmost visible item and limits the tabs.
    for (auto it = rightIds.crbegin(); it != rightIds.crend(); ++it) {
        if (hidden.contains(*it))
            continue;
        right -= widthOf(*it);
        place(itemView(*it), right);
        right -= itemGap;
    }
    // Centred in the window while the sides leave room, else between them.
    const int centred = (w - tabsWidth) / 2;
    // With a width of 1000, tabs of 400, leftEnd 250 and right 680, the centred 300 gives way to
    // 280. The outer max decides when even that is too little room: the tabs then start at leftEnd
    // and never cover the left items.
    const int tabsX = std::max(leftEnd, std::min(centred, right - tabsWidth));
    place(m_tabsView, tabsX);

    QStringList overflowed;
    for (const QString& id : itemIdentifiers()) {
        // The flexible spaces are never in hidden, so itemView() is not null inside this branch.
        if (hidden.contains(id)) {
            itemView(id)->hide();
            overflowed.append(id);
        }
    }
    m_overflowed = overflowed;
}

std::unique_ptr<QMenu> EditorToolbar::makeOverflowMenu()
{
    auto menu = std::make_unique<QMenu>();
    // Calling an empty std::function would throw, so without the callback the menu stays empty.
    if (!menuFormItem)
        return menu;
    for (const QString& id : m_overflowed) {
        // The menu is passed as the parent, so that an entry created with it is destroyed along
        // with it; addAction() alone does not take ownership. A null entry leaves the item out.
        if (QAction* entry = menuFormItem(id, menu.get()))
            menu->addAction(entry);
    }
    return menu;
}

void EditorToolbar::showOverflowMenu()
{
    std::unique_ptr<QMenu> menu = makeOverflowMenu();
    // exec() returns only when the menu has closed, so the local pointer keeps it alive long
    // enough. It opens 4 below the button, aligned to its left edge.
    menu->exec(m_overflowButton->mapToGlobal(QPoint(0, m_overflowButton->height() + 4)));
}

} // namespace davu
