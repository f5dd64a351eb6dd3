// Catalog entries: charts.
// Each row: member, key, English default. See StringSection.h.

#include "strings/StringSection.h"

// Supplies the chart texts of the string catalog as lists of rows, which the last line turns into
// a constant table, its slots and the Strings members that read them. The English default is
// compiled in; the key is what a translation file is searched by, so a changed key drops its
// translations back to English. Where a text has placeholders, StringTable::lookup() accepts a
// translation only with the same arguments. In "%d templates · %d chart types" both are integers,
// so a translation that names the chart types first needs %2$d and %1$d; with plain %d the two
// numbers would change places unnoticed.
#define DAVU_STRINGS_CHART(X) \
    X(chartNewTitle, "Chart NewTitle", "New chart") \
    X(chartEditTitle, "Chart EditTitle", "Edit chart") \
    X(chartAdd, "Chart Add", "Add to PDF") \
    X(chartUpdate, "Chart Update", "Update") \
    X(chartStartBlank, "Chart StartBlank", "Start blank") \
    X(chartTabType, "Chart TabType", "Type") \
    X(chartTabData, "Chart TabData", "Data") \
    X(chartTabStyle, "Chart TabStyle", "Style") \
    X(chartTabLabel, "Chart TabLabel", "Labels") \
    X(chartSeries, "Chart Series", "Series") \
    X(chartTitleField, "Chart TitleField", "Title") \
    X(chartSubtitle, "Chart Subtitle", "Subtitle") \
    X(chartXAxis, "Chart XAxis", "X axis name") \
    X(chartYAxis, "Chart YAxis", "Y axis name") \
    X(chartLegend, "Chart Legend", "Legend") \
    X(chartGrid, "Chart Grid", "Grid") \
    X(chartValueLabels, "Chart ValueLabels", "Value labels") \
    X(chartSeriesColors, "Chart SeriesColors", "Series colors") \
    X(chartNumberFormat, "Chart NumberFormat", "Number format") \
    X(chartExport, "Chart Export", "Exported image") \
    X(chartPadding, "Chart Padding", "Padding") \
    X(chartCorner, "Chart Corner", "Corner radius") \
    X(chartLegHidden, "Chart LegHidden", "Hidden") \
    X(chartLegTop, "Chart LegTop", "Top") \
    X(chartLegBottom, "Chart LegBottom", "Bottom") \
    X(chartLegLeft, "Chart LegLeft", "Left") \
    X(chartLegRight, "Chart LegRight", "Right") \
    X(chartFmtPlain, "Chart FmtPlain", "Plain") \
    X(chartFmtGrouped, "Chart FmtGrouped", "1,000") \
    X(chartFmtDecimal, "Chart FmtDecimal", "0.0") \
    X(chartFmtPercent, "Chart FmtPercent", "%") \
    X(chartFmtCurrency, "Chart FmtCurrency", "₫") \
    X(chartSearchTemplates, "Chart SearchTemplates", "Search templates…") \
    X(chartGallerySubtitleFormat, "Chart GallerySubtitleFormat", "%d templates · %d chart types") \
    X(chartGalleryHint, "Chart GalleryHint", "Pick a template, then edit its data in the next step") \
    X(chartContinue, "Chart Continue", "Continue") \
    X(chartBuilderHint, "Chart BuilderHint", "The chart is inserted as an image — double-click it to edit again") \
    X(chartLabelColumn, "Chart LabelColumn", "Label") \
    X(chartDeleteRow, "Chart DeleteRow", "Delete row") \
    X(chartAddRowFull, "Chart AddRowFull", "Add row") \
    X(chartAddSeriesFull, "Chart AddSeriesFull", "Add series") \


// Words for the chart templates: names, titles, series, categories and axes. The same English word
// may stand under several keys, as "Market share" does for a title and a series, so each place can
// be translated by itself; don't merge such rows. Signs such as ₫ stand in ordinary narrow
// literals, so their bytes follow the character set the compiler is set to use. Each row ends in a
// backslash, the last one too, so the blank line after the list is what ends the macro and must
// stay.
#define DAVU_STRINGS_CT(X) \
    X(ctMonthPrefix, "CT MonthPrefix", "M") \
    X(ctNameRevenueBar, "CT Name RevenueBar", "Revenue bars") \
    X(ctNameSharePie, "CT Name SharePie", "Market share pie") \
    X(ctNameTrendLine, "CT Name TrendLine", "Trend line") \
    X(ctNameGrouped, "CT Name Grouped", "Grouped comparison") \
    X(ctNameStacked, "CT Name Stacked", "Stacked cost") \
    X(ctNameArea, "CT Name Area", "Growth area") \
    X(ctNameRadar, "CT Name Radar", "Skills radar") \
    X(ctNameDoughnut, "CT Name Doughnut", "Budget doughnut") \
    X(ctNameHBar, "CT Name HBar", "Ranking bars") \
    X(ctNameScatter, "CT Name Scatter", "Correlation scatter") \
    X(ctNameMultiLine, "CT Name MultiLine", "Multi-series line") \
    X(ctNameMonthlyBar, "CT Name MonthlyBar", "6-month sales") \
    X(ctNameRegionArea, "CT Name RegionArea", "Comparison area") \
    X(ctNameTeamRadar, "CT Name TeamRadar", "Team radar") \
    X(ctTitleRevenueQuarter, "CT Title RevenueQuarter", "Revenue by quarter") \
    X(ctTitleShare, "CT Title Share", "Market share") \
    X(ctTitleTrend6, "CT Title Trend6", "6-month trend") \
    X(ctTitleCompare2Y, "CT Title Compare2Y", "2-year comparison") \
    X(ctTitleCost, "CT Title Cost", "Cost breakdown") \
    X(ctTitleGrowth, "CT Title Growth", "Growth") \
    X(ctTitleSkills, "CT Title Skills", "Skill assessment") \
    X(ctTitleBudget, "CT Title Budget", "Budget allocation") \
    X(ctTitleRank, "CT Title Rank", "Regional ranking") \
    X(ctTitleCorr, "CT Title Corr", "Cost vs. effectiveness") \
    X(ctTitleChannel, "CT Title Channel", "Traffic by channel") \
    X(ctTitleSalesMonth, "CT Title SalesMonth", "Sales by month") \
    X(ctTitleRev2Line, "CT Title Rev2Line", "Revenue of 2 product lines") \
    X(ctTitleCompare2Team, "CT Title Compare2Team", "2-team comparison") \
    X(ctSeriesRevenue, "CT Series Revenue", "Revenue") \
    X(ctSeriesShare, "CT Series Share", "Market share") \
    X(ctSeriesUsers, "CT Series Users", "Users") \
    X(ctSeriesStaff, "CT Series Staff", "Personnel") \
    X(ctSeriesOps, "CT Series Ops", "Operations") \
    X(ctSeriesBudget, "CT Series Budget", "Budget") \
    X(ctSeriesGroupA, "CT Series GroupA", "Group A") \
    X(ctSeriesGroupB, "CT Series GroupB", "Group B") \
    X(ctSeriesSales, "CT Series Sales", "Sales") \
    X(ctSeriesScore, "CT Series Score", "Score") \
    X(ctSeriesLineA, "CT Series LineA", "Line A") \
    X(ctSeriesLineB, "CT Series LineB", "Line B") \
    X(ctCatProductA, "CT Cat ProductA", "Product A") \
    X(ctCatProductB, "CT Cat ProductB", "Product B") \
    X(ctCatProductC, "CT Cat ProductC", "Product C") \
    X(ctCatOther, "CT Cat Other", "Other") \
    X(ctCatNorth, "CT Cat North", "North") \
    X(ctCatCentral, "CT Cat Central", "Central") \
    X(ctCatSouth, "CT Cat South", "South") \
    X(ctCatHighlands, "CT Cat Highlands", "Highlands") \
    X(ctCatSpeed, "CT Cat Speed", "Speed") \
    X(ctCatQuality, "CT Cat Quality", "Quality") \
    X(ctCatCost, "CT Cat Cost", "Cost") \
    X(ctCatService, "CT Cat Service", "Service") \
    X(ctCatInnovation, "CT Cat Innovation", "Innovation") \
    X(ctAxisQuarter, "CT Axis Quarter", "Quarter") \
    X(ctAxisMillionVND, "CT Axis MillionVND", "M ₫") \
    X(ctAxisMonth, "CT Axis Month", "Month") \
    X(ctAxisThousand, "CT Axis Thousand", "Thousand") \
    X(ctAxisYear, "CT Axis Year", "Year") \
    X(ctAxisBillionVND, "CT Axis BillionVND", "B ₫") \
    X(ctAxisRegion, "CT Axis Region", "Region") \
    X(ctAxisSample, "CT Axis Sample", "Sample") \
    X(ctAxisValue, "CT Axis Value", "Value") \


// Strings::chartKindName() points at these ten members from its own table, which pairs them with
// names such as "horizontalBar". A new row is not found by that function until it has an entry
// there, and renaming a member here breaks the table's build. The key and the kind's name are
// separate: changing "ChartKind Bar" does not change which kind is matched.
#define DAVU_STRINGS_CHART_KIND(X) \
    X(chartKindLine, "ChartKind Line", "Line") \
    X(chartKindBar, "ChartKind Bar", "Bar") \
    X(chartKindHorizontalBar, "ChartKind HorizontalBar", "Horizontal bar") \
    X(chartKindStackedBar, "ChartKind StackedBar", "Stacked bar") \
    X(chartKindGroupedBar, "ChartKind GroupedBar", "Grouped bar") \
    X(chartKindArea, "ChartKind Area", "Area") \
    X(chartKindPie, "ChartKind Pie", "Pie") \
    X(chartKindDoughnut, "ChartKind Doughnut", "Doughnut") \
    X(chartKindScatter, "ChartKind Scatter", "Scatter") \
    X(chartKindRadar, "ChartKind Radar", "Radar") \


// "Bar", "Line" and "Pie" also occur among the chart kinds. The keys differ, so a language can use
// one word for the group and another for the single kind.
#define DAVU_STRINGS_CHART_FAMILY(X) \
    X(chartFamilyAll, "ChartFamily All", "All") \
    X(chartFamilyBar, "ChartFamily Bar", "Bar") \
    X(chartFamilyLine, "ChartFamily Line", "Line") \
    X(chartFamilyPie, "ChartFamily Pie", "Pie") \
    X(chartFamilyOther, "ChartFamily Other", "Other") \


// Joins the families into one list, and their order sets the indexes: the first family has 41
// rows, numbered 0 to 40, so ctMonthPrefixIndex is 41. A family left out here gets no table row
// and no member definition.
#define DAVU_STRINGS_SECTION(X) \
    DAVU_STRINGS_CHART(X) \
    DAVU_STRINGS_CT(X) \
    DAVU_STRINGS_CHART_KIND(X) \
    DAVU_STRINGS_CHART_FAMILY(X) \


// Expands the list several times, once for each product. The enum, the table rows and the slots
// share one numbering, so a row can be moved without breaking its reader; with 119 rows
// memberEntryCount is 119. Each member is defined as Strings::member(), so it needs a declaration
// in that class, and a member listed twice fails to compile as a repeated enumerator. The table
// and slots are in an unnamed namespace with the same names in each data file, so two of these
// files cannot be compiled as one unit.
DAVU_STRINGS_DEFINE_SECTION(sectionCharts, DAVU_STRINGS_SECTION)
