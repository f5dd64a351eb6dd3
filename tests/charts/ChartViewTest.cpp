/*
 * Checks ChartView and its helpers both by pixels and by structure. A test builds a ChartSpec with
 * spec(), changes the style, then either renders it and counts pixels near a known colour, or
 * inspects the Qt Charts objects, legend and labels that the view exposes. The pixel counts are
 * lower bounds with a colour tolerance, because antialiasing and font differences make exact
 * counts unreliable. Tests that compare formatted numbers run in a fixture that fixes the default
 * locale and puts the old one back afterwards.
 */
#include "charts/ChartColors.h"
#include "charts/ChartNumberFormatter.h"
#include "charts/ChartRenderer.h"
#include "charts/ChartTemplate.h"
#include "charts/ChartView.h"

#include <QAbstractBarSeries>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QPainter>
#include <QPieSeries>
#include <QStackedBarSeries>
#include <QValueAxis>
#include <gtest/gtest.h>

#include <cmath>

using namespace davu;

namespace {

// Compares channel by channel with an inclusive tolerance and ignores alpha. For #A33CC8 red is
// 163, so 149 to 177 passes. The slack admits slightly blended edge pixels.
bool near(QRgb c, const QColor& want, int tolerance = 14)
{
    return std::abs(qRed(c) - want.red()) <= tolerance && std::abs(qGreen(c) - want.green()) <= tolerance &&
           std::abs(qBlue(c) - want.blue()) <= tolerance;
}

// The area is clipped to the image first, so callers may pass a rectangle that reaches over the
// edge. QRect's right() and bottom() name the last pixel inside, hence the <= in both loops; an
// empty intersection runs neither loop and gives 0.
int countNear(const QImage& image, const QRect& area, const QColor& want)
{
    int n = 0;
    const QRect r = area.intersected(image.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (near(image.pixel(x, y), want))
                ++n;
    return n;
}

// Starts from the default description and replaces only kind, series and categories, so other
// settings keep their defaults unless a test changes them. The lengths of values and categories
// are not matched up here, which lets tests pass series that are too short.
ChartSpec spec(ChartKind kind, std::vector<ChartSeries> series, std::vector<QString> categories = {"A", "B", "C", "D"})
{
    ChartSpec s = ChartSpec::defaultSpec();
    s.chartType = kind;
    s.series = std::move(series);
    s.categories = std::move(categories);
    return s;
}

QImage draw(const ChartView& view)
{
    QImage image(view.size().toSize(), QImage::Format_ARGB32_Premultiplied);
    // A new QImage has uninitialised pixels, so without this fill the counts could pick up
    // leftover memory.
    image.fill(Qt::transparent);
    QPainter p(&image);
    view.draw(p);
    return image;
}

// Number texts depend on the default locale's separators, so 1200 reads "1,200" here but could
// differ on a machine with another locale. The default is process-wide, so TearDown must restore
// it for the tests that follow.
class EnglishLocale : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A default-constructed QLocale copies the current default, so it has to be taken before
        // the next line replaces it.
        m_saved = QLocale();
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    }
    void TearDown() override { QLocale::setDefault(m_saved); }
    QLocale m_saved;
};

} // namespace

TEST(ChartViewTest, EveryKindDrawsEachSeriesInItsColour)
{
    // The two colours are 103 apart in red and 60 in blue, far beyond the tolerance of 14, so a
    // pixel of one cannot be counted for the other.
    const QColor first(0xA3, 0x3C, 0xC8), second(0x3C, 0x3C, 0x8C); // not palette colours
    for (ChartKind kind : allCases<ChartKind>()) {
        SCOPED_TRACE(rawValue(kind).toStdString());
        ChartSpec s = spec(kind, {{"One", {40, 60, 30, 50}, "#A33CC8"}, {"Two", {30, 20, 55, 45}, "#3C3C8C"}});
        // Without this the legend's swatches would add pixels in the series colours, and the test
        // could pass although the plot drew nothing.
        s.style.legendPosition = ChartLegendPosition::hidden;
        const std::optional<QImage> image = renderChartViewImage(s, 400, 300, 1);
        ASSERT_TRUE(image);
        if (isPie(kind)) {
            // Pies show the first series over the palette, whatever the series colours.
            EXPECT_EQ(countNear(*image, image->rect(), first), 0);
            // With four categories the pie has four slices, so palette entries 0 and 3 stand for
            // its first and last one.
            EXPECT_GT(countNear(*image, image->rect(), seriesPaletteColors()[0]), 200);
            EXPECT_GT(countNear(*image, image->rect(), seriesPaletteColors()[3]), 200);
        } else {
            EXPECT_GT(countNear(*image, image->rect(), first), 40);
            EXPECT_GT(countNear(*image, image->rect(), second), 40);
        }
    }
}

TEST(ChartViewTest, LegendStandsWhereTheStyleSays)
{
    struct Case {
        ChartLegendPosition position;
        // For a view of 400 by 300 the top strip is 400 by 60, the bottom one starts at y = 240,
        // and the side strips are 160 wide, the right one starting at x = 240.
        QRectF expectedArea; // in fractions of the view
    };
    const Case cases[] = {
        {ChartLegendPosition::top, QRectF(0, 0, 1, 0.2)},
        {ChartLegendPosition::bottom, QRectF(0, 0.8, 1, 0.2)},
        {ChartLegendPosition::left, QRectF(0, 0, 0.4, 1)},
        {ChartLegendPosition::right, QRectF(0.6, 0, 0.4, 1)},
    };
    const QColor swatch(0x7F, 0x77, 0xDD);
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.position));
        // The series needs a name here, because a lone unnamed one would hide the legend and leave
        // nothing to measure.
        ChartSpec s = spec(ChartKind::line, {{"Named", {1, 2, 3, 4}, "#7F77DD"}});
        s.style.legendPosition = c.position;
        ChartView view(s, 400, 300);
        ASSERT_TRUE(view.legendVisible());
        const QRectF area(c.expectedArea.x() * 400, c.expectedArea.y() * 300, c.expectedArea.width() * 400,
                          c.expectedArea.height() * 300);
        EXPECT_TRUE(area.contains(view.legendRect())) << view.legendRect().x() << "," << view.legendRect().y();
        EXPECT_FALSE(view.plotRect().intersects(view.legendRect()));
        // The swatch is painted inside the legend.
        const QImage image = draw(view);
        // toAlignedRect() rounds outwards to whole pixels, so a swatch on a fractional edge is
        // still counted.
        EXPECT_GT(countNear(image, view.legendRect().toAlignedRect(), swatch), 20);
    }
}

// A name on the only series, a second series or a pie kind makes the legend appear, unless the
// position is hidden. A pie shows it even for an unnamed series because its entries stand for the
// slices, not for the series.
TEST(ChartViewTest, LegendHidesForALoneUnnamedSeries)
{
    struct Case {
        const char* name;
        ChartKind kind;
        std::vector<ChartSeries> series;
        ChartLegendPosition position;
        bool visible;
    };
    const Case cases[] = {
        {"unnamed single series", ChartKind::bar, {{"", {1, 2}, "#378ADD"}}, ChartLegendPosition::top, false},
        {"named single series", ChartKind::bar, {{"Sales", {1, 2}, "#378ADD"}}, ChartLegendPosition::top, true},
        {"no series", ChartKind::line, {}, ChartLegendPosition::bottom, false},
        {"two series, one unnamed", ChartKind::line, {{"", {1}, "#378ADD"}, {"B", {2}, "#378ADD"}},
         ChartLegendPosition::bottom, true},
        {"pie with an unnamed series", ChartKind::pie, {{"", {1, 2}, "#378ADD"}}, ChartLegendPosition::right, true},
        {"hidden position", ChartKind::bar, {{"Sales", {1, 2}, "#378ADD"}}, ChartLegendPosition::hidden, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ChartSpec s = spec(c.kind, c.series, {"A", "B"});
        s.style.legendPosition = c.position;
        EXPECT_EQ(ChartView(s, 300, 200).legendVisible(), c.visible);
    }
}

// The hex text is accepted in either case, with surrounding whitespace and without the #. Five or
// seven digits, or letters outside the hex range, fall back to the palette entry at the series'
// position, and position 9 gives entry 9 - 8 = 1.
TEST(ChartViewTest, SeriesColoursFallBackToThePalettePosition)
{
    struct Case {
        const char* hex;
        size_t position;
        QColor expected;
    };
    const std::vector<QColor> palette = seriesPaletteColors();
    const Case cases[] = {
        {"#85B7EB", 0, QColor(0x85, 0xB7, 0xEB)},
        {"#85b7eb", 0, QColor(0x85, 0xB7, 0xEB)},
        {"  #85B7EB \n", 0, QColor(0x85, 0xB7, 0xEB)},
        {"85B7EB", 0, QColor(0x85, 0xB7, 0xEB)},
        {"", 1, palette[1]},
        {"#85B7E", 2, palette[2]},
        {"#85B7EB0", 3, palette[3]},
        {"zzzzzz", 4, palette[4]},
        {"", 9, palette[1]}, // positions past the eighth wrap around
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hex);
        ChartSpec s = spec(ChartKind::bar, {});
        // Fills the list up to the tested position, so that the series under test is the last one
        // and its index decides the fallback. Position 9 therefore needs ten series.
        s.series.resize(c.position + 1, ChartSeries{"", {1}, "#000000"});
        s.series[c.position].colorHex = QString::fromLatin1(c.hex);
        EXPECT_EQ(seriesColors(s)[c.position], c.expected);
    }
}

// The series count outweighs the kind: a plain bar chart with two series is grouped, while a
// grouped or stacked one with a single series is drawn plain. Plain and stacked bars take 0.85 of
// the category width, grouped ones 0.8.
TEST(ChartViewTest, BarLayoutFollowsKindAndSeriesCount)
{
    struct Case {
        const char* name;
        ChartKind kind;
        size_t seriesCount;
        bool stacked;
        double barWidth;
    };
    const Case cases[] = {
        {"grouped bar with one series is plain", ChartKind::groupedBar, 1, false, 0.85},
        {"bar with two series is grouped", ChartKind::bar, 2, false, 0.8},
        {"grouped bar with three series", ChartKind::groupedBar, 3, false, 0.8},
        {"stacked bar with one series is plain", ChartKind::stackedBar, 1, false, 0.85},
        {"stacked bar with two series", ChartKind::stackedBar, 2, true, 0.85},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<ChartSeries> series;
        for (size_t i = 0; i < c.seriesCount; ++i)
            series.push_back({QStringLiteral("S%1").arg(i), {10, 20}, "#378ADD"});
        ChartView view(spec(c.kind, series), 400, 300);
        ASSERT_TRUE(view.chart());
        // All data series go into one Qt bar series as separate bar sets, so the chart holds one
        // series and count() below gives the number of data series.
        ASSERT_EQ(view.chart()->series().size(), 1);
        auto* bars = qobject_cast<QAbstractBarSeries*>(view.chart()->series().first());
        ASSERT_TRUE(bars);
        // qobject_cast gives null for any other bar series type, so the comparison turns the
        // actual class into the expected flag.
        EXPECT_EQ(qobject_cast<QStackedBarSeries*>(bars) != nullptr, c.stacked);
        EXPECT_DOUBLE_EQ(bars->barWidth(), c.barWidth);
        EXPECT_EQ(bars->count(), int(c.seriesCount));
    }
}

TEST(ChartViewTest, StackedBarsStackZeroForMissingValues)
{
    // Staff has one value and Ops three, while spec() supplies four categories, so both sets are
    // too short.
    ChartView view(spec(ChartKind::stackedBar, {{"Staff", {40}, "#378ADD"}, {"Ops", {20, 22, 21}, "#85B7EB"}}), 400, 300);
    auto* stacked = qobject_cast<QStackedBarSeries*>(view.chart()->series().first());
    ASSERT_TRUE(stacked);
    const QList<QBarSet*> sets = stacked->barSets();
    ASSERT_EQ(sets.size(), 2);
    EXPECT_EQ(sets[0]->label(), QStringLiteral("Staff"));
    // The count is what proves the padding, since QBarSet::at() also returns 0 for an index out of
    // range.
    ASSERT_EQ(sets[0]->count(), 4);
    EXPECT_EQ(sets[0]->at(0), 40);
    EXPECT_EQ(sets[0]->at(3), 0);
    EXPECT_EQ(sets[1]->at(3), 0);
    // One legend entry per series name.
    ASSERT_EQ(view.legendEntries().size(), 2u);
    EXPECT_EQ(view.legendEntries()[1].label, QStringLiteral("Ops"));
}

// The value axis starts at 0 and ends at its round maximum, for every kind
// with axes, also those that draw point markers at its ends.
TEST(ChartViewTest, AxesStartAtZeroAndFollowGridSetting)
{
    struct Case {
        const char* name;
        ChartKind kind;
        std::vector<double> values;
        // The round maximum may lie above the data or on it: a largest value of 7 gives 8, while
        // 80 and 100 stay as they are.
        double max;
    };
    const Case cases[] = {
        {"line with a negative point", ChartKind::line, {-20, 35, 80, 10}, 80},
        {"scatter with points at 0 and at the top", ChartKind::scatter, {0, 50, 100, 30}, 100},
        {"bar", ChartKind::bar, {3, 7, 1}, 8},
    };
    for (const Case& c : cases)
        for (bool grid : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (grid ? ", grid" : ""));
            ChartSpec s = spec(c.kind, {{"L", c.values, "#378ADD"}});
            s.style.showGrid = grid;
            s.style.showValueLabels = false;
            ChartView view(s, 400, 300);
            const QList<QAbstractAxis*> axes = view.chart()->axes();
            ASSERT_EQ(axes.size(), 2);
            for (QAbstractAxis* axis : axes)
                EXPECT_EQ(axis->isGridLineVisible(), grid);
            // Filtering by orientation picks out the value axis, as these three kinds run their
            // categories along the bottom.
            auto* value = qobject_cast<QValueAxis*>(view.chart()->axes(Qt::Vertical).first());
            ASSERT_TRUE(value);
            EXPECT_EQ(value->min(), 0); // a negative point lies below the visible range
            EXPECT_EQ(value->max(), c.max);
            EXPECT_EQ(view.valueAxisMax(), c.max);
        }
}

// A point at the top of the value axis (and a scatter's point at 0) shows
// its whole marker: Qt Charts clips the series to the plot, and the axis
// ending exactly at the point cut the marker in half. Drawn at twice the
// size, the marker's half that lies beyond the value must be there.
TEST(ChartViewTest, PointsAtTheEndsOfTheValueAxisShowWholeMarkers)
{
    const QColor colour(0xA3, 0x3C, 0xC8);
    struct Case {
        const char* name;
        ChartKind kind;
        std::vector<double> values;
        size_t point;
        bool beyondIsAbove; // where the cut half would be
        qreal radius;       // the marker's, in points
    };
    const Case cases[] = {
        {"scatter at the top", ChartKind::scatter, {0, 50, 100, 30}, 2, true, 4},
        {"scatter at 0", ChartKind::scatter, {0, 50, 100, 30}, 0, false, 4},
        {"line at the top", ChartKind::line, {20, 100, 60, 40}, 1, true, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ChartSpec s = spec(c.kind, {{"One", c.values, "#A33CC8"}});
        s.style.legendPosition = ChartLegendPosition::hidden;
        s.style.showValueLabels = false;
        const ChartView view(s, 400, 300);
        // The markers reach beyond the axis only if the axis ends exactly at the data, so this
        // precondition is checked before any pixels.
        ASSERT_EQ(view.valueAxisMax(), 100);
        QAbstractSeries* series = view.chart()->series().last();
        // The point's index is its x value. mapToPosition() answers in the chart's coordinates;
        // adding the plot's top left corner moves the point into the view, and the factor 2
        // matches the painter's scale below.
        const QPointF centre = (view.chart()->mapToPosition(QPointF(double(c.point), c.values[c.point]), series)
                                + view.plotRect().topLeft())
                               * 2;
        QImage image((view.size() * 2).toSize(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.scale(2, 2);
        view.draw(painter);
        // Ends the painting before the pixels are read.
        painter.end();
        const int r = int(c.radius * 2);
        // The band covers only the outer part of the half marker and skips the rows next to the
        // centre line, so the inner half cannot satisfy the check. For a radius of 4 points r is 8
        // pixels, and the band above is 17 wide and 7 high, from 8 to 2 rows above the centre.
        const QRect beyond = c.beyondIsAbove ? QRect(int(centre.x()) - r, int(centre.y()) - r, 2 * r + 1, r - 1)
                                             : QRect(int(centre.x()) - r, int(centre.y()) + 2, 2 * r + 1, r - 1);
        // For r = 8 half the disc is about 100 pixels, so about 50 must match; for the line's r =
        // 6 it is about 57 and 28. Asking for half leaves room for the skipped rows and blended
        // edges.
        const double halfDisc = M_PI * r * r / 2;
        EXPECT_GE(countNear(image, beyond, colour), 0.5 * halfDisc);
    }
}

TEST(ChartViewTest, PieRepeatsThePaletteAndIgnoresSeriesColours)
{
    std::vector<QString> categories;
    std::vector<double> values;
    // Ten slices are two more than the palette's eight colours, so slices 8 and 9 must start again
    // at entries 0 and 1. Equal values keep the slices the same size.
    for (int i = 0; i < 10; ++i) {
        categories.push_back(QStringLiteral("C%1").arg(i));
        values.push_back(1);
    }
    ChartView view(spec(ChartKind::doughnut, {{"S", values, "#000000"}, {"Ignored", values, "#FF0000"}}, categories), 400,
                   300);
    auto* pie = qobject_cast<QPieSeries*>(view.chart()->series().first());
    ASSERT_TRUE(pie);
    ASSERT_EQ(pie->count(), 10);
    const std::vector<QColor> palette = seriesPaletteColors();
    EXPECT_EQ(pie->slices()[8]->color(), palette[0]);
    EXPECT_EQ(pie->slices()[9]->color(), palette[1]);
    EXPECT_GT(pie->holeSize(), 0); // a doughnut
    ASSERT_EQ(view.legendEntries().size(), 10u);
    EXPECT_EQ(view.legendEntries()[8].color, palette[0]);
}

// Percent appends the sign without multiplying by 100, so 45 becomes "45%". Halves round to the
// even neighbour, which takes 2.5 down to 2 and 3.5 up to 4, and a value that rounds to zero loses
// its minus sign.
TEST_F(EnglishLocale, NumberFormatsWriteValuesAsSpecified)
{
    struct Case {
        ChartNumberFormat format;
        double value;
        const char* text;
    };
    const Case cases[] = {
        {ChartNumberFormat::plain, 1234567, "1234567"},
        {ChartNumberFormat::plain, 2.5, "2"}, // halves go to the even neighbour
        {ChartNumberFormat::grouped, 1234567, "1,234,567"},
        {ChartNumberFormat::grouped, 3.5, "4"},
        {ChartNumberFormat::grouped, -1200.4, "-1,200"},
        {ChartNumberFormat::decimal1, 3, "3.0"},
        {ChartNumberFormat::decimal1, 1234.56, "1,234.6"},
        {ChartNumberFormat::percent, 45, "45%"},
        {ChartNumberFormat::percent, 45.4, "45%"},
        {ChartNumberFormat::currencyVND, 1200, "1,200 \u20AB"},
        {ChartNumberFormat::grouped, -0.2, "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(makeChartNumberFormatter(c.format).string(c.value), QString::fromUtf8(c.text));
    }
    // NaN has no text, so the formatter returns an empty optional. The axis formatter must return
    // a QString and gives an empty one for infinity instead.
    EXPECT_EQ(makeChartNumberFormatter(ChartNumberFormat::grouped).string(std::nan("")), std::nullopt);
    const NumberAxisFormatter axis(makeChartNumberFormatter(ChartNumberFormat::grouped));
    EXPECT_EQ(axis.stringForValue(2500), QStringLiteral("2,500"));
    EXPECT_EQ(axis.stringForValue(INFINITY), QString());
}

// On pie charts the percent format shows a slice's share of the total, not its value: 45 and 45
// add up to 90, so both read "50%". With 45 and 55 the total is 100 and share and value coincide.
// Other formats, and percent on bars, show the values themselves.
TEST_F(EnglishLocale, ValueLabelsUseTheNumberFormat)
{
    struct Case {
        const char* name;
        ChartKind kind;
        std::vector<double> values;
        ChartNumberFormat format;
        std::vector<const char*> texts;
    };
    const Case cases[] = {
        {"bar in percent", ChartKind::bar, {45, 10}, ChartNumberFormat::percent, {"45%", "10%"}},
        {"pie share of 100", ChartKind::pie, {45, 55}, ChartNumberFormat::percent, {"45%", "55%"}},
        {"pie share of 90", ChartKind::pie, {45, 45}, ChartNumberFormat::percent, {"50%", "50%"}},
        {"pie without percent", ChartKind::doughnut, {45, 45}, ChartNumberFormat::grouped, {"45", "45"}},
        {"line in dong", ChartKind::line, {1200, 800}, ChartNumberFormat::currencyVND, {"1,200 \u20AB", "800 \u20AB"}},
        {"radar decimals", ChartKind::radar, {3, 4}, ChartNumberFormat::decimal1, {"3.0", "4.0"}},
        {"horizontal bars", ChartKind::horizontalBar, {7, 9}, ChartNumberFormat::plain, {"7", "9"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ChartSpec s = spec(c.kind, {{"S", c.values, "#378ADD"}}, {"A", "B"});
        s.numberFormat = c.format;
        s.style.showValueLabels = false;
        EXPECT_TRUE(ChartView(s, 400, 300).valueLabels().empty());
        s.style.showValueLabels = true;
        ChartView view(s, 400, 300);
        const std::vector<ChartView::ValueLabel> labels = view.valueLabels();
        // Fatal, because the loop indexes the expected texts by label position.
        ASSERT_EQ(labels.size(), c.texts.size());
        for (size_t i = 0; i < labels.size(); ++i) {
            EXPECT_EQ(labels[i].text, QString::fromUtf8(c.texts[i]));
            // Anchors must lie within the view's own rectangle, or a label would be placed outside
            // the picture.
            EXPECT_TRUE(QRectF(QPointF(0, 0), view.size()).contains(labels[i].anchor));
        }
    }
}

TEST(ChartViewTest, AxisSettingsLeaveAxisFreeKindsAlone)
{
    // Grid and axis labels change nothing on pie, doughnut and radar charts.
    for (ChartKind kind : {ChartKind::pie, ChartKind::doughnut, ChartKind::radar}) {
        SCOPED_TRACE(rawValue(kind).toStdString());
        ChartSpec on = spec(kind, {{"S", {3, 4, 5, 6}, "#378ADD"}});
        ChartSpec off = on;
        off.style.showGrid = false;
        off.style.showAxisLabels = false;
        // QImage's == compares the contents, so a single differing pixel fails the test.
        EXPECT_EQ(*renderChartViewImage(on, 300, 200, 1), *renderChartViewImage(off, 300, 200, 1));
    }
}

TEST(ChartViewTest, RendersEveryTemplateWithoutEmptyImages)
{
    for (const ChartTemplate& t : ChartTemplate::builtIn()) {
        SCOPED_TRACE(t.id.toStdString());
        // The size is given in points and the last argument scales it: 165 by 104 at 2 gives 330
        // by 208 pixels.
        const QImage image = renderChartImage(t.spec, 165, 104, 2);
        ASSERT_EQ(image.size(), QSize(330, 208));
        // Something besides white is drawn.
        int coloured = 0;
        // Looks at every second pixel in both directions, 165 * 104 = 17160 samples, and more than
        // 200 of them must be clearly darker than white in red or blue.
        for (int y = 0; y < image.height(); y += 2)
            for (int x = 0; x < image.width(); x += 2)
                if (qRed(image.pixel(x, y)) < 200 || qBlue(image.pixel(x, y)) < 200)
                    ++coloured;
        EXPECT_GT(coloured, 200);
    }
}
