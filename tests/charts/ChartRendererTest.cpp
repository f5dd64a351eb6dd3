/*
 * Checks chart rendering in two ways: the functions that work out pixel size, clamped padding and
 * radius, header height and font size are compared with numbers worked out by hand, and rendered
 * images are examined pixel by pixel. Sizes are given in points and multiplied by a scale, so
 * image coordinates in the tests are points times scale. The pixel tests switch off headings,
 * legend or rounding where these would disturb the area under test.
 */
#include "charts/ChartRenderer.h"
#include "charts/ChartView.h"

#include <QPainter>
#include <cmath>
#include <gtest/gtest.h>

using namespace davu;

namespace {

// With both texts empty the header height is 0, which leaves the whole card to the chart.
ChartSpec withHeadings(const QString& title, const QString& subtitle)
{
    ChartSpec spec = ChartSpec::defaultSpec();
    spec.title = title;
    spec.subtitle = subtitle;
    return spec;
}

} // namespace

TEST(ChartRendererTest, PixelSizesRoundHalfAwayAndNeverVanish)
{
    struct Case {
        qreal w, h, scale;
        QSize pixels;
    };
    // Each side is rounded on its own and then raised to at least 1: 346.67 × 3 = 1040.01 gives
    // 1040, while 0 and not-a-number both give 1.
    const Case cases[] = {
        {540, 360, 2, {1080, 720}},
        {520, 346.67, 3, {1560, 1040}},
        {165, 104, 2, {330, 208}},
        {0.25, 0.25, 2, {1, 1}}, // 0.5 rounds away from zero
        {0, 0, 3, {1, 1}},
        {10.2, 10.3, 1, {10, 10}},
        {std::nan(""), 10, 2, {1, 20}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << "@" << c.scale);
        EXPECT_EQ(chartPixelSize(c.w, c.h, c.scale), c.pixels);
    }
    const QImage image = renderChartImage(ChartSpec::defaultSpec(), 520, 346.67, 3);
    EXPECT_EQ(image.size(), QSize(1560, 1040));
    // The ratio is stored in the image, so painting it covers its size in points, not in pixels.
    EXPECT_EQ(image.devicePixelRatio(), 3.0);
    EXPECT_EQ(renderChartImage(ChartSpec::defaultSpec(), 0, 0, 2).size(), QSize(1, 1));
}

TEST(ChartRendererTest, PaddingAndCornerRadiusAreClamped)
{
    struct Case {
        const char* name;
        std::optional<double> padding;
        double radius;
        qreal w, h;
        qreal expectedPadding, expectedRadius;
    };
    // Padding is limited to 40 % of the shorter side and the radius to half of it: for 540 × 360
    // that is 144 and 180, for 100 × 300 it is 40 and 50. Not-a-number needs handling of its own,
    // since every comparison with it is false and a plain clamp would let it through.
    const Case cases[] = {
        {"padding over 40 %", 200, 500, 540, 360, 144, 180},
        {"absent padding", std::nullopt, 0, 540, 360, 0, 0},
        {"negative values", -5, -3, 540, 360, 0, 0},
        {"not a number", std::nan(""), 12, 540, 360, 0, 12},
        {"shorter side is the width", 100, 100, 100, 300, 40, 50},
        {"within range", 12.5, 7, 540, 360, 12.5, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ChartSpec spec = ChartSpec::defaultSpec();
        spec.style.padding = c.padding;
        spec.style.cornerRadius = c.radius;
        const ChartCardMetrics m = chartCardMetrics(spec, c.w, c.h);
        EXPECT_DOUBLE_EQ(m.padding, c.expectedPadding);
        EXPECT_DOUBLE_EQ(m.cornerRadius, c.expectedRadius);
    }
}

TEST(ChartRendererTest, HeaderHeightFollowsTheHeadings)
{
    struct Case {
        const char* name;
        const char* title;
        const char* subtitle;
        qreal width;
        qreal height;
    };
    // The title size is 4 % of the width but at least 14, the subtitle 2.8 % but at least 11. Each
    // line takes 1.5 times its size, and a gap of 2 % of the width is added once if there is any
    // heading. For both at 540: 21.6 × 1.5 + 15.12 × 1.5 + 10.8 = 65.88.
    const Case cases[] = {
        {"none", "", "", 540, 0},
        {"title only", "Sales", "", 540, 43.2},          // 21.6 × 1.5 + 10.8
        {"subtitle only at the minimum size", "", "Q1", 300, 22.5}, // 11 × 1.5 + 6
        {"title at the minimum size", "T", "", 200, 25},            // 14 × 1.5 + 4
        {"both", "T", "S", 540, 32.4 + 22.68 + 10.8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(chartHeaderHeight(withHeadings(QString::fromUtf8(c.title), QString::fromUtf8(c.subtitle)), c.width),
                    c.height, 1e-9);
    }
}

TEST(ChartRendererTest, ChartFontSizeHasAFloor)
{
    // 11.52 is 3.2 % of 360, the shorter side; the same share of 104 is about 3.3, so the floor of
    // 9 applies to the small card.
    EXPECT_NEAR(ChartView::fontSizeFor(540, 360), 11.52, 1e-9);
    EXPECT_EQ(ChartView::fontSizeFor(165, 104), 9);
}

TEST(ChartRendererTest, RoundedCardIsTransparentOutsideAndOpaqueInside)
{
    ChartSpec spec = withHeadings(QString(), QString());
    spec.style.cornerRadius = 40;
    // The image is 400 × 200 pixels and the radius 80 pixels. The scan below may start at (40,
    // 40), because that point is about 57 pixels from the corner's centre at (80, 80) and so
    // inside the curve.
    const QImage image = renderChartImage(spec, 200, 100, 2);
    ASSERT_FALSE(image.isNull());
    // Corner pixels lie outside the rounded rectangle.
    for (const QPoint p : {QPoint(0, 0), QPoint(399, 0), QPoint(0, 199), QPoint(399, 199)})
        EXPECT_EQ(qAlpha(image.pixel(p)), 0) << p.x() << "," << p.y();
    // Everything well inside is opaque.
    for (int y = 40; y < 160; y += 13)
        for (int x = 40; x < 360; x += 17)
            ASSERT_EQ(qAlpha(image.pixel(x, y)), 255) << x << "," << y;
    // Without a radius the corners are opaque white.
    spec.style.cornerRadius = 0;
    // Same spec apart from the radius, so the corners differ through rounding alone.
    const QImage square = renderChartImage(spec, 200, 100, 2);
    EXPECT_EQ(square.pixel(0, 0), qRgb(255, 255, 255));
}

TEST(ChartRendererTest, PaddingLeavesAWhiteMarginAroundTheChart)
{
    ChartSpec spec = withHeadings(QString(), QString());
    spec.style.legendPosition = ChartLegendPosition::hidden;
    spec.series[0].values = {100, 100, 100};
    // Well below the limit of 40 % of 200, so the padding is used unclamped; at scale 1 it is
    // exactly 30 pixels.
    spec.style.padding = 30;
    const QImage padded = renderChartImage(spec, 300, 200, 1);
    // The margin is white all round; the bars (blue) appear only inside it.
    const QColor blue(0x37, 0x8A, 0xDD);
    // The tolerance of 12 per channel accepts blues that differ slightly from the series colour.
    const auto isBlue = [&](QRgb c) { return std::abs(qRed(c) - blue.red()) < 12 && std::abs(qGreen(c) - blue.green()) < 12 &&
                                              std::abs(qBlue(c) - blue.blue()) < 12; };
    int inside = 0;
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 300; ++x) {
            const bool margin = x < 30 || x >= 270 || y < 30 || y >= 170;
            if (margin)
                ASSERT_EQ(padded.pixel(x, y), qRgb(255, 255, 255)) << x << "," << y;
            else if (isBlue(padded.pixel(x, y)))
                ++inside;
        }
    // Without this count an image with no chart in it would pass, since its margin is white as
    // well.
    EXPECT_GT(inside, 1000);
}

TEST(ChartRendererTest, HeadingTallerThanTheCardStillRenders)
{
    const ChartSpec spec = withHeadings(QStringLiteral("A title"), QStringLiteral("A subtitle"));
    // At width 300 the headings need 21 + 16.5 + 6 = 43.5 points, more than the card's 30, so no
    // height is left for the chart; the image must still have its full size.
    const QImage image = renderChartImage(spec, 300, 30, 2);
    EXPECT_EQ(image.size(), QSize(600, 60));
    const std::optional<QImage> thin = renderChartViewImage(spec, 300, 1, 2);
    ASSERT_TRUE(thin);
    EXPECT_EQ(thin->size(), QSize(600, 2));
}

TEST(ChartRendererTest, ExtremeDataStillRenders)
{
    struct Case {
        const char* name;
        std::vector<QString> categories;
        std::vector<ChartSeries> series;
    };
    std::vector<QString> many;
    std::vector<double> manyValues;
    for (int i = 0; i < 300; ++i) {
        many.push_back(QStringLiteral("Category %1").arg(i));
        manyValues.push_back(i % 7);
    }
    // Just under the largest double, about 1.797e308. One such value is finite, but adding two of
    // them overflows to infinity, which any code that totals values has to survive.
    const double huge = 1.7e308;
    const Case cases[] = {
        {"values near the top of the double range", {"A", "B"}, {{"S", {huge, huge}, "#378ADD"}, {"T", {huge, 1}, "#EF9F27"}}},
        {"not-a-number and infinities", {"A", "B", "C"}, {{"S", {std::nan(""), INFINITY, -INFINITY}, "#378ADD"}}},
        {"negative values only", {"A", "B"}, {{"S", {-5, -10}, "#378ADD"}}},
        {"no categories", {}, {{"S", {1, 2}, "#378ADD"}}},
        {"no series", {"A", "B"}, {}},
        {"equal category names", {"Same", "Same", "", ""}, {{"S", {1, 2, 3, 4}, "#378ADD"}}},
        {"three hundred categories", many, {{"S", manyValues, "#378ADD"}, {"T", manyValues, "#EF9F27"}}},
    };
    // Every kind meets every data set twice, without and with value labels. Only the image size is
    // compared, so a pass means that drawing finished, not that the picture looks right.
    for (ChartKind kind : allCases<ChartKind>())
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << rawValue(kind).toStdString() << ": " << c.name);
            // Without value labels the axis ends exactly at the largest value.
            ChartSpec bare = ChartSpec::defaultSpec();
            bare.chartType = kind;
            bare.categories = c.categories;
            bare.series = c.series;
            EXPECT_EQ(renderChartImage(bare, 240, 160, 1).size(), QSize(240, 160));
            ChartSpec spec = ChartSpec::defaultSpec();
            spec.chartType = kind;
            spec.categories = c.categories;
            spec.series = c.series;
            spec.style.showValueLabels = true;
            const QImage image = renderChartImage(spec, 240, 160, 1);
            EXPECT_EQ(image.size(), QSize(240, 160));
        }
}

TEST(ChartRendererTest, HeadingIsCentredInItsBlock)
{
    ChartSpec spec = withHeadings(QStringLiteral("Quarterly revenue"), QStringLiteral("All regions"));
    spec.style.legendPosition = ChartLegendPosition::hidden;
    // 65.88 for this width when both texts are present.
    const qreal header = chartHeaderHeight(spec, 540);
    const QImage image = renderChartImage(spec, 540, 360, 1);
    // Title (grey 0.12) and subtitle (grey 0.45) pixels lie inside the block, centred.
    const auto boxOf = [&](int fromY, int toY, int low, int high) {
        // Starts as a null rectangle, which `|=` replaces with the first matching pixel. Requiring
        // equal red, green and blue leaves out coloured pixels such as the bars.
        QRect box;
        for (int y = fromY; y < toY; ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QRgb c = image.pixel(x, y);
                if (qRed(c) == qGreen(c) && qGreen(c) == qBlue(c) && qRed(c) >= low && qRed(c) <= high)
                    box |= QRect(x, y, 1, 1);
            }
        return box;
    };
    // Grey 0.12 is about 31 of 255 and grey 0.45 about 115, hence the two ranges. Smoothed edges
    // of the title can fall into the lighter range too, which is why the subtitle search starts
    // below it.
    const QRect title = boxOf(0, image.height(), 0, 40);
    // The subtitle is the grey text below the title's last row.
    const QRect subtitle = boxOf(title.bottom() + 1, int(header), 100, 130);
    ASSERT_FALSE(title.isEmpty());
    ASSERT_FALSE(subtitle.isEmpty());
    // The title was searched for over the whole image, so equally dark pixels further down would
    // stretch the box and fail here.
    EXPECT_LT(title.bottom(), header);
    // 270 is half the width; the 3 pixels allow for uneven space beside the first and last
    // letters.
    EXPECT_NEAR(title.center().x(), 270, 3);
    EXPECT_NEAR(subtitle.center().x(), 270, 3);
    EXPECT_GT(title.height(), 12); // 21.6-point semibold
}
