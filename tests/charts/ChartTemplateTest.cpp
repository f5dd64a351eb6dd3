/*
 * Compares the built-in chart templates with a table of literals, so that a changed title, number,
 * colour or order makes a test fail. expectedTemplates() builds the table from plain C strings and
 * the shared month, quarter and skill lists, and the first test walks it in step with
 * ChartTemplate::builtIn(), matching rows by index. The other tests check that two returned lists
 * share no data, that the label helpers give the right texts, and that the first template encodes
 * to the expected JSON. Two of them rely on the revenue bars standing at index 0.
 */
#include "charts/ChartTemplate.h"

#include <gtest/gtest.h>

using namespace davu;

namespace {

// The colour is compared with colorHex as text, so the leading # and the case of the hex digits
// must match exactly.
struct SeriesRow {
    const char* name;
    std::vector<double> values;
    const char* color;
};

// Rows are filled by position from nested braces, so reordering these fields means reordering the
// table below. There is no subtitle column because the test expects an empty one throughout.
struct TemplateRow {
    const char* id;
    const char* name;
    ChartKind kind;
    const char* title;
    std::vector<const char*> categories;
    std::vector<SeriesRow> series;
    const char* xAxis;
    const char* yAxis;
    ChartNumberFormat format;
};

// Takes the pointer range from all to all + n, so n must lie between 0 and 6; a larger one would
// read past the array. months(4) gives M1 to M4. The labels are written out instead of being taken
// from ChartTemplate::monthLabels(), which keeps the expectation independent of the code under
// test.
std::vector<const char*> months(int n)
{
    static const char* all[] = {"M1", "M2", "M3", "M4", "M5", "M6"};
    return std::vector<const char*>(all, all + n);
}

const std::vector<const char*> skills{"Speed", "Quality", "Cost", "Service", "Innovation"};
const std::vector<const char*> quarters{"Q1", "Q2", "Q3", "Q4"};

// The fourteen templates in English, in gallery order.
std::vector<TemplateRow> expectedTemplates()
{
    using K = ChartKind;
    using F = ChartNumberFormat;
    // The ₫ in the axis titles is not ASCII, which is why the test reads these strings back with
    // fromUtf8.
    return {
        {"revenue-bar", "Revenue bars", K::bar, "Revenue by quarter", quarters,
         {{"Revenue", {120, 180, 150, 210}, "#378ADD"}}, "Quarter", "M ₫", F::grouped},
        {"share-pie", "Market share pie", K::pie, "Market share", {"Product A", "Product B", "Product C", "Other"},
         {{"Market share", {45, 25, 20, 10}, "#1D9E75"}}, "", "", F::percent},
        {"trend-line", "Trend line", K::line, "6-month trend", months(6),
         {{"Users", {30, 45, 40, 60, 75, 90}, "#7F77DD"}}, "Month", "Thousand", F::grouped},
        {"compare-grouped", "Grouped comparison", K::groupedBar, "2-year comparison", quarters,
         {{"2024", {100, 140, 130, 160}, "#378ADD"}, {"2025", {120, 180, 150, 210}, "#EF9F27"}}, "Quarter", "M ₫",
         F::grouped},
        {"cost-stacked", "Stacked cost", K::stackedBar, "Cost breakdown", months(4),
         {{"Personnel", {40, 42, 45, 48}, "#378ADD"}, {"Operations", {20, 22, 21, 25}, "#85B7EB"}}, "Month", "M ₫",
         F::grouped},
        {"growth-area", "Growth area", K::area, "Growth", {"2021", "2022", "2023", "2024", "2025"},
         {{"Revenue", {50, 80, 110, 160, 240}, "#1D9E75"}}, "Year", "B ₫", F::grouped},
        {"skills-radar", "Skills radar", K::radar, "Skill assessment", skills,
         {{"Group A", {80, 90, 70, 85, 60}, "#D85A30"}}, "", "", F::grouped},
        {"budget-doughnut", "Budget doughnut", K::doughnut, "Budget allocation", {"Marketing", "R&D", "Operations", "Other"},
         {{"Budget", {35, 30, 25, 10}, "#534AB7"}}, "", "", F::percent},
        {"rank-hbar", "Ranking bars", K::horizontalBar, "Regional ranking", {"North", "Central", "South", "Highlands"},
         {{"Sales", {210, 130, 260, 90}, "#1D9E75"}}, "Region", "M ₫", F::grouped},
        {"corr-scatter", "Correlation scatter", K::scatter, "Cost vs. effectiveness", {"1", "2", "3", "4", "5", "6"},
         {{"Score", {12, 28, 20, 45, 38, 60}, "#D85A30"}}, "Sample", "Value", F::grouped},
        {"multi-line", "Multi-series line", K::line, "Traffic by channel", months(6),
         {{"Web", {40, 55, 50, 70, 85, 100}, "#378ADD"}, {"App", {20, 30, 45, 50, 65, 85}, "#EF9F27"}}, "Month",
         "Thousand", F::grouped},
        {"monthly-bar", "6-month sales", K::bar, "Sales by month", months(6),
         {{"Sales", {80, 95, 70, 110, 130, 120}, "#7F77DD"}}, "Month", "M ₫", F::grouped},
        {"region-area", "Comparison area", K::area, "Revenue of 2 product lines", quarters,
         {{"Line A", {60, 90, 100, 140}, "#1D9E75"}, {"Line B", {40, 55, 80, 95}, "#D4537E"}}, "Quarter", "B ₫",
         F::grouped},
        {"team-radar", "Team radar", K::radar, "2-team comparison", skills,
         {{"Group A", {80, 90, 70, 85, 60}, "#378ADD"}, {"Group B", {65, 75, 85, 60, 80}, "#EF9F27"}}, "", "",
         F::grouped},
    };
}

} // namespace

TEST(ChartTemplateTest, BuiltInTemplatesCarryTheirExactData)
{
    const std::vector<ChartTemplate> list = ChartTemplate::builtIn();
    const std::vector<TemplateRow> expected = expectedTemplates();
    // Stops the test on a length mismatch, because the loop uses one index for both lists.
    ASSERT_EQ(list.size(), expected.size());
    for (size_t i = 0; i < list.size(); ++i) {
        const TemplateRow& e = expected[i];
        const ChartTemplate& t = list[i];
        // Adds the template id to failure messages, which would otherwise show only the differing
        // values.
        SCOPED_TRACE(e.id);
        EXPECT_EQ(t.id, QString::fromUtf8(e.id));
        EXPECT_EQ(t.name, QString::fromUtf8(e.name));
        EXPECT_EQ(t.spec.chartType, e.kind);
        EXPECT_EQ(t.spec.title, QString::fromUtf8(e.title));
        EXPECT_TRUE(t.spec.subtitle.isEmpty());
        // A fatal check, since the loop below indexes the template's categories by the expected
        // count.
        ASSERT_EQ(t.spec.categories.size(), e.categories.size());
        for (size_t c = 0; c < e.categories.size(); ++c)
            EXPECT_EQ(t.spec.categories[c], QString::fromUtf8(e.categories[c]));
        ASSERT_EQ(t.spec.series.size(), e.series.size());
        for (size_t s = 0; s < e.series.size(); ++s) {
            EXPECT_EQ(t.spec.series[s].name, QString::fromUtf8(e.series[s].name));
            EXPECT_EQ(t.spec.series[s].values, e.series[s].values);
            EXPECT_EQ(t.spec.series[s].colorHex, QString::fromLatin1(e.series[s].color));
            // Ties the data to its labels: a template needs one value per category, as in the
            // revenue bars with four quarters and four numbers.
            EXPECT_EQ(t.spec.series[s].values.size(), t.spec.categories.size());
        }
        EXPECT_EQ(t.spec.xAxisTitle, QString::fromUtf8(e.xAxis));
        EXPECT_EQ(t.spec.yAxisTitle, QString::fromUtf8(e.yAxis));
        EXPECT_EQ(t.spec.numberFormat, e.format);
        // Every template shares the default description's style.
        EXPECT_TRUE(t.spec.style == ChartSpec::defaultSpec().style);
    }
}

TEST(ChartTemplateTest, EachCallBuildsAnIndependentList)
{
    std::vector<ChartTemplate> first = ChartTemplate::builtIn();
    // Both edits go through the first list only. If the two calls shared storage, the second list
    // would show -1 and "changed" instead of 120 and the original title.
    first[0].spec.series[0].values[0] = -1;
    first[0].spec.title = QStringLiteral("changed");
    const std::vector<ChartTemplate> second = ChartTemplate::builtIn();
    EXPECT_EQ(second[0].spec.series[0].values[0], 120);
    EXPECT_EQ(second[0].spec.title, QStringLiteral("Revenue by quarter"));
}

TEST(ChartTemplateTest, MonthLabelsAndSkillCategories)
{
    const std::vector<QString> four = ChartTemplate::monthLabels(4);
    // The extra parentheses keep the commas inside the braces from splitting the macro's
    // arguments.
    EXPECT_EQ(four, (std::vector<QString>{"M1", "M2", "M3", "M4"}));
    const std::vector<QString> twelve = ChartTemplate::monthLabels(12);
    EXPECT_EQ(twelve.back(), QStringLiteral("M12")); // digits, no separators or padding
    EXPECT_EQ(ChartTemplate::monthLabels(1), std::vector<QString>{QStringLiteral("M1")});
    EXPECT_EQ(ChartTemplate::skillCategories(),
              (std::vector<QString>{"Speed", "Quality", "Cost", "Service", "Innovation"}));
}

TEST(ChartTemplateTest, FirstTemplateEncodesWithTheDefaultStyle)
{
    const std::optional<Json> json = ChartTemplate::builtIn()[0].spec.toJson();
    // The encoder returns an optional, so the test must end here when it is empty, before the
    // dereferences below.
    ASSERT_TRUE(json);
    EXPECT_EQ((*json)["chartType"], "bar");
    EXPECT_EQ((*json)["numberFormat"], "grouped");
    const Json& style = (*json)["style"];
    EXPECT_EQ(style["paletteID"], "vivid");
    EXPECT_EQ(style["legendPosition"], "bottom");
    // Presence is asserted before the value is read. Together the two checks show that a padding
    // of 0 is written out, not left out as a default.
    ASSERT_TRUE(style.contains("padding"));
    EXPECT_EQ(style["padding"].get<double>(), 0.0);
    // With the default style the font name has no key at all.
    EXPECT_FALSE(style.contains("fontName"));
}
