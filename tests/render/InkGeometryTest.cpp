/*
 * Checks the path from pen input to drawn ink: speed gives a width, smoothing adds points and
 * widths between the inputs, and the outline turns both into a filled shape. It also covers the
 * note icons, the mapping from page to image coordinates, and the default size of a new page. The
 * last one reads shared settings, so that test sets up its own environment first.
 */
#include "render/InkGeometry.h"

#include "platform/core/Settings.h"
#include "support/TempEnvironment.h"
#include "render/UIGraphicsImageRenderer.h"

#include <QPainter>
#include <gtest/gtest.h>

using namespace davu;

TEST(InkGeometry, StrokeWidthForSpeed)
{
    struct Case {
        double speed, base, width;
    };
    const Case cases[] = {{0, 2, 6}, {1100, 2, 3.5}, {5000, 2, 1}, {0, 0.2, 1.5}, {9999, 0.2, 0.8}, {-5, 2, 6}};
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(strokeWidthForSpeed(c.speed, c.base), c.width) << c.speed << " " << c.base;
}

TEST(InkGeometry, SmoothStrokeSubdividesAndPassesThroughInputs)
{
    const std::vector<QPointF> two{{0, 0}, {30, 0}};
    // Two points leave nothing to curve, so they come back unchanged.
    EXPECT_EQ(smoothStroke(two, {1, 2}).first, two);

    const std::vector<QPointF> close{{0, 0}, {1, 0}, {2, 0}};
    EXPECT_EQ(smoothStroke(close, {1, 1, 1}).first.size(), 3u);

    // 9 points apart: three steps per segment; widths interpolate.
    const std::vector<QPointF> spaced{{0, 0}, {9, 0}, {18, 0}};
    const auto [points, widths] = smoothStroke(spaced, {1, 4, 1});
    // Two segments of three steps plus the starting point make 7, with the inputs at 0, 3 and 6.
    // Index 1 is a third of the way from width 1 to 4, hence 2, and index 4 a third of the way
    // from 4 back to 1, hence 3.
    ASSERT_EQ(points.size(), 7u);
    EXPECT_EQ(points[0], spaced[0]);
    EXPECT_EQ(points[3], spaced[1]);
    EXPECT_EQ(points[6], spaced[2]);
    EXPECT_DOUBLE_EQ(widths[1], 2);
    EXPECT_DOUBLE_EQ(widths[4], 3);

    // Long segments cap at 12 steps.
    const auto [longPoints, longWidths] = smoothStroke({{0, 0}, {100, 0}, {200, 0}}, {1, 1, 1});
    // 2 × 12 + 1 = 25; at the rate used for the 9-point segments, a length of 100 would take over
    // 30 steps.
    EXPECT_EQ(longPoints.size(), 25u);
}

TEST(InkGeometry, VariableWidthOutline)
{
    // Points and widths go in pairs; when their counts differ there is no outline.
    EXPECT_TRUE(variableWidthStrokePath({{1, 1}, {5, 5}}, {}).isEmpty());

    const QPainterPath dot = variableWidthStrokePath({{10, 10}}, {0.4});
    EXPECT_NEAR(dot.boundingRect().width(), 1.0, 1e-6); // radius floor 0.5

    // A horizontal stroke of width 4: the outline is 4 tall and round-capped.
    const QPainterPath line = variableWidthStrokePath({{0, 0}, {9, 0}, {18, 0}}, {4, 4, 4});
    const QRectF box = line.boundingRect();
    EXPECT_NEAR(box.top(), -2, 1e-6);
    EXPECT_NEAR(box.bottom(), 2, 1e-6);
    EXPECT_NEAR(box.left(), -2, 1e-6);
    EXPECT_NEAR(box.right(), 20, 1e-6);
    // A stroke that crosses itself overlaps its own outline. The winding rule keeps those areas
    // filled, where odd-even filling would leave holes.
    EXPECT_EQ(line.fillRule(), Qt::WindingFill);
    EXPECT_TRUE(line.contains(QPointF(9, 1.5)));
    EXPECT_FALSE(line.contains(QPointF(9, 2.5)));

    // Repeated points and zero widths: finite outline with the 0.4 half-width floor.
    const QPainterPath thin = variableWidthStrokePath({{0, 0}, {0, 0}, {10, 0}}, {0, 0, 0});
    // The first two points coincide, so that step has no direction, and dividing by its length
    // would make the outline invalid. The height is twice the 0.4 floor.
    EXPECT_NEAR(thin.boundingRect().height(), 0.8, 1e-6);
}

TEST(InkGeometry, RoundedRectAndIcons)
{
    const QPainterPath r = roundedRectPath(QRectF(0, 0, 100, 100), 24);
    EXPECT_EQ(r.boundingRect(), QRectF(0, 0, 100, 100));
    // The corner circle is centred at (24, 24) with radius 24: (1, 1) is about 32.5 away and
    // outside, (10, 10) about 19.8 away and inside.
    EXPECT_FALSE(r.contains(QPointF(1, 1)));
    EXPECT_TRUE(r.contains(QPointF(10, 10)));

    // Drawn in the 100 × 100 box at 1 pixel per unit (y down here, so bars mirror).
    const QImage audio = UIGraphicsImageRenderer({100, 100}, 1).image([](QPainter& p) {
        drawAudioNoteIcon(p, QColor(255, 0, 0));
    });
    EXPECT_EQ(audio.pixelColor(40, 50), QColor(Qt::white)); // a bar
    EXPECT_EQ(audio.pixelColor(31, 50), QColor(255, 0, 0)); // between bars
    EXPECT_EQ(audio.pixelColor(1, 1).alpha(), 0);          // rounded corner

    const QImage file = UIGraphicsImageRenderer({100, 100}, 1).image([](QPainter& p) {
        drawFileAttachmentIcon(p, QColor(0, 0, 255));
    });
    EXPECT_EQ(file.pixelColor(30, 20), QColor(Qt::white));   // the page
    EXPECT_EQ(file.pixelColor(50, 38), QColor(0, 0, 255));    // a text line
    EXPECT_EQ(file.pixelColor(72, 82), QColor(0, 0, 255));    // cut corner
}

// The 100 × 200 region is drawn at scale 2. At 0 its upper left page corner (10, 220) maps to the
// image origin; at 90 it is (10, 20), and the image is 400 wide and 200 high. Angles are wrapped
// and cut down to a quarter turn, not rounded: -90 acts as 270, 45 as 0 and 359 as 270.
TEST(InkGeometry, PageToImageTransform)
{
    const QRectF region(10, 20, 100, 200);
    struct Case {
        int rotation;
        QPointF page, image;
    };
    const Case cases[] = {
        {0, {10, 220}, {0, 0}},     {0, {110, 20}, {200, 400}},  {90, {10, 20}, {0, 0}},
        {90, {110, 220}, {400, 200}}, {180, {110, 20}, {0, 0}},  {270, {110, 220}, {0, 0}},
        {-90, {110, 220}, {0, 0}},  {45, {10, 220}, {0, 0}},     {359, {110, 220}, {0, 0}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(pageToImageTransform(c.rotation, region, 2).map(c.page), c.image) << c.rotation;
}

TEST(InkGeometry, DefaultNewPageSize)
{
    test::TempEnvironment env;
    // This needs the setting to be still unset. The later checks show that it is read again at
    // each call, and that a name which doesn't match exactly, such as "letter", falls back to the
    // same default size.
    EXPECT_EQ(defaultNewPageSize(), QSizeF(595, 842));
    Settings::shared().setString(QStringLiteral("PDFDefaultPageSize"), QStringLiteral("letter"));
    EXPECT_EQ(defaultNewPageSize(), QSizeF(595, 842));
    Settings::shared().setString(QStringLiteral("PDFDefaultPageSize"), QStringLiteral("Letter"));
    EXPECT_EQ(defaultNewPageSize(), QSizeF(612, 792));
}
