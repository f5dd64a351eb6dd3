/*
 * Shows the document's outline as a tree and writes edits made there back to the document.
 * m_outline is the working copy and the rows mirror it position by position, so one OutlinePath
 * addresses both an item and its row. An edit first calls ensureLoaded(), then changes m_outline
 * and calls write(), which stores it, reads it back, rebuilds the rows and notifies onChanged.
 * Rebuilding replaces the rows and the items, so neither row nor item pointers may be kept across
 * write().
 */
#include "pages/NavigatorOutlineTab.h"

#include "design/ChromeIconButton.h"
#include "design/DSFont.h"
#include "design/DSPalette.h"
#include "design/DesignIcons.h"
#include "pages/OutlineTree.h"
#include "pages/PagesLook.h"
#include "platform/pdf/PdfPage.h"
#include "strings/Strings.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QVBoxLayout>

namespace davu {

namespace {
constexpr int pathRole = Qt::UserRole + 1;

// Adds rows depth first in the order of the items; a null parent means top level. Paths taken from
// rows are looked up in m_outline, so skipping or sorting items here would make edits hit the
// wrong one.
void addItems(QTreeWidget* tree, QTreeWidgetItem* parent, const Outline& items)
{
    for (const PdfOutlineItem& item : items) {
        auto* row = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(tree);
        row->setText(0, item.label);
        row->setFont(0, DSFont::system(12.5));
        row->setFont(1, DSFont::system(11.5, QFont::Medium));
        row->setSizeHint(0, QSize(-1, 30));
        row->setToolTip(0, item.label);
        // Page indexes are 0-based and shown from 1, so index 4 reads "5". An item with no
        // destination or a negative page leaves the column blank.
        if (item.destination && item.destination->pageIndex >= 0)
            row->setText(1, QString::number(item.destination->pageIndex + 1));
        row->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
        row->setForeground(1, DSPalette::textTertiary().current());
        row->setFlags(row->flags() | Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled);
        addItems(tree, row, item.children);
    }
}
} // namespace

NavigatorOutlineTab::NavigatorOutlineTab(NavigatorContext& context, QWidget* parent)
    : QWidget(parent)
    , m_context(context)
    , m_tree(new OutlineTree(this))
    , m_count(new QLabel(this))
    , m_empty(new QLabel(Strings::navOutlineEmpty(), this))
{
    // window() is evaluated at each call, so the sheet belongs to the window the tab is in at that
    // time.
    askItem = [this](const QString& title, const QString& name, int page, int count) {
        return OutlineItemSheetController::ask(window(), title, name, page, count);
    };
    // The buttons show only an icon, so the tip doubles as the accessible name. Without a tint
    // they take the palette's icon colour.
    auto button = [this](const QString& icon, const QString& tip, std::function<void()> action,
                         std::optional<DSColor> tint) {
        auto* b = new ChromeIconButton(QString(), std::move(action), this);
        b->setImage(iconImageForID(icon));
        b->setContentTintColor(tint ? tint : std::optional<DSColor>(DSPalette::iconTint()));
        b->setToolTip(tip);
        b->setAccessibleName(tip);
        b->setFixedSize(26, 26);
        b->refreshLook();
        return b;
    };
    auto* add = button(QStringLiteral("ui-plus"), Strings::navOutlineAddTip(), [this] { addItem(); }, std::nullopt);
    m_rename = button(QStringLiteral("ui-pencil"), Strings::navOutlineRenameTip(), [this] { renameItem(); },
                      std::nullopt);
    m_delete = button(QStringLiteral("ui-trash"), Strings::navOutlineDeleteTip(), [this] { deleteItem(); },
                      DSColor::fixed(QColor::fromRgbF(0.898f, 0.282f, 0.302f)));

    m_count->setFont(DSFont::system(12, QFont::Medium));
    m_empty->setFont(DSFont::system(12));
    auto* header = new QHBoxLayout;
    header->setContentsMargins(14, 0, 10, 0);
    header->setSpacing(2);
    header->addWidget(m_count, 1);
    header->addWidget(add);
    header->addWidget(m_rename);
    header->addWidget(m_delete);

    m_tree->setColumnCount(2);
    m_tree->header()->hide();
    // Column 0 is to take the spare width; a stretched last section would give it to the page
    // numbers instead.
    m_tree->header()->setStretchLastSection(false);
    m_tree->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    m_tree->header()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    m_tree->setIndentation(14);
    m_tree->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_tree->setFrameShape(QFrame::NoFrame);
    // The colours are resolved once, when the tab is built. HexArgb keeps the alpha of the
    // selection background, which the plain name() drops.
    m_tree->setStyleSheet(QStringLiteral("QTreeWidget { background: transparent; border: none; }"
                                         "QTreeWidget::item { min-height: 28px; }"
                                         "QTreeWidget::item:selected { background: %1; color: %2; }")
                              .arg(DSPalette::accentSoft().current().name(QColor::HexArgb),
                                   DSPalette::accent().current().name()));
    m_tree->onMove = [this](const OutlinePath& from, const OutlinePath& parent, int index) {
        return moveItem(from, parent, index);
    };
    connect(m_tree, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) { followItem(item); });
    connect(m_tree, &QTreeWidget::itemDoubleClicked, this, [this] { renameItem(); });
    connect(m_tree, &QTreeWidget::itemSelectionChanged, this, [this] { updateButtons(); });

    m_empty->setWordWrap(true);
    m_empty->setAlignment(Qt::AlignCenter);
    auto* hint = new QLabel(Strings::navOutlineDragHint(), this);
    hint->setWordWrap(true);
    hint->setFont(DSFont::system(11.5));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    layout->addLayout(header);
    layout->addWidget(m_empty);
    layout->addWidget(m_tree, 1);
    layout->addWidget(hint);
    PagesLook::textColor(m_count, DSPalette::textSecondary());
    PagesLook::textColor(m_empty, DSPalette::textSecondary());
    PagesLook::textColor(hint, DSPalette::textTertiary());
    PagesLook::textColor(m_tree, DSPalette::textPrimary());
    hint->setContentsMargins(12, 8, 10, 8);
    m_empty->setContentsMargins(18, 20, 18, 0);
    // Must come after the buttons and labels exist, since reload() sets the labels and calls
    // updateButtons(), which uses both edit buttons.
    reload(false);
}

QTreeWidget* NavigatorOutlineTab::tree() const
{
    return m_tree;
}

void NavigatorOutlineTab::invalidate()
{
    m_stale = true;
    if (isVisible())
        ensureLoaded();
}

// Does nothing unless invalidate() was called since the last reload, so each edit can call it
// first at little cost.
void NavigatorOutlineTab::ensureLoaded()
{
    if (m_stale)
        reload(false);
}

void NavigatorOutlineTab::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    ensureLoaded();
}

// Replaces the working copy and all rows, which also drops the selection. The callback runs last,
// so a listener sees the new outline, count and button state.
void NavigatorOutlineTab::reload(bool notify)
{
    m_stale = false;
    const PdfDocument document = m_context.document();
    // A missing document and an outline that yields no value both show as an empty list.
    m_outline = document.isNull() ? Outline{} : document.outline().value_or(Outline{});
    m_tree->clear();
    addItems(m_tree, nullptr, m_outline);
    m_tree->expandAll();
    const int n = OutlineEditing::count(m_outline);
    m_empty->setVisible(n == 0);
    m_count->setText(Strings::countText(n, Strings::navOutlineCountOne(), Strings::navOutlineCountFormat()));
    updateButtons();
    if (notify && onChanged)
        onChanged();
}

// Reading the outline back makes the rows show what the document now holds, not what was asked of
// it. The selection is lost on the way; a caller that wants it back must call selectPath()
// afterwards.
void NavigatorOutlineTab::write()
{
    PdfDocument document = m_context.document();
    if (document.isNull())
        return;
    document.setOutline(m_outline);
    reload(true);
}

std::optional<OutlinePath> NavigatorOutlineTab::selectedPath() const
{
    const QList<QTreeWidgetItem*> selected = m_tree->selectedItems();
    if (selected.isEmpty())
        return std::nullopt;
    return OutlineTree::pathOf(selected.first());
}

// If no row is found at the path, nothing stays selected.
void NavigatorOutlineTab::selectPath(const OutlinePath& path)
{
    m_tree->clearSelection();
    if (QTreeWidgetItem* item = m_tree->itemAtPath(path))
        item->setSelected(true);
}

bool NavigatorOutlineTab::canRename() const
{
    return selectedPath().has_value();
}

void NavigatorOutlineTab::updateButtons()
{
    const bool selected = selectedPath().has_value();
    m_rename->setEnabled(selected);
    m_delete->setEnabled(selected);
}

void NavigatorOutlineTab::addItem()
{
    ensureLoaded();
    const PdfDocument document = m_context.document();
    if (document.isNull() || !askItem)
        return;
    // Without a current page the sheet proposes the first one.
    int current = 0;
    if (m_context.pageView && m_context.pageView->currentPage())
        current = *m_context.pageView->currentPage();
    // The proposed name counts from 1 and the page argument from 0: on index 4 the name says page
    // 5 while 4 is passed.
    const auto answer = askItem(Strings::navOutlineNewTitle(),
                                Strings::format(Strings::navOutlinePageFormat(), current + 1), current,
                                document.pageCount());
    if (!answer || answer->label.isEmpty())
        return;
    PdfOutlineItem item;
    item.label = answer->label;
    const PdfPage page = document.page(answer->pageIndex);
    // QRectF's bottom() is the larger y, and PDF page space has y pointing up, so a box from 0 to
    // 792 gives the point (0, 792) at the page's upper edge. If the page can't be had, the item is
    // added without a destination.
    if (!page.isNull())
        item.destination = PdfDestination{answer->pageIndex, QPointF(0, page.mediaBox().bottom())};
    OutlineEditing::insertAfter(m_outline, selectedPath(), std::move(item));
    write();
}

void NavigatorOutlineTab::renameItem()
{
    ensureLoaded();
    const PdfDocument document = m_context.document();
    const auto path = selectedPath();
    if (document.isNull() || !path || !askItem)
        return;
    // Points into m_outline, which write() replaces, so it must not be used after that call.
    PdfOutlineItem* item = OutlineEditing::itemAt(m_outline, *path);
    if (!item)
        return;
    // An item without a usable page offers the first page in the sheet.
    const int target = item->destination ? std::max(item->destination->pageIndex, 0) : 0;
    const auto answer = askItem(Strings::navOutlineRenameTitle(), item->label, target, document.pageCount());
    if (!answer || answer->label.isEmpty())
        return;
    const PdfPage page = document.page(answer->pageIndex);
    // The label alone changes when the chosen page can't be had, or when the item had no
    // destination and the page was left untouched. Picking a page in the sheet for such an item
    // gives it one.
    if (page.isNull() || (!item->destination && !answer->pageEdited))
        item->label = answer->label; // a target that is not a page of ours stays as it is
    else
        OutlineEditing::rename(*item, answer->label, answer->pageIndex, page.mediaBox().bottom());
    write();
    // Renaming moves nothing, so the old path still leads to the same item in the rebuilt tree.
    selectPath(*path);
}

void NavigatorOutlineTab::deleteItem()
{
    ensureLoaded();
    const auto path = selectedPath();
    if (!path || !OutlineEditing::remove(m_outline, *path))
        return;
    write();
}

// A false result means the document was not written. On success the tree has been cleared and
// rebuilt before this returns, so the caller's row pointers from before the drop are no longer
// valid.
bool NavigatorOutlineTab::moveItem(const OutlinePath& from, const OutlinePath& newParent, int childIndex)
{
    ensureLoaded();
    if (m_context.document().isNull() || !OutlineEditing::move(m_outline, from, newParent, childIndex))
        return false;
    write();
    return true;
}

void NavigatorOutlineTab::followItem(QTreeWidgetItem* row)
{
    if (!row || !m_context.pageView)
        return;
    // The rows carry only text, so the destination is looked up in m_outline by the row's path.
    const PdfOutlineItem* item = OutlineEditing::itemAt(m_outline, OutlineTree::pathOf(row));
    if (!item || !item->destination || item->destination->pageIndex < 0)
        return;
    m_context.pageView->navigator().goToDestination(
        PageDestination{item->destination->pageIndex, item->destination->point});
}

} // namespace davu
