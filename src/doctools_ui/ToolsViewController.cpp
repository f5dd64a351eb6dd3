/*
 * Lays out the Tools page: a title, a search field and a scrolling list of sections with cards.
 * applyFilter() is the centre: it turns the search text into m_groups, shows or hides the empty
 * label and has rebuildGrid() make all sections anew. m_grids points into the current content, so
 * cards taken from it are of use only until the next filter change. A pressed card hands its task
 * out through onRunTool.
 */
#include "doctools_ui/ToolsViewController.h"

#include "design/AdaptiveCardGrid.h"
#include "design/BrowserSectionHeader.h"
#include "design/DSCardView.h"
#include "design/DSFont.h"
#include "design/DSInputField.h"
#include "design/DSLabel.h"
#include "design/DSPalette.h"
#include "design/Theme.h"
#include "doctools_ui/ToolGridItem.h"
#include "strings/SearchFolding.h"
#include "strings/Strings.h"

#include <QEvent>
#include <QLocale>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

namespace davu {

namespace {

constexpr int pageMargin = 32;
constexpr int headerHeight = 34;
constexpr int cardSpacing = 14;

DSLabel* makePageLabel(const QString& text, qreal size, QFont::Weight weight, const DSColor& colour)
{
    auto* label = new DSLabel(text);
    label->setFont(DSFont::system(size, weight));
    label->setTextColor(colour);
    return label;
}

} // namespace

// A blank query gives the popular tools first and then each category that has tools, so a tool can
// be on the page twice. A search leaves out the popular section and drops categories without a
// match. An empty result therefore comes only from a search, and applyFilter() takes it as the
// sign to show the empty label.
std::vector<ToolsViewController::Group> ToolsViewController::groupsForQuery(const QString& query)
{
    const QString folded = foldForSearch(query.trimmed());
    std::vector<Group> groups;
    if (folded.isEmpty()) {
        groups.push_back({Strings::toolsPopular(), ToolTask::popular()});
        for (auto& [category, tasks] : ToolTask::grouped()) {
            if (!tasks.empty())
                groups.push_back({toolTaskCategoryTitle(category), std::move(tasks)});
        }
        return groups;
    }
    // Only titles are searched: not identifiers, not category titles.
    for (const auto& [category, tasks] : ToolTask::grouped()) {
        Group group{toolTaskCategoryTitle(category), {}};
        for (const ToolTask& task : tasks) {
            // Both sides are folded the same way, and the match may sit anywhere in the title:
            // "erg" finds "Merge".
            if (foldForSearch(task.title).contains(folded))
                group.tasks.push_back(task);
        }
        if (!group.tasks.empty())
            groups.push_back(std::move(group));
    }
    return groups;
}

ToolsViewController::ToolsViewController(QWidget* parent)
    : QWidget(parent),
      m_searchField(new DSInputField({.placeholder = Strings::toolsSearchPlaceholder(),
                                      .iconID = QStringLiteral("ui-search"),
                                      .height = 36})),
      m_scrollView(new QScrollArea), m_emptyLabel(makePageLabel(Strings::toolsNoResults(), 13.5, QFont::Normal,
                                                                DSPalette::textSecondary()))
{
    resize(900, 640);
    applyCanvasBackground(this);

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 20, 0, 0);
    root->setSpacing(0);
    auto* title = makePageLabel(Strings::toolsTitle(), 22, QFont::Bold, DSPalette::textPrimary());
    title->setContentsMargins(pageMargin, 0, 0, 0);
    root->addWidget(title);
    root->addSpacing(12);
    auto* searchRow = new QHBoxLayout;
    searchRow->setContentsMargins(pageMargin, 0, pageMargin, 0);
    searchRow->addWidget(m_searchField);
    root->addLayout(searchRow);
    root->addSpacing(14);

    m_searchField->onChange = [weak = QPointer(this)](const QString& text) {
        if (weak)
            weak->applyFilter(text);
    };

    m_scrollView->setFrameShape(QFrame::NoFrame);
    // The content follows the width of the view, so the cards reflow and no sideways scrolling is
    // needed.
    m_scrollView->setWidgetResizable(true);
    m_scrollView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // A bar that is always there keeps the width for the cards the same for long and short
    // results, so columns do not jump while typing.
    m_scrollView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_scrollView->viewport()->setAutoFillBackground(false);
    root->addWidget(m_scrollView, 1);

    // The empty label floats over the scroll view, 90 below its top.
    m_emptyLabel->setParent(m_scrollView);
    m_emptyLabel->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_emptyLabel->setLineBreak(DSLabel::LineBreak::wrap);
    m_emptyLabel->setMaximumWidth(360);
    m_emptyLabel->hide();
    m_scrollView->installEventFilter(this); // keeps the label centred as the page resizes

    // The first fill comes last, as it needs the scroll view and the label to be set up.
    applyFilter(QString());
}

// The grid is rebuilt even when nothing matches, which clears the old cards away from behind the
// label.
void ToolsViewController::applyFilter(const QString& query)
{
    m_groups = groupsForQuery(query);
    m_emptyLabel->setVisible(m_groups.empty());
    if (m_groups.empty()) {
        placeEmptyLabel();
        m_emptyLabel->raise();
    }
    rebuildGrid();
}

// In a view 900 wide the label is 360 wide and starts at 270; in one 300 wide it shrinks to 300
// and starts at 0.
void ToolsViewController::placeEmptyLabel()
{
    const int width = std::min(360, std::max(0, m_scrollView->width()));
    m_emptyLabel->setGeometry((m_scrollView->width() - width) / 2, 90, width, 40);
}

// Only watches: the event is passed on, so the scroll view still handles its own resize. Its width
// is already the new one when the event arrives.
bool ToolsViewController::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_scrollView && event->type() == QEvent::Resize)
        placeEmptyLabel();
    return QWidget::eventFilter(watched, event);
}

void ToolsViewController::rebuildGrid()
{
    // A card press may lead here through a filter change; the old cards go
    // once their event is done.
    if (m_content) {
        // Takes the old content back from the scroll view, since setWidget() would otherwise
        // delete it at once, perhaps while one of its cards is still handling a press.
        m_scrollView->takeWidget();
        m_content->hide();
        m_content->deleteLater();
    }
    // These pointers belong to the old content and must not outlast it.
    m_grids.clear();
    m_content = new QWidget;
    m_content->setAutoFillBackground(false);
    auto* stack = new QVBoxLayout(m_content);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);
    const QLocale locale;
    for (const Group& group : m_groups) {
        auto* header = new BrowserSectionHeader;
        header->setFixedHeight(headerHeight);
        header->label()->setText(locale.toUpper(group.title));
        stack->addWidget(header);

        std::vector<QWidget*> cards;
        for (const ToolTask& task : group.tasks) {
            auto* card = new ToolGridItem;
            card->configure(task);
            // The task is captured by value, because m_groups is replaced on each filter change.
            card->onClick = [weak = QPointer(this), task] {
                if (weak && weak->onRunTool)
                    weak->onRunTool(task);
            };
            cards.push_back(card);
        }
        auto* grid = new AdaptiveCardGrid(std::move(cards));
        grid->minCardWidth = ToolGridItem::cardWidth;
        grid->cardHeight = ToolGridItem::cardHeight;
        grid->spacing = cardSpacing;
        grid->stretchCards = false; // cards keep their size; the gaps take the spare width
        m_grids.push_back(grid);
        auto* gridRow = new QHBoxLayout;
        gridRow->setContentsMargins(pageMargin, 4, pageMargin, 22);
        gridRow->addWidget(grid);
        stack->addLayout(gridRow);
    }
    // Takes up the spare height, so that a few sections stay at the top and do not spread out.
    stack->addStretch(1);
    m_scrollView->setWidget(m_content);
}

// Goes through the sections in page order. The cast holds because rebuildGrid() fills the grids
// with ToolGridItem cards only.
std::vector<ToolGridItem*> ToolsViewController::cards() const
{
    std::vector<ToolGridItem*> result;
    for (AdaptiveCardGrid* grid : m_grids) {
        for (QWidget* card : grid->cards())
            result.push_back(static_cast<ToolGridItem*>(card));
    }
    return result;
}

} // namespace davu
