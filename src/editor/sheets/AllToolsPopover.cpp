/*
 * Fills a popover with a search field above titled sections of tool tiles, six to a row.
 * buildContent lays out the fixed parts once; after that each change of the query goes through
 * rebuild, which runs filter, discards the section views and makes new ones. m_visibleEntries
 * holds the shown entries in tile order, so Return can run the first. Clicks and Return both end
 * in runEntry, which asks for the popover to be closed before it runs the entry.
 */
#include "editor/sheets/AllToolsPopover.h"

#include "design/DSFont.h"
#include "design/DSInputField.h"
#include "design/DSLabel.h"
#include "design/DSPalette.h"
#include "design/DesignIcons.h"
#include "design/LayerHelpers.h"
#include "design/Theme.h"
#include "design/ToolGridTile.h"
#include "design/VexaIconView.h"
#include "design/ViewLayer.h"
#include "strings/SearchFolding.h"
#include "strings/Strings.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

namespace davu {

namespace {
constexpr int tilesPerRow = 6;
constexpr const char* countRole = "davuSectionCount";
constexpr const char* gridRowRole = "davuGridRow";
} // namespace

AllToolsPopover::AllToolsPopover(std::vector<Section> sections, EditorTool currentTool, QObject* parent)
    : SolidPopoverController(parent), m_sections(std::move(sections)), m_currentTool(std::move(currentTool))
{
    QWidget* container = contentContainer();
    m_searchField = new DSInputField({.placeholder = Strings::toolsSearchPlaceholder(),
                                      .iconID = QStringLiteral("ui-search"),
                                      .font = DSFont::system(13),
                                      .height = 36},
                                     container);
    m_emptyLabel = new DSLabel(Strings::navSearchNoResults(), container);
    m_emptyLabel->setFont(DSFont::system(13));
    m_emptyLabel->setTextColor(DSPalette::textSecondary());
    m_emptyLabel->hide();
}

// Both sides are folded alike, so whatever foldForSearch evens out does not hinder a match.
bool AllToolsPopover::matches(const QString& text, const QString& query)
{
    return foldForSearch(text).contains(foldForSearch(query));
}

// Returns positions in sections and in each section's entries, not copies, in their original
// order. A section without entries is dropped even if its title matches. For the entries "Pen" and
// "Eraser" the query "Era" keeps index 1 only; if the section's title contains it as well, both 0
// and 1 stay.
std::vector<AllToolsPopover::ShownSection> AllToolsPopover::filter(const std::vector<Section>& sections,
                                                                   const QString& query)
{
    const QString trimmed = query.trimmed();
    std::vector<ShownSection> shown;
    for (size_t s = 0; s < sections.size(); ++s) {
        const Section& section = sections[s];
        // A matching section title shows the whole section.
        const bool all = trimmed.isEmpty() || matches(section.title, trimmed);
        ShownSection result{s, {}};
        for (size_t e = 0; e < section.entries.size(); ++e) {
            if (all || matches(section.entries[e].title, trimmed))
                result.entries.push_back(e);
        }
        if (!result.entries.empty())
            shown.push_back(std::move(result));
    }
    return shown;
}

void AllToolsPopover::buildContent(QWidget* container)
{
    container->setFixedSize(600, 560);
    auto* column = new QVBoxLayout(container);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* title = new DSLabel(Strings::toolbarAllTools(), container);
    title->setFont(DSFont::system(15, QFont::Bold));
    title->setTextColor(DSPalette::textPrimary());
    auto* titleRow = new QHBoxLayout;
    titleRow->setContentsMargins(20, 18, 20, 0);
    titleRow->addWidget(title);
    titleRow->addStretch(1);
    column->addLayout(titleRow);

    auto* searchRow = new QHBoxLayout;
    searchRow->setContentsMargins(20, 12, 20, 0);
    searchRow->addWidget(m_searchField);
    column->addLayout(searchRow);
    QPointer<AllToolsPopover> self(this);
    m_searchField->onChange = [self](const QString& text) {
        if (self)
            self->rebuild(text);
    };
    // Return takes the first tile; other keys keep the field's own handling.
    m_searchField->editor()->onReturn = [self]() { return self && self->handleReturn(); };
    m_searchField->enableClearButton(Strings::commonClear(), [self] {
        if (self)
            self->rebuild(QString());
    });

    column->addSpacing(14);
    auto* divider = new DSLayerView(container);
    divider->setFixedHeight(1);
    ThemeCenter::shared().registerView(divider, QStringLiteral("bg"), [](QWidget* v) { applyDividerColor(v); });
    column->addWidget(divider);

    m_scroll = new QScrollArea(container);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_scroll->setWidgetResizable(true);
    m_scroll->setAutoFillBackground(false);
    m_scroll->viewport()->setAutoFillBackground(false);
    auto* document = new DSFlippedView;
    document->setAutoFillBackground(false);
    m_contentStack = new QVBoxLayout(document);
    m_contentStack->setSpacing(16);
    m_contentStack->setContentsMargins(14, 14, 14, 16);
    // This stretch stays the last item: it takes the spare height so that a few sections sit at
    // the top, and rebuild inserts in front of it.
    m_contentStack->addStretch(1);
    m_scroll->setWidget(document);
    // The popover's surface shows through (the scroll area fills its page).
    document->setAutoFillBackground(false);
    column->addWidget(m_scroll, 1);

    // Lies over the scroll area rather than in its content layout, so placeEmptyLabel has to
    // position it, and the event filter calls that at each resize.
    m_emptyLabel->setParent(m_scroll);
    m_scroll->installEventFilter(this);
    // Comes last because rebuild uses m_contentStack and m_scroll, both set above.
    rebuild(QString());
}

void AllToolsPopover::viewDidAppear()
{
    if (m_searchField->window() && m_searchField->isVisible())
        m_searchField->focus();
}

bool AllToolsPopover::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_scroll && event->type() == QEvent::Resize)
        placeEmptyLabel();
    return SolidPopoverController::eventFilter(watched, event);
}

void AllToolsPopover::placeEmptyLabel()
{
    const QSize size = m_emptyLabel->sizeHint();
    // Centred across, at a fixed 40 from the top: a label 120 wide in a scroll area 600 wide
    // starts at 240.
    m_emptyLabel->setGeometry((m_scroll->width() - size.width()) / 2, 40, size.width(), size.height());
    m_emptyLabel->raise();
}

void AllToolsPopover::rebuild(const QString& query)
{
    if (!m_contentStack)
        return;
    for (QWidget* view : m_sectionViews) {
        // Hidden now: a tile may be running the click that rebuilds.
        view->hide();
        // deleteLater waits for the event loop, so a tile whose handler is still on the stack
        // survives until it returns.
        view->deleteLater();
    }
    // The old pointers must go now: visibleTiles and the other lookups walk this list, and the
    // views are about to be deleted.
    m_sectionViews.clear();
    m_visibleEntries.clear();
    for (const ShownSection& shown : filter(m_sections, query)) {
        const Section& section = m_sections[shown.section];
        for (size_t e : shown.entries)
            m_visibleEntries.push_back(section.entries[e]);
        QWidget* view = makeSectionView(section, shown.entries);
        // count() - 1 is the place of the closing stretch, so sections land before it and in the
        // order filter gave.
        m_contentStack->insertWidget(m_contentStack->count() - 1, view);
        m_sectionViews.push_back(view);
    }
    m_emptyLabel->setVisible(m_visibleEntries.empty());
    placeEmptyLabel();
}

QWidget* AllToolsPopover::makeSectionView(const Section& section, const std::vector<size_t>& entries)
{
    auto* view = new QWidget;
    auto* stack = new QVBoxLayout(view);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(8);

    auto* heading = new QHBoxLayout;
    heading->setContentsMargins(4, 0, 0, 0);
    heading->setSpacing(6);
    auto* icon = new VexaIconView(view);
    icon->setImage(iconImageForID(section.iconID));
    icon->setTintColor(DSPalette::textPrimary());
    icon->setFixedSize(20, 20);
    auto* title = new DSLabel(section.title, view);
    title->setFont(DSFont::system(12.5, QFont::DemiBold));
    title->setTextColor(DSPalette::textPrimary());
    // Counts the entries shown, so a search that leaves 2 of 9 shows 2.
    auto* count = new DSLabel(QString::number(entries.size()), view);
    count->setFont(DSFont::system(11.5, QFont::Medium));
    count->setTextColor(DSPalette::textTertiary());
    // The title is a DSLabel too; this property is how sectionCountLabels tells the count apart.
    count->setProperty(countRole, true);
    heading->addWidget(icon);
    heading->addWidget(title);
    heading->addWidget(count);
    heading->addStretch(1);
    stack->addLayout(heading);

    auto* grid = new QVBoxLayout;
    grid->setSpacing(2);
    QPointer<AllToolsPopover> self(this);
    // Eight entries give rows starting at 0 and 6; the second holds two tiles and four fillers.
    for (size_t first = 0; first < entries.size(); first += tilesPerRow) {
        auto* rowView = new QWidget(view);
        rowView->setProperty(gridRowRole, true);
        auto* row = new QHBoxLayout(rowView);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(2);
        for (size_t cell = 0; cell < size_t(tilesPerRow); ++cell) {
            QWidget* item = nullptr;
            if (first + cell < entries.size()) {
                const Entry& entry = section.entries[entries[first + cell]];
                // An entry without a tool is never marked as the current one.
                const bool current = entry.tool && *entry.tool == m_currentTool;
                // The handler holds its own copy of the entry and a guarded pointer, so it depends
                // neither on the loop's reference nor on a popover that is gone.
                item = new ToolGridTile(entry.iconID, entry.title, current, [self, entry] {
                    if (self)
                        self->runEntry(entry);
                });
            } else {
                // Fillers keep a short last row's tiles one sixth wide.
                item = new QWidget;
                item->setFixedHeight(88);
            }
            // With the width hint ignored and equal stretch, a long title cannot widen its column;
            // the six cells share the row evenly.
            item->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
            row->addWidget(item, 1);
        }
        grid->addWidget(rowView);
    }
    stack->addLayout(grid);
    return view;
}

void AllToolsPopover::runEntry(const Entry& entry)
{
    const Entry chosen = entry; // the popover may go with the close request
    // After this call only the local copy is used, as this object may no longer exist; keep any
    // member access above it.
    if (onDismissRequest)
        onDismissRequest();
    if (chosen.run)
        chosen.run();
}

bool AllToolsPopover::handleReturn()
{
    // False leaves Return to the field when no tile is shown.
    if (m_visibleEntries.empty())
        return false;
    runEntry(m_visibleEntries.front());
    return true;
}

std::vector<ToolGridTile*> AllToolsPopover::visibleTiles() const
{
    std::vector<ToolGridTile*> tiles;
    for (const auto& row : gridRows()) {
        for (QWidget* cell : row) {
            // Fillers are plain widgets and fail the cast, which leaves the tiles in reading
            // order.
            if (auto* tile = dynamic_cast<ToolGridTile*>(cell))
                tiles.push_back(tile);
        }
    }
    return tiles;
}

std::vector<DSLabel*> AllToolsPopover::sectionCountLabels() const
{
    std::vector<DSLabel*> labels;
    for (QWidget* view : m_sectionViews) {
        for (DSLabel* label : view->findChildren<DSLabel*>(Qt::FindDirectChildrenOnly)) {
            if (label->property(countRole).toBool())
                labels.push_back(label);
        }
    }
    return labels;
}

std::vector<std::vector<QWidget*>> AllToolsPopover::gridRows() const
{
    std::vector<std::vector<QWidget*>> rows;
    for (QWidget* view : m_sectionViews) {
        // Row widgets are direct children of the section view, as are its icon and labels; the
        // property picks out the rows.
        for (QWidget* rowView : view->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (!rowView->property(gridRowRole).toBool())
                continue;
            std::vector<QWidget*> cells;
            auto* row = static_cast<QHBoxLayout*>(rowView->layout());
            // Fillers are included, so each row returned has six cells.
            for (int i = 0; i < row->count(); ++i)
                cells.push_back(row->itemAt(i)->widget());
            rows.push_back(cells);
        }
    }
    return rows;
}

} // namespace davu
