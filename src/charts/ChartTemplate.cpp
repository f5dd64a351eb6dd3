/*
 * Builds the list of sample charts that a new chart can start from. builtIn creates each entry in
 * one expression: make lays kind, texts, data and number format over the default description,
 * while series, quarters, monthLabels and skillCategories supply the parts. Nothing is cached, so
 * every call reads the catalog again. In every entry each series holds as many values as there are
 * categories, and the two belong together by position.
 */
#include "charts/ChartTemplate.h"

#include "strings/Strings.h"

#include <QtGlobal>

namespace davu {

namespace {

ChartSpec make(ChartKind kind, const QString& title, std::vector<QString> categories, std::vector<ChartSeries> series,
               const QString& xAxis, const QString& yAxis, ChartNumberFormat format)
{
    // Every template shares the default description's style.
    ChartSpec spec = ChartSpec::defaultSpec();
    spec.chartType = kind;
    spec.title = title;
    // Clears whatever subtitle the default description may carry, so no template shows one.
    spec.subtitle.clear();
    spec.categories = std::move(categories);
    spec.series = std::move(series);
    spec.xAxisTitle = xAxis;
    spec.yAxisTitle = yAxis;
    spec.numberFormat = format;
    return spec;
}

ChartSeries series(const QString& name, std::vector<double> values, const char* hex)
{
    // Filled by position, so the order name, values, colour must match the fields of ChartSeries.
    // The colour is plain ASCII such as #378ADD, which fromLatin1 converts unchanged.
    return ChartSeries{name, std::move(values), QString::fromLatin1(hex)};
}

std::vector<QString> quarters()
{
    return {QStringLiteral("Q1"), QStringLiteral("Q2"), QStringLiteral("Q3"), QStringLiteral("Q4")};
}

} // namespace

std::vector<QString> ChartTemplate::monthLabels(int count)
{
    // Checked in debug builds; in a release build a count of 0 or less skips the loop and gives an
    // empty list.
    Q_ASSERT(count >= 1);
    std::vector<QString> labels;
    for (int i = 1; i <= count; ++i)
        labels.push_back(Strings::ctMonthPrefix() + QString::number(i));
    return labels;
}

std::vector<QString> ChartTemplate::skillCategories()
{
    // The order is part of the data: both radar templates list their values in it, so a swap here
    // would move scores to other skills.
    return {Strings::ctCatSpeed(), Strings::ctCatQuality(), Strings::ctCatCost(), Strings::ctCatService(),
            Strings::ctCatInnovation()};
}

std::vector<ChartTemplate> ChartTemplate::builtIn()
{
    using K = ChartKind;
    using F = ChartNumberFormat;
    // Stands for an absent axis title in the pie, doughnut and radar entries.
    const QString none;
    std::vector<ChartTemplate> list;
    // The order of the entries matters to the gallery, where card k shows template k - 1. Its
    // selection starts at card 1, which is this entry.
    list.push_back({QStringLiteral("revenue-bar"), Strings::ctNameRevenueBar(),
                    make(K::bar, Strings::ctTitleRevenueQuarter(), quarters(),
                         {series(Strings::ctSeriesRevenue(), {120, 180, 150, 210}, "#378ADD")},
                         Strings::ctAxisQuarter(), Strings::ctAxisMillionVND(), F::grouped)});
    // The shares 45, 25, 20 and 10 add up to 100, which suits the percent format: it appends the
    // sign and does not compute shares.
    list.push_back({QStringLiteral("share-pie"), Strings::ctNameSharePie(),
                    make(K::pie, Strings::ctTitleShare(),
                         {Strings::ctCatProductA(), Strings::ctCatProductB(), Strings::ctCatProductC(),
                          Strings::ctCatOther()},
                         {series(Strings::ctSeriesShare(), {45, 25, 20, 10}, "#1D9E75")}, none, none, F::percent)});
    list.push_back({QStringLiteral("trend-line"), Strings::ctNameTrendLine(),
                    make(K::line, Strings::ctTitleTrend6(), monthLabels(6),
                         {series(Strings::ctSeriesUsers(), {30, 45, 40, 60, 75, 90}, "#7F77DD")},
                         Strings::ctAxisMonth(), Strings::ctAxisThousand(), F::grouped)});
    // Both years run over the same four quarters, so each quarter gets a pair, such as 100 and 120
    // for Q1. The 2025 values repeat those of the first template.
    list.push_back({QStringLiteral("compare-grouped"), Strings::ctNameGrouped(),
                    make(K::groupedBar, Strings::ctTitleCompare2Y(), quarters(),
                         {series(QStringLiteral("2024"), {100, 140, 130, 160}, "#378ADD"),
                          series(QStringLiteral("2025"), {120, 180, 150, 210}, "#EF9F27")},
                         Strings::ctAxisQuarter(), Strings::ctAxisMillionVND(), F::grouped)});
    // The two parts add up per month: 40 + 20 = 60 in the first and 48 + 25 = 73 in the fourth.
    list.push_back({QStringLiteral("cost-stacked"), Strings::ctNameStacked(),
                    make(K::stackedBar, Strings::ctTitleCost(), monthLabels(4),
                         {series(Strings::ctSeriesStaff(), {40, 42, 45, 48}, "#378ADD"),
                          series(Strings::ctSeriesOps(), {20, 22, 21, 25}, "#85B7EB")},
                         Strings::ctAxisMonth(), Strings::ctAxisMillionVND(), F::grouped)});
    list.push_back({QStringLiteral("growth-area"), Strings::ctNameArea(),
                    make(K::area, Strings::ctTitleGrowth(),
                         {QStringLiteral("2021"), QStringLiteral("2022"), QStringLiteral("2023"), QStringLiteral("2024"),
                          QStringLiteral("2025")},
                         {series(Strings::ctSeriesRevenue(), {50, 80, 110, 160, 240}, "#1D9E75")},
                         Strings::ctAxisYear(), Strings::ctAxisBillionVND(), F::grouped)});
    list.push_back({QStringLiteral("skills-radar"), Strings::ctNameRadar(),
                    make(K::radar, Strings::ctTitleSkills(), skillCategories(),
                         {series(Strings::ctSeriesGroupA(), {80, 90, 70, 85, 60}, "#D85A30")}, none, none,
                         F::grouped)});
    // The third category is the series entry "Operations", on purpose.
    list.push_back({QStringLiteral("budget-doughnut"), Strings::ctNameDoughnut(),
                    make(K::doughnut, Strings::ctTitleBudget(),
                         {QStringLiteral("Marketing"), QStringLiteral("R&D"), Strings::ctSeriesOps(), Strings::ctCatOther()},
                         {series(Strings::ctSeriesBudget(), {35, 30, 25, 10}, "#534AB7")}, none, none, F::percent)});
    // The values stay in the order of the regions and are not sorted by size: 210, 130, 260, 90.
    list.push_back({QStringLiteral("rank-hbar"), Strings::ctNameHBar(),
                    make(K::horizontalBar, Strings::ctTitleRank(),
                         {Strings::ctCatNorth(), Strings::ctCatCentral(), Strings::ctCatSouth(),
                          Strings::ctCatHighlands()},
                         {series(Strings::ctSeriesSales(), {210, 130, 260, 90}, "#1D9E75")},
                         Strings::ctAxisRegion(), Strings::ctAxisMillionVND(), F::grouped)});
    // The categories are the sample numbers as text, so the first point pairs 1 with 12 and the
    // last pairs 6 with 60.
    list.push_back({QStringLiteral("corr-scatter"), Strings::ctNameScatter(),
                    make(K::scatter, Strings::ctTitleCorr(),
                         {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4"),
                          QStringLiteral("5"), QStringLiteral("6")},
                         {series(Strings::ctSeriesScore(), {12, 28, 20, 45, 38, 60}, "#D85A30")},
                         Strings::ctAxisSample(), Strings::ctAxisValue(), F::grouped)});
    // The count passed to monthLabels has to follow the data: six labels for six values in each
    // series.
    list.push_back({QStringLiteral("multi-line"), Strings::ctNameMultiLine(),
                    make(K::line, Strings::ctTitleChannel(), monthLabels(6),
                         {series(QStringLiteral("Web"), {40, 55, 50, 70, 85, 100}, "#378ADD"),
                          series(QStringLiteral("App"), {20, 30, 45, 50, 65, 85}, "#EF9F27")},
                         Strings::ctAxisMonth(), Strings::ctAxisThousand(), F::grouped)});
    list.push_back({QStringLiteral("monthly-bar"), Strings::ctNameMonthlyBar(),
                    make(K::bar, Strings::ctTitleSalesMonth(), monthLabels(6),
                         {series(Strings::ctSeriesSales(), {80, 95, 70, 110, 130, 120}, "#7F77DD")},
                         Strings::ctAxisMonth(), Strings::ctAxisMillionVND(), F::grouped)});
    list.push_back({QStringLiteral("region-area"), Strings::ctNameRegionArea(),
                    make(K::area, Strings::ctTitleRev2Line(), quarters(),
                         {series(Strings::ctSeriesLineA(), {60, 90, 100, 140}, "#1D9E75"),
                          series(Strings::ctSeriesLineB(), {40, 55, 80, 95}, "#D4537E")},
                         Strings::ctAxisQuarter(), Strings::ctAxisBillionVND(), F::grouped)});
    // The first series repeats the scores of the single radar, and the second is set against them
    // skill by skill: 80 against 65 for Speed, 70 against 85 for Cost.
    list.push_back({QStringLiteral("team-radar"), Strings::ctNameTeamRadar(),
                    make(K::radar, Strings::ctTitleCompare2Team(), skillCategories(),
                         {series(Strings::ctSeriesGroupA(), {80, 90, 70, 85, 60}, "#378ADD"),
                          series(Strings::ctSeriesGroupB(), {65, 75, 85, 60, 80}, "#EF9F27")},
                         none, none, F::grouped)});
    return list;
}

} // namespace davu
