/*
 * Checks the geometry and the drawing of annotation shapes: cloud borders, squiggles, callouts,
 * dash patterns, smooth curves and signature outlines. Path builders are compared by their points
 * and element counts. Drawing methods paint on a transparent image, and the tests then probe
 * pixels, where alpha tells ink from background. Coordinates have y pointing down here, as in the
 * image.
 */
#include "render/AnnotationPainter.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

using namespace davu;

namespace {

// Counts the curves in a path. Qt stores a cubic as one CurveToElement followed by two data
// elements, so counting just the first kind gives one per curve.
int cubicCount(const QPainterPath& path)
{
    int n = 0;
    for (int i = 0; i < path.elementCount(); ++i)
        n += path.elementAt(i).type == QPainterPath::CurveToElement;
    return n;
}

} // namespace

// The 40 × 20 rectangle has a perimeter of 120, so six points stand 20 apart. The first sits on
// the top left corner, and the walk ends at (10, 40), one step short of it.
TEST(AnnotationPainter, PerimeterPointsWalkClockwiseFromTheTopLeft)
{
    const auto points = AnnotationPainter::perimeterPoints(6, QRectF(10, 20, 40, 20));
    const std::vector<QPointF> expected = {{10, 20}, {30, 20}, {50, 20}, {50, 40}, {30, 40}, {10, 40}};
    ASSERT_EQ(points.size(), expected.size());
    for (size_t i = 0; i < points.size(); ++i) {
        EXPECT_NEAR(points[i].x(), expected[i].x(), 1e-9) << i;
        EXPECT_NEAR(points[i].y(), expected[i].y(), 1e-9) << i;
    }
    // A count of zero gives no points and must not end in a division by it.
    EXPECT_TRUE(AnnotationPainter::perimeterPoints(0, QRectF(0, 0, 10, 10)).empty());
}

TEST(AnnotationPainter, CloudArcCountFollowsThePerimeter)
{
    struct Case {
        QRectF rect;
        double lineWidth;
        int arcs; // 0: too small, stroked as a plain rectangle
    };
    // The cases cover an ordinary border, the lower limit of 8 arcs, a rectangle too small for
    // arcs, and a width of a billion, which would ask for a huge number of arcs and is held at
    // maximumLoopSteps.
    const Case cases[] = {
        {{0, 0, 100, 60}, 2, 14},
        {{0, 0, 24, 24}, 4, 8}, // the formula gives 7, raised to 8
        {{0, 0, 4, 4}, 2, 0},
        {{0, 0, 1e9, 20}, 1, AnnotationPainter::maximumLoopSteps},
    };
    for (const Case& c : cases) {
        const auto path = AnnotationPainter::cloudPath(c.rect, c.lineWidth);
        if (c.arcs == 0) {
            EXPECT_FALSE(path) << c.rect.width();
            continue;
        }
        // Stops the test here, because the path is dereferenced below.
        ASSERT_TRUE(path) << c.rect.width();
        EXPECT_EQ(cubicCount(*path), c.arcs) << c.rect.width();
        // The border closes on its first point without a gap.
        EXPECT_EQ(QPointF(path->elementAt(path->elementCount() - 1)), QPointF(path->elementAt(0)));
    }

    // Drawn too small for arcs: only the outline, even when a fill is asked for.
    AnnotationPainter drawer(QTransform(), 1, 0);
    QImage image(60, 60, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setPen(QPen(Qt::black, 1));
    painter.setBrush(Qt::red);
    // The 4 × 4 size with line width 2 is the "too small" case above. The half-pixel offset makes
    // the 1-pixel pen cover column 20 exactly, so (20, 22) is on the outline, while (22, 22) is
    // inside and would be red if the fill were drawn.
    drawer.drawCloudShape(painter, true, QRectF(20.5, 20.5, 4, 4), 2);
    painter.end();
    EXPECT_EQ(image.pixelColor(22, 22).alpha(), 0);
    EXPECT_GT(image.pixelColor(20, 22).alpha(), 0);
}

TEST(AnnotationPainter, SquiggleEndsExactlyAtTheQuadsRightEdge)
{
    struct Case {
        double height;
        double scale;
        double amplitude;
    };
    // The amplitudes fit the larger of 1.5 × scale and 0.06 × height: 12 high gives 1.5, 40 high
    // gives 2.4, and 12 high at scale 2 gives 3.
    const Case cases[] = {{12, 1, 1.5}, {40, 1, 2.4}, {12, 2, 3}};
    for (const Case& c : cases) {
        AnnotationPainter drawer(QTransform(), c.scale, 0);
        QImage image(300, 100, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setPen(QPen(Qt::black, 1, Qt::SolidLine, Qt::FlatCap));
        // The right edge falls at 110.5, inside pixel column 110, which is where the ink has to
        // end.
        const QRectF quad(10, 10, 100.5, c.height);
        drawer.strokeSquiggle(painter, quad);
        painter.end();
        // Finds the box around the ink. The start values lie outside the image, so a blank drawing
        // leaves right at -1 and fails the first check; the alpha limit of 40 leaves out faint
        // edge pixels.
        int top = image.height(), bottom = -1, right = -1;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (image.pixelColor(x, y).alpha() > 40)
                    top = std::min(top, y), bottom = std::max(bottom, y), right = std::max(right, x);
        EXPECT_NEAR(right, 110, 2) << c.height;
        // The zigzag spans 2a up from the quad's bottom (plus the pen).
        EXPECT_NEAR(bottom - top + 1, 2 * c.amplitude + std::max(0.05 * c.height, c.scale), 2) << c.height;
        EXPECT_LE(bottom, int(10 + c.height) + 1) << c.height;
    }
}

TEST(AnnotationPainter, CalloutBodyAndTailFollowTheRectangle)
{
    AnnotationPainter drawer(QTransform(), 1, 0);
    QImage image(200, 200, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    // Without a pen the ink is the filled shape alone, so the probes near its edges are not
    // blurred by a stroke.
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::black);
    // In image coordinates the body spans y 50 to 110, and the tail runs from x 65 to 85 at y 110
    // down to its tip at (70, 130). The probes at (75, 115) and (70, 128) lie on the tail; (100,
    // 120) and (90, 125) lie below the body and to the right of the tail.
    drawer.drawCalloutShape(painter, true, QRectF(50, 50, 100, 80));
    painter.end();
    // Body 100 × 60; the tail's tip at (20, 80) from the origin, its base
    // from x 15 to 35 on the body's bottom.
    EXPECT_GT(image.pixelColor(100, 100).alpha(), 200);
    EXPECT_EQ(image.pixelColor(100, 120).alpha(), 0);
    EXPECT_GT(image.pixelColor(75, 115).alpha(), 200);
    EXPECT_GT(image.pixelColor(70, 128).alpha(), 0);
    EXPECT_EQ(image.pixelColor(90, 125).alpha(), 0);
}

// The lengths are multiplied by the scale: at 2, a dash-dot of 8, 4, 2, 4 becomes 16, 8, 4, 8. A
// solid border has an empty pattern.
TEST(AnnotationPainter, DashPatternsScaleWithTheZoom)
{
    AnnotationPainter atTwo(QTransform(), 2, 0);
    EXPECT_TRUE(atTwo.dashPattern(BorderStyle::solid).isEmpty());
    EXPECT_EQ(atTwo.dashPattern(BorderStyle::dashDot), (QVector<qreal>{16, 8, 4, 8}));
    EXPECT_EQ(atTwo.dashPattern(BorderStyle::dotted), (QVector<qreal>{4, 6}));
}

TEST(AnnotationPainter, SmoothPathPassesThroughEveryPoint)
{
    QPainterPath none;
    addSmoothPath(none, {QPointF(1, 1)});
    EXPECT_TRUE(none.isEmpty());
    QPainterPath two;
    addSmoothPath(two, {QPointF(0, 0), QPointF(10, 0)});
    // Two points give a move and a straight line, with no curve between them.
    EXPECT_EQ(two.elementCount(), 2);
    QPainterPath many;
    const std::vector<QPointF> points = {{0, 0}, {10, 5}, {20, 0}, {30, 5}};
    addSmoothPath(many, points);
    // Four points have three gaps, and one cubic spans each. Element 0 is the starting move, so
    // element 1 below holds the first control point.
    EXPECT_EQ(cubicCount(many), 3);
    EXPECT_EQ(many.currentPosition(), points.back());
    // First control point: p0 + (p1 − p0) / 6 with the missing neighbour
    // replaced by the end point.
    EXPECT_EQ(QPointF(many.elementAt(1)), QPointF(10.0 / 6, 5.0 / 6));
}

// Text made of spaces has no shape to draw, so the caller gets no path instead of an empty one.
// Real text is shifted until its bounding box starts at the origin, whatever the font's own
// bearings are.
TEST(AnnotationPainter, BlankSignatureTextHasNoOutline)
{
    EXPECT_FALSE(signatureGlyphPath(QStringLiteral("   "), std::nullopt));
    const auto glyphs = signatureGlyphPath(QStringLiteral("Ann"), std::nullopt);
    ASSERT_TRUE(glyphs);
    EXPECT_NEAR(glyphs->boundingRect().left(), 0, 1e-6);
    EXPECT_NEAR(glyphs->boundingRect().top(), 0, 1e-6);
}
