/*
 * Builds the editor's toolbar and, below it, a strip with the tool tiles, the page indicator and
 * optional view controls. Clicks leave as signals, and the owner answers by calling setCurrentTab
 * or refreshTileStates. The current tab decides which tiles rebuildToolRow creates, and the
 * remembered current tool lets a new row regain its highlight. syncTabForTool works the other way
 * round and finds a tab for a given tool.
 */
#include "editor/EditorChrome.h"

#include "editor/ChromeWidthFit.h"
#include "editor/EditorToolFactory.h"
#include "editor/EditorToolbar.h"
#include "design/CategoryTabsView.h"
#include "design/ChromeDivider.h"
#include "design/ChromeIconButton.h"
#include "design/DSFont.h"
#include "design/DSLabel.h"
#include "design/ChromeSaveButton.h"
#include "design/DSPalette.h"
#include "design/DocumentStatusView.h"
#include "design/EditorToolStripView.h"
#include "design/ToolTileButton.h"
#include "strings/Strings.h"
#include "tools/state/ToolIconID.h"
#include "tools/state/ToolIcons.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

namespace davu {

namespace {
// Draws the strip's surface with hairlines along its top and bottom edges.
class StripBackground : public EditorToolStripView {
public:
    using EditorToolStripView::EditorToolStripView;

protected:
    // The base class does not paint here, so this covers the whole strip. The colours are asked
    // for at each paint, so a palette change shows at the next repaint.
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), DSPalette::surface().current());
        painter.fillRect(QRect(0, 0, width(), 1), DSPalette::border().current());
        // The last pixel row is height - 1, which is 63 in a strip 64 high.
        painter.fillRect(QRect(0, height() - 1, width(), 1), DSPalette::border().current());
    }
};

} // namespace

EditorChrome::EditorChrome(QWidget* viewControls, QWidget* parent)
    : QWidget(parent)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    m_toolbar = new EditorToolbar(this);
    connect(m_toolbar, &EditorToolbar::tabChosen, this, [this](int index) {
        // The toolbar's index is taken as a position in allEditorTabs, and one out of range is
        // dropped. The row does not change until setCurrentTab is called.
        if (index >= 0 && index < int(allEditorTabs.size()))
            emit tabChosen(allEditorTabs[size_t(index)]);
    });
    connect(m_toolbar, &EditorToolbar::saveWanted, this, &EditorChrome::saveWanted);
    connect(m_toolbar, &EditorToolbar::undoWanted, this, &EditorChrome::undoWanted);
    connect(m_toolbar, &EditorToolbar::redoWanted, this, &EditorChrome::redoWanted);
    m_pageIndicator = new DSLabel(QString());
    m_pageIndicator->setFont(DSFont::monospacedDigit(12, QFont::Medium));
    m_pageIndicator->setTextColor(DSPalette::textSecondary());
    m_pageIndicator->setLineBreak(DSLabel::LineBreak::truncateTail);
    // Narrow windows cut the indicator rather than grow past their minimum.
    m_pageIndicator->setMinimumWidth(1);
    m_pageIndicator->hide();
    column->addWidget(m_toolbar);

    m_toolStrip = new StripBackground(this);
    m_toolStrip->setFixedHeight(64);
    auto* strip = new QHBoxLayout(m_toolStrip);
    strip->setContentsMargins(12, 0, 14, 0);
    strip->setSpacing(12);
    // This stretch and its twin after the row share the free space equally, which centres the
    // tiles in the room left of the indicator and view controls.
    strip->addStretch(1);
    m_toolRowStack = new QHBoxLayout;
    m_toolRowStack->setSpacing(2);
    strip->addLayout(m_toolRowStack);
    strip->addStretch(1);
    strip->addWidget(m_pageIndicator, 0, Qt::AlignVCenter);
    if (viewControls) {
        // The strip becomes the parent and so takes over ownership of the controls.
        viewControls->setParent(m_toolStrip);
        strip->addWidget(viewControls, 0, Qt::AlignVCenter);
    }
    column->addWidget(m_toolStrip);
    // Comes last because it fills m_toolRowStack, which must already exist.
    rebuildToolRow();
}

DocumentStatusView* EditorChrome::docStatusView() const { return m_toolbar->docStatusView(); }
ChromeSaveButton* EditorChrome::saveButton() const { return m_toolbar->saveButton(); }
CategoryTabsView* EditorChrome::tabsView() const { return m_toolbar->tabsView(); }
ChromeIconButton* EditorChrome::undoButton() const { return m_toolbar->undoButton(); }
ChromeIconButton* EditorChrome::redoButton() const { return m_toolbar->redoButton(); }

void EditorChrome::setDocumentName(const QString& name)
{
    // A document without a file still has a name to show.
    const QString shown = name.isEmpty() ? Strings::toolbarUntitled() : name;
    DocumentStatusView* chip = docStatusView();
    chip->nameLabel()->setText(shown);
    chip->setToolTip(shown);
    chip->refresh();
    chip->updateGeometry();
    // The name's width counts in the room the centred tabs leave.
    emit documentNameChanged();
    // Done after the signal, so that whatever directly connected listeners adjust is in place
    // before the toolbar is laid out.
    m_toolbar->layoutItems();
}

void EditorChrome::setPageIndicator(int currentPage, int pageCount)
{
    // A negative page or an empty document has no position to show.
    if (currentPage < 0 || pageCount <= 0) {
        m_pageIndicator->hide();
        return;
    }
    // currentPage counts from zero, so page 0 of 12 is shown as 1 of 12. The label is set only
    // when the text differs, which spares needless updates on repeated calls.
    const QString text = Strings::format(Strings::navPageOfFormat(), currentPage + 1, pageCount);
    if (m_pageIndicator->text() != text)
        m_pageIndicator->setText(text);
    m_pageIndicator->show();
}

void EditorChrome::setCurrentTab(EditorTab tab)
{
    m_currentTab = tab;
    // The enum value doubles as the tab's index, so the enum's order must match that of the tabs.
    tabsView()->setSelectedIndex(int(tab));
    tabsView()->refreshTabs();
    rebuildToolRow();
}

ToolRowEntry EditorChrome::makeToolRowEntry(const EditorTool& tool)
{
    QPointer<EditorChrome> self(this);
    ToolRowEntry entry;
    entry.iconID = iconID(tool);
    entry.label = tool.displayName();
    // A one-shot tool leaves entry.tool empty, so refreshTileStates never marks its tile as
    // current; choosing it still emits toolChosen.
    if (isOneShotTool(tool)) {
        entry.isScaleChip = tool.kind == EditorTool::Kind::measureScale;
    } else {
        entry.tool = tool;
    }
    entry.run = [self, tool] {
        if (self)
            emit self->toolChosen(tool);
    };
    return entry;
}

void EditorChrome::addTile(QWidget* tile)
{
    m_toolRowStack->addWidget(tile, 0, Qt::AlignVCenter);
}

void EditorChrome::addToolRowButton(const ToolRowEntry& entry)
{
    ToolTileButton* tile = nullptr;
    // The scale chip comes from a factory that may be unset or return null; either way the plain
    // tile below takes its place.
    if (entry.isScaleChip && makeScaleChip)
        tile = makeScaleChip(entry.run);
    if (!tile) {
        // The tile gets its own copy of run, because the entry is a temporary that is gone once
        // the row is built.
        tile = new ToolTileButton(entry.iconID, entry.label, entry.tool.has_value(), std::nullopt,
                                  [run = entry.run] { run(); });
        tile->setToolTip(entry.label);
    }
    tile->setShowsLabel(m_toolLabelsVisible);
    m_toolRowButtons.emplace_back(tile, entry.tool);
    addTile(tile);
}

void EditorChrome::rebuildToolRow()
{
    while (QLayoutItem* item = m_toolRowStack->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            // Hidden now: a tile may be the sender of the click that rebuilds the row.
            widget->hide();
            widget->deleteLater();
        }
        // takeAt hands the item over to the caller, and deleting it does not delete the widget it
        // held.
        delete item;
    }
    // The list holds plain pointers to tiles now queued for deletion, so it must be emptied before
    // anything walks it again.
    m_toolRowButtons.clear();
    addToolRowButton(makeToolRowEntry(EditorTool(EditorTool::Kind::select)));
    addToolRowButton(makeToolRowEntry(EditorTool(EditorTool::Kind::multiSelect)));
    addTile(new ChromeDivider(34, 6));
    for (const EditorTool& tool : editorTabTools(m_currentTab))
        addToolRowButton(makeToolRowEntry(tool));
    addTile(new ChromeDivider(34, 6));
    QPointer<EditorChrome> self(this);
    // This tile and the next go into the layout but not into m_toolRowButtons, so they take no
    // part in the current-tool highlight.
    auto* pages = new ToolTileButton(QStringLiteral("ui-pages"), Strings::navPagesTab(), false, std::nullopt, [self] {
        if (self)
            emit self->pageManagerWanted();
    });
    pages->setToolTip(Strings::toolbarPageManager());
    pages->setShowsLabel(m_toolLabelsVisible);
    addTile(pages);
    auto* all = new ToolTileButton(QStringLiteral("ui-ellipsis"), Strings::toolbarAllShort(), false, std::nullopt,
                                   [self] {
                                       // The tile is read from the member at click time, since it
                                       // does not exist yet when this callback is made.
                                       if (self && self->m_allToolsTile)
                                           emit self->allToolsWanted(self->m_allToolsTile);
                                   });
    all->setToolTip(Strings::toolbarAllTools());
    all->setShowsLabel(m_toolLabelsVisible);
    m_allToolsTile = all;
    addTile(all);
    // Fresh tiles know nothing of the current tool, so the highlight is applied again; before a
    // first tool is set there is none to apply.
    if (m_currentTool)
        refreshTileStates(*m_currentTool);
    emit toolRowRebuilt();
}

void EditorChrome::syncTabForTool(const EditorTool& tool)
{
    // A tool already in the row keeps the tab as it is. That includes select and multi-select,
    // which are present under every tab.
    for (const auto& entry : m_toolRowButtons) {
        if (entry.second && *entry.second == tool)
            return;
    }
    // The first tab that lists the tool wins, and a tool found in none changes nothing.
    for (EditorTab tab : allEditorTabs) {
        const auto& tools = editorTabTools(tab);
        if (std::find(tools.begin(), tools.end(), tool) != tools.end()) {
            // A one-shot tool in the current tab is missed by the loop above, as its entry carries
            // no tool; this check spares a needless rebuild.
            if (tab != m_currentTab)
                setCurrentTab(tab);
            return;
        }
    }
}

void EditorChrome::refreshTileStates(const EditorTool& current)
{
    m_currentTool = current;
    for (const auto& [tile, entryTool] : m_toolRowButtons)
        tile->setState(entryTool && *entryTool == current);
}

void EditorChrome::setToolLabelsVisible(bool visible)
{
    if (m_toolLabelsVisible == visible)
        return;
    m_toolLabelsVisible = visible;
    m_toolStrip->setFixedHeight(visible ? 64 : 48);
    // Walks the layout instead of m_toolRowButtons, which lacks the pages and all-tools tiles. The
    // cast passes over the dividers.
    for (int i = 0; i < m_toolRowStack->count(); ++i) {
        if (auto* tile = dynamic_cast<ToolTileButton*>(m_toolRowStack->itemAt(i)->widget()))
            tile->setShowsLabel(visible);
    }
}

double EditorChrome::toolStripWidth(QWidget* displayButton) const
{
    // Measures the row from size hints and natural label widths instead of its present geometry,
    // so the answer does not depend on how wide the strip is now.
    std::vector<ChromeWidthFit::StripItem> items;
    for (int i = 0; i < m_toolRowStack->count(); ++i) {
        QWidget* view = m_toolRowStack->itemAt(i)->widget();
        if (!view)
            continue;
        ChromeWidthFit::StripItem item;
        if (auto* tile = dynamic_cast<ToolTileButton*>(view)) {
            item.isToolTile = true;
            // A tile with a chip label needs its own minimum width; the others count as 42.
            item.minimumTileWidth = tile->chipLabel() ? tile->minimumSizeHint().width() : 42;
            item.labelWidth = tile->label()->naturalWidth();
        } else {
            // The larger of hint and minimum counts, so a hint of 6 with a minimum of 13 gives 13.
            item.width = view->sizeHint().expandedTo(view->minimumSize()).width();
        }
        items.push_back(item);
    }
    // A missing display button is passed as no value, which keeps it distinct from a button of
    // zero width.
    return ChromeWidthFit::toolStripWidth(items, m_toolRowStack->spacing(),
                                          displayButton ? std::optional<double>(displayButton->sizeHint().expandedTo(displayButton->minimumSize()).width())
                                                        : std::nullopt);
}

} // namespace davu
