// The all-tools popover: what a query leaves of the sections (accents, case
// and the Vietnamese đ folded away), the tiles and counts on screen, Return
// and the order of closing and running.
#include "editor/sheets/AllToolsPopover.h"

#include "design/DSInputField.h"
#include "design/DSLabel.h"
#include "design/ToolGridTile.h"

#include <QKeyEvent>
#include <QTest>

#include <gtest/gtest.h>

using namespace davu;
using K = EditorTool::Kind;

namespace {
// Records the entries run (and the close requests) in order.
struct PopoverLog {
    // Holds entry titles and the word "close" in one list, so a single comparison checks both what
    // happened and in which order.
    std::vector<QString> events;
};

// The action keeps a reference to the log but its own copy of the title. The log must therefore
// outlive the popover, which the tests ensure by declaring it first.
AllToolsPopover::Entry popoverEntry(PopoverLog& log, const QString& title, std::optional<EditorTool> tool)
{
    return {QStringLiteral("select"), title, std::move(tool), [&log, title] { log.events.push_back(title); }};
}

// Vietnamese titles: the folding is what the filter must get right.
std::vector<AllToolsPopover::Section> popoverSections(PopoverLog& log)
{
    // "Văn bản" and "Chữ ký" stand in two sections on purpose: filtering, counting and marking
    // must treat each listing separately. The last entry has no tool at all.
    return {
        {QStringLiteral("Chọn"), QStringLiteral("select"),
         {popoverEntry(log, QStringLiteral("Chọn"), EditorTool(K::select)),
          popoverEntry(log, QStringLiteral("Chọn nhiều"), EditorTool(K::multiSelect))}},
        {QStringLiteral("Vẽ"), QStringLiteral("cat-draw"),
         {popoverEntry(log, QStringLiteral("Hình chữ nhật"), EditorTool::shape(ShapeType::rectangle)),
          popoverEntry(log, QStringLiteral("Đường thẳng"), EditorTool::shape(ShapeType::line)),
          popoverEntry(log, QStringLiteral("Mũi tên"), EditorTool::shape(ShapeType::arrow))}},
        {QStringLiteral("Chèn"), QStringLiteral("cat-insert"),
         {popoverEntry(log, QStringLiteral("Văn bản"), EditorTool(K::text)),
          popoverEntry(log, QStringLiteral("Chữ ký"), EditorTool(K::signature)),
          popoverEntry(log, QStringLiteral("Ghi chú"), EditorTool(K::stickyNote))}},
        {QStringLiteral("Điền & Ký"), QStringLiteral("cat-fillsign"),
         {popoverEntry(log, QStringLiteral("Văn bản"), EditorTool(K::text)),
          popoverEntry(log, QStringLiteral("Chữ ký"), EditorTool(K::signature))}},
        {QStringLiteral("Trang"), QStringLiteral("ui-pages"),
         {popoverEntry(log, QStringLiteral("Quản lý trang"), std::nullopt)}},
    };
}

// Keeps the order on screen and any repeats, so an entry listed in two sections appears twice.
std::vector<QString> popoverShownTitles(const AllToolsPopover& popover)
{
    std::vector<QString> titles;
    for (const auto& entry : popover.visibleEntries())
        titles.push_back(entry.title);
    return titles;
}

// Each number counts the tiles left in its section, not the section's full size. A section without
// matches contributes no number, so a query that finds nothing gives an empty list.
std::vector<QString> popoverShownCounts(const AllToolsPopover& popover)
{
    std::vector<QString> counts;
    for (DSLabel* label : popover.sectionCountLabels())
        counts.push_back(label->text());
    return counts;
}

// The key goes to the field's inner editor, the widget that receives a user's typing.
void popoverPressReturn(AllToolsPopover& popover)
{
    QTest::keyClick(popover.searchField()->editor(), Qt::Key_Return);
}
} // namespace

TEST(AllToolsPopoverTest, QueriesFoldCaseAccentsAndTheStrokedD)
{
    struct Case {
        const char* query;
        std::vector<QString> titles;
        std::vector<QString> counts;
    };
    // "chu" leaves one tile under "Vẽ", two under "Chèn" and one under "Điền & Ký", hence 1, 2, 1.
    // "  ký " is trimmed and matches one tile of "Chèn", but also the title "Điền & Ký", which
    // brings in "Văn bản" although that name does not match.
    const Case cases[] = {
        {"", {"Chọn", "Chọn nhiều", "Hình chữ nhật", "Đường thẳng", "Mũi tên", "Văn bản", "Chữ ký", "Ghi chú",
              "Văn bản", "Chữ ký", "Quản lý trang"}, {"2", "3", "3", "2", "1"}},
        {"   \n", {"Chọn", "Chọn nhiều", "Hình chữ nhật", "Đường thẳng", "Mũi tên", "Văn bản", "Chữ ký", "Ghi chú",
                  "Văn bản", "Chữ ký", "Quản lý trang"}, {"2", "3", "3", "2", "1"}},
        // A section title match shows the whole section.
        {"ve", {"Hình chữ nhật", "Đường thẳng", "Mũi tên"}, {"3"}},
        // "d" finds "Đ" and "đ"; the Fill & Sign title matches as a whole.
        {"duong", {"Đường thẳng"}, {"1"}},
        {"DIEN", {"Văn bản", "Chữ ký"}, {"2"}},
        // Only the matching tiles of a section, in their order.
        {"chu", {"Hình chữ nhật", "Chữ ký", "Ghi chú", "Chữ ký"}, {"1", "2", "1"}},
        {"  ký ", {"Chữ ký", "Văn bản", "Chữ ký"}, {"1", "2"}},
        {"nothing like it", {}, {}},
    };
    PopoverLog log;
    // One popover serves all the cases, so each rebuild has to start from the full sections:
    // "DIEN" needs tiles that the query before it had removed.
    AllToolsPopover popover(popoverSections(log), EditorTool(K::select));
    popover.view();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.query);
        popover.rebuild(QString::fromUtf8(c.query));
        EXPECT_EQ(popoverShownTitles(popover), c.titles);
        EXPECT_EQ(popoverShownCounts(popover), c.counts);
        EXPECT_EQ(popover.visibleTiles().size(), c.titles.size()) << "the tiles on screen are the entries listed";
        // The popover is never shown here, so visibility is asked relative to its view. The empty
        // label must appear exactly when no title is left.
        EXPECT_EQ(popover.emptyLabel()->isVisibleTo(popover.view()), c.titles.empty());
    }
    EXPECT_TRUE(log.events.empty()) << "filtering runs nothing";
}

TEST(AllToolsPopoverTest, ReturnClosesFirstThenRunsTheFirstTileShown)
{
    struct Case {
        const char* query;
        std::vector<QString> events;
    };
    // With an empty query the first tile is "Chọn", the first entry of the first section. "mui"
    // skips to the third tile of the second section, so Return follows the filtered list and not
    // the full one.
    const Case cases[] = {
        {"", {"close", "Chọn"}},
        {"mui", {"close", "Mũi tên"}},
        {"zzz", {}}, // nothing shown: Return runs nothing and closes nothing
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.query);
        PopoverLog log;
        AllToolsPopover popover(popoverSections(log), EditorTool(K::select));
        // The handler only logs the request and leaves the popover alive, so the entry's action
        // can follow it in the same list.
        popover.onDismissRequest = [&log] { log.events.push_back(QStringLiteral("close")); };
        popover.view();
        popover.searchField()->setText(QString::fromUtf8(c.query));
        // The grid is given the query directly as well, so Return acts on this query's tiles
        // whether or not setText filters by itself.
        popover.rebuild(QString::fromUtf8(c.query));
        popoverPressReturn(popover);
        EXPECT_EQ(log.events, c.events);
    }
}

TEST(AllToolsPopoverTest, TypingFiltersAndAClickedTileRunsItsEntry)
{
    PopoverLog log;
    AllToolsPopover popover(popoverSections(log), EditorTool(K::select));
    popover.onDismissRequest = [&log] { log.events.push_back(QStringLiteral("close")); };
    popover.view();
    // No rebuild call here: the keystrokes alone must bring about the filtering.
    QTest::keyClicks(popover.searchField()->editor(), QStringLiteral("van"));
    EXPECT_EQ(popoverShownTitles(popover), (std::vector<QString>{"Văn bản", "Văn bản"}));
    // Stops the test before index 1 is used if fewer tiles are left.
    ASSERT_EQ(popover.visibleTiles().size(), 2u);
    popover.visibleTiles()[1]->click();
    EXPECT_EQ(log.events, (std::vector<QString>{"close", "Văn bản"}));
}

TEST(AllToolsPopoverTest, TheCurrentToolIsMarkedInEverySectionListingIt)
{
    struct Case {
        const char* name;
        EditorTool current;
        std::vector<QString> marked;
    };
    // Rectangle, line and arrow all come from EditorTool::shape, so the mark has to compare the
    // shape type too, or all three would be marked. The pen is in no section and leaves everything
    // unmarked.
    const Case cases[] = {
        {"text stands in two sections", EditorTool(K::text), {"Văn bản", "Văn bản"}},
        {"a shape by its payload", EditorTool::shape(ShapeType::line), {"Đường thẳng"}},
        {"a tool listed nowhere", EditorTool(K::pen), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PopoverLog log;
        AllToolsPopover popover(popoverSections(log), c.current);
        popover.view();
        std::vector<QString> marked;
        for (ToolGridTile* tile : popover.visibleTiles()) {
            if (tile->isCurrent())
                marked.push_back(tile->label()->text());
        }
        EXPECT_EQ(marked, c.marked) << "the page-manager entry, without a tool, is never marked";
    }
}

TEST(AllToolsPopoverTest, RowsHoldSixCellsAndAShortRowIsFilledUp)
{
    PopoverLog log;
    AllToolsPopover::Section seven{QStringLiteral("Seven"), QStringLiteral("cat-draw"), {}};
    // Seven entries make one full row of six and a second row with one tile and five fillers.
    for (int i = 0; i < 7; ++i)
        seven.entries.push_back(popoverEntry(log, QStringLiteral("Tool %1").arg(i), std::nullopt));
    AllToolsPopover popover({seven}, EditorTool(K::select));
    QWidget* view = popover.view();
    view->resize(view->sizeHint());
    const auto rows = popover.gridRows();
    ASSERT_EQ(rows.size(), 2u);
    ASSERT_EQ(rows[0].size(), 6u);
    ASSERT_EQ(rows[1].size(), 6u);
    // Fillers are told from tiles by type: the cast succeeds for the seventh entry and gives null
    // for the five cells after it.
    EXPECT_NE(dynamic_cast<ToolGridTile*>(rows[1][0]), nullptr);
    for (size_t i = 1; i < 6; ++i)
        EXPECT_EQ(dynamic_cast<ToolGridTile*>(rows[1][i]), nullptr) << "filler " << i;
    view->show();
    // Widths are settled by the layout, so the view is shown and pending events handled before the
    // comparison. The lone tile must be as wide as one in the full row and not stretch over the
    // free space.
    QCoreApplication::processEvents();
    EXPECT_EQ(rows[1][0]->width(), rows[0][0]->width()) << "a short last row keeps its tiles' width";
    view->hide();
}
