/*
 * Pins the tool catalogue to literal values: the number of entries, their order, categories,
 * tints, popular picks and a sample of the titles. The tests read ToolTask::all() and hold
 * popular(), grouped() and the category lookups against fixed tables. The last test ties each list
 * position to the ToolTaskID of the same number, and that id to its string and to the router's
 * flow. Adding, moving or renaming a tool can therefore mean changing the expected values here as
 * well.
 */
#include "doctools_ui/ToolCatalogue.h"
#include "doctools_ui/ToolsRouter.h"

#include <gtest/gtest.h>

#include <QSet>
#include <QStringList>

namespace davu::test {
namespace {

// Keeps the order of the tasks, so comparing the result with a literal list checks order as well
// as membership.
QStringList catalogueIDs(const std::vector<ToolTask>& tasks)
{
    QStringList ids;
    for (const ToolTask& task : tasks)
        ids << task.id;
    return ids;
}

TEST(ToolCatalogueTest, CatalogueHoldsFortyThreeDistinctToolsInCategoryRuns)
{
    const auto& all = ToolTask::all();
    // A wrong count ends the test here, before front() and back() are called on a list that could
    // be empty.
    ASSERT_EQ(all.size(), 43u);
    const QStringList ids = catalogueIDs(all);
    // Repeated ids would collapse in the set, so a size of 43 means that no two entries share one.
    EXPECT_EQ(QSet<QString>(ids.begin(), ids.end()).size(), 43);
    // Categories come in declaration order, each one contiguous.
    for (std::size_t i = 1; i < all.size(); ++i)
        EXPECT_LE(int(all[i - 1].category), int(all[i].category)) << all[i].id.toStdString();
    for (const ToolTask& task : all) {
        EXPECT_FALSE(task.title.isEmpty()) << task.id.toStdString();
        EXPECT_FALSE(task.sfSymbol.isEmpty()) << task.id.toStdString();
        EXPECT_EQ(task.tint(), toolTaskCategoryTint(task.category));
    }
    EXPECT_EQ(all.front().id, QStringLiteral("merge"));
    EXPECT_EQ(all.back().id, QStringLiteral("rasterize"));

    QStringList popularFlagged;
    for (const ToolTask& task : all)
        if (task.isPopular)
            popularFlagged << task.id;
    // The flagged tools come in catalogue order, while popular() has an order of its own: compress
    // is last here and third there. A tool that gains or loses the flag changes both lists.
    EXPECT_EQ(popularFlagged, (QStringList{"merge", "split", "pdfToWord", "sign", "protect", "compress"}));
    EXPECT_EQ(catalogueIDs(ToolTask::popular()),
              (QStringList{"merge", "split", "compress", "pdfToWord", "sign", "protect"}));
}

TEST(ToolCatalogueTest, CategoriesHaveTitlesTintsSizesAndExactRawValues)
{
    struct Case {
        ToolTaskCategory category;
        const char* raw;
        const char* title;
        QRgb tint;
        // Number of tools in the category. The six sizes add up to the whole catalogue: 11 + 8 +
        // 11 + 2 + 5 + 6 = 43.
        std::size_t size;
    };
    const Case cases[] = {
        {ToolTaskCategory::organize, "organize", "Organize", 0xFF3B82F6, 11},
        {ToolTaskCategory::convert, "convert", "Convert", 0xFF8B5CF6, 8},
        {ToolTaskCategory::edit, "edit", "Edit", 0xFFF59E0B, 11},
        {ToolTaskCategory::signFill, "signFill", "Sign & Fill", 0xFF10B981, 2},
        {ToolTaskCategory::security, "security", "Security", 0xFFEF4444, 5},
        {ToolTaskCategory::optimize, "optimize", "Optimize", 0xFF14B8A6, 6},
    };
    const auto grouped = ToolTask::grouped();
    // The loop indexes grouped by table position, so a shorter result has to stop the test first.
    ASSERT_EQ(grouped.size(), std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.raw);
        EXPECT_EQ(grouped[i].first, c.category);
        EXPECT_EQ(grouped[i].second.size(), c.size);
        EXPECT_EQ(toolTaskCategoryRawValue(c.category), QLatin1String(c.raw));
        EXPECT_EQ(toolTaskCategoryFromRawValue(QLatin1String(c.raw)), c.category);
        EXPECT_EQ(toolTaskCategoryTitle(c.category), QString::fromUtf8(c.title));
        // rgba() includes the alpha byte, so the leading 0xFF of each expected value demands an
        // opaque colour.
        EXPECT_EQ(toolTaskCategoryTint(c.category).rgba(), c.tint);
    }
    // Only the exact raw value is accepted: a capital, a trailing space, an empty text, the mere
    // beginning of "signFill" or its lower-case form gives no category.
    for (const char* wrong : {"Organize", "organize ", "", "sign", "signfill"})
        EXPECT_FALSE(toolTaskCategoryFromRawValue(QString::fromLatin1(wrong))) << wrong;
}

TEST(ToolCatalogueTest, TitlesComeFromTheCatalog)
{
    struct Case {
        const char* id;
        const char* title;
    };
    // These titles can't be worked out from the ids: sign is shown as "eSign" and grayscale as
    // "Greyscale PDF".
    const Case cases[] = {{"merge", "Merge PDF"},       {"nUp", "N-up Pages"},   {"grayscale", "Greyscale PDF"},
                          {"editText", "Edit Content"}, {"sign", "eSign"},       {"ocr", "OCR"},
                          {"alternateMix", "Alternate & Mix"}, {"rasterize", "Rasterize PDF"}};
    for (const Case& c : cases) {
        const auto& all = ToolTask::all();
        const auto it = std::find_if(all.begin(), all.end(), [&](const ToolTask& t) { return t.id == c.id; });
        // The iterator is dereferenced next, so an id that is not found must end the test.
        ASSERT_NE(it, all.end()) << c.id;
        EXPECT_EQ(it->title, QString::fromUtf8(c.title)) << c.id;
    }
}

// Every tool id has one catalogue entry at its own place and one flow row
// (the tables say so at compile time); a task's string names its tool only
// when it matches exactly.
TEST(ToolCatalogueTest, EveryToolIDIsOneEntryAndItsStringNamesItExactly)
{
    const auto& all = ToolTask::all();
    // Equal sizes keep all[i] in range while the loop below casts each number from 0 up to count
    // into an id.
    ASSERT_EQ(all.size(), std::size_t(ToolTaskID::count));
    QSet<QString> seen;
    for (int i = 0; i < int(ToolTaskID::count); ++i) {
        const auto id = ToolTaskID(i);
        const QString raw = toolTaskIDRawValue(id);
        SCOPED_TRACE(raw.toStdString());
        EXPECT_FALSE(seen.contains(raw));
        seen.insert(raw);
        // The enum's number is the entry's index, so moving a tool in one of them without the
        // other fails here.
        EXPECT_EQ(all[std::size_t(i)].id, raw);
        EXPECT_EQ(toolTaskIDFromRawValue(raw), id);
        EXPECT_EQ(ToolsRouter::flowFor(raw), ToolsRouter::flowFor(id));
    }
    // The strings tasks were always known by, as the router was handed them.
    EXPECT_EQ(toolTaskIDFromRawValue(QStringLiteral("pdfsToZip")), ToolTaskID::pdfsToZip);
    EXPECT_EQ(toolTaskIDFromRawValue(QStringLiteral("OCR")), std::nullopt);
    for (const char* wrong : {"Merge", "merge ", "", "ocr\n", "noSuchTool"})
        EXPECT_EQ(toolTaskIDFromRawValue(QString::fromLatin1(wrong)), std::nullopt) << wrong;
    // scanToPdf has an id and a catalogue entry but no flow, so a valid id does not mean that the
    // tool can run.
    EXPECT_FALSE(ToolsRouter::flowFor(ToolTaskID::scanToPdf));
    EXPECT_TRUE(ToolsRouter::flowFor(ToolTaskID::merge));
}

} // namespace
} // namespace davu::test
