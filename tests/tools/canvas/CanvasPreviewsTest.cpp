/*
 * Sets the canvas's preview fields directly, as a tool would in the middle of a gesture, and
 * renders the unfinished drawing. Preview points are in page space, whereas the marquee rectangle
 * is in canvas coordinates. The tests check that incomplete previews stay invisible, that widths
 * and colours fall back as intended, and that closing hints appear at the right moment. The last
 * one adds a real selection to check the stacking order.
 */
#include "tools/support/CanvasFixture.h"

#include <gtest/gtest.h>

using namespace davu;
using namespace davu::test;

namespace {

const QColor systemGreen(52, 199, 89);

} // namespace

TEST(CanvasPreviews, ShapePreviewIsTheSameWhicheverWayItIsDragged)
{
    for (ShapeType type : {ShapeType::rectangle, ShapeType::circle, ShapeType::cloud, ShapeType::callout}) {
        CanvasFixture f;
        f.canvas.shapePreviewType = type;
        f.canvas.shapePreviewPage = 0;
        f.canvas.shapePreviewStart = QPointF(100, 700);
        f.canvas.shapePreviewEnd = QPointF(300, 500);
        const QImage forward = f.render();
        // Exchanging the corners reverses the drag from down and right to up and left; the two
        // renders must match pixel for pixel. In canvas terms the shape spans (100, 92) to (300,
        // 292).
        std::swap(f.canvas.shapePreviewStart, f.canvas.shapePreviewEnd);
        EXPECT_EQ(f.render(), forward) << int(type);
        EXPECT_GT(paintedIn(forward, QRect(90, 80, 220, 240)), 0) << int(type);
        EXPECT_EQ(paintedIn(forward, QRect(0, 0, 612, 70)), 0) << int(type);
    }
}

TEST(CanvasPreviews, NothingShowsUntilEveryFieldOfAPreviewIsSet)
{
    // Four incomplete previews share one canvas, so a single blank render settles them together: a
    // stroke of one point, a shape without a page, markup with no quads and dots without a page.
    CanvasFixture f;
    f.canvas.currentStrokePoints = {QPointF(100, 100)};
    f.canvas.currentStrokePage = 0;
    f.canvas.shapePreviewStart = QPointF(100, 100);
    f.canvas.shapePreviewEnd = QPointF(200, 200);
    f.canvas.shapePreviewType = ShapeType::rectangle; // no page
    f.canvas.textMarkupPreviewQuads = std::vector<QRectF>{};
    f.canvas.textMarkupPreviewType = TextMarkupType::highlight;
    f.canvas.textMarkupPreviewPage = 0;
    f.canvas.measurePreviewDots = {QPointF(50, 50)}; // no page
    EXPECT_TRUE(paintedBox(f.render()).isEmpty());
}

TEST(CanvasPreviews, StrokeWidthsMustMatchThePointsToBeUsed)
{
    CanvasFixture f;
    f.canvas.currentStrokePage = 0;
    f.canvas.currentStrokePoints = {QPointF(100, 692), QPointF(300, 692)};
    f.canvas.currentStrokeWidth = 2;
    f.canvas.currentStrokeColor = Qt::red;
    // Unlike stored ink, which is not drawn when its widths do not match, the running stroke falls
    // back to its uniform width.
    f.canvas.currentStrokeWidths = std::vector<double>{20}; // one width for two points: ignored
    const QImage uniform = f.render();
    EXPECT_TRUE(isClear(uniform, {200, 106})) << "drawn 2 wide";
    f.canvas.currentStrokeWidths = std::vector<double>{20, 20};
    // The stroke runs along canvas y 100. At width 20 it reaches 110 and covers the probe at 106;
    // at width 2 it ends at 101.
    EXPECT_TRUE(hasColour(f.render(), {200, 106}, QColor(255, 0, 0)));
}

TEST(CanvasPreviews, UnderlineAndStrikeThroughFollowTheQuadHeight)
{
    struct Case {
        TextMarkupType type;
        double height;
        double lineY; // canvas y of the line's centre for a quad from y 100
        double width;
    };
    // The line is 7% of the quad's height but at least 1: height 40 gives 2.8, while height 10
    // would give 0.7 and is raised to 1. An underline's centre is one line width above the bottom,
    // a strike-through's is half way up.
    const Case cases[] = {
        {TextMarkupType::underline, 10, 110 - 1.0, 1},
        {TextMarkupType::underline, 40, 140 - 2.8, 2.8},
        {TextMarkupType::strikethrough, 40, 120, 2.8},
    };
    for (const Case& c : cases) {
        CanvasFixture f;
        f.canvas.textMarkupPreviewQuads = std::vector<QRectF>{QRectF(100, 792 - 100 - c.height, 200, c.height)};
        f.canvas.textMarkupPreviewType = c.type;
        f.canvas.textMarkupPreviewPage = 0;
        // Full opacity is needed for the measurement below, which reads alpha as the share of a
        // pixel that is covered.
        f.canvas.textMarkupPreviewOpacity = 1;
        f.canvas.textMarkupPreviewColor = Qt::blue;
        const QImage image = f.render();
        // Adding up the alpha down one column gives the line's thickness, even for fractions of a
        // pixel. The alpha-weighted mean of the pixel centres, hence the 0.5, gives the middle of
        // the line.
        double coverage = 0, weighted = 0;
        for (int y = 0; y < image.height(); ++y) {
            const double a = image.pixelColor(200, y).alphaF();
            coverage += a;
            weighted += a * (y + 0.5);
        }
        EXPECT_NEAR(coverage, c.width, 0.1) << int(c.type) << " " << c.height;
        EXPECT_NEAR(weighted / coverage, c.lineY, 0.1) << int(c.type) << " " << c.height;
    }
}

TEST(CanvasPreviews, PolygonClosingHintNeedsThreePlacedVertices)
{
    struct Case {
        const char* name;
        bool closed;
        int placed;
        bool candidate;
        bool green;
    };
    // A polygon needs three vertices to close. The candidate under the pointer is not counted, so
    // two placed and a candidate show no hint.
    const Case cases[] = {
        {"two placed and a candidate", true, 2, true, false},
        {"three placed", true, 3, false, true},
        {"three placed and a candidate", true, 3, true, true},
        {"an open polyline never", false, 3, true, false},
    };
    const std::vector<QPointF> vertices = {QPointF(100, 692), QPointF(300, 692), QPointF(200, 492)};
    for (const Case& c : cases) {
        CanvasFixture f;
        f.canvas.polyPreviewPage = 0;
        f.canvas.polyPreviewClosed = c.closed;
        f.canvas.polyPreviewColor = Qt::blue;
        f.canvas.polyPreviewVertices = std::vector<QPointF>(vertices.begin(), vertices.begin() + c.placed);
        if (c.candidate)
            f.canvas.polyPreviewCandidate = QPointF(100, 500);
        const QImage image = f.render();
        // 7 points from the first vertex lies inside the big green dot only.
        EXPECT_EQ(near(pixel(image, {107, 100}), systemGreen, 20), c.green) << c.name;
        EXPECT_TRUE(hasColour(image, {100, 100}, c.green ? systemGreen : QColor(Qt::blue), 20)) << c.name;
    }
}

TEST(CanvasPreviews, MeasurementDotsTakeTheFirstColourThatParses)
{
    struct Case {
        const char* name;
        std::optional<QString> previewColour;
        QString defaultColour;
        bool closable;
        QColor expected;
    };
    // The order is the draft's colour, then the tool's default, then a fixed red; text that does
    // not parse is passed over like a missing colour. A closable draft turns its first dot green
    // whatever the others say.
    const Case cases[] = {
        {"the draft's own colour", QString("#0000FF"), "#00FF00", false, QColor(0, 0, 255)},
        {"the tool default", std::nullopt, "#00FF00", false, QColor(0, 255, 0)},
        {"red when nothing parses", QString("nope"), "nope", false, QColor(255, 59, 48)},
        {"green first dot when closable", QString("#0000FF"), "#00FF00", true, systemGreen},
    };
    for (const Case& c : cases) {
        CanvasFixture f;
        f.toolState->setCurrentTool(EditorTool(EditorTool::Kind::measureArea));
        f.toolState->setDefaultColor(c.defaultColour);
        // With no colour given there is no draft measurement at all, only the dots, and the tool's
        // default has to apply.
        if (c.previewColour) {
            MeasureAnnotation m;
            m.kind = MeasureKind::area;
            m.color = *c.previewColour;
            m.vertices = {QPointF(100, 692)}; // one vertex: no measurement, only the dot
            f.canvas.measurePreview = m;
        }
        f.canvas.measurePreviewPage = 0;
        f.canvas.measurePreviewDots = {QPointF(100, 692)};
        f.canvas.measurePreviewClosable = c.closable;
        EXPECT_TRUE(hasColour(f.render(), {100, 100}, c.expected, 20)) << c.name;
    }
}

TEST(CanvasPreviews, MarqueeIsDrawnOverTheSelectionOverlays)
{
    CanvasFixture f;
    ImageAnnotation image;
    image.id = QUuid::createUuid();
    image.bounds = QRectF(100, 592, 100, 100);
    f.store->addAnnotation(image);
    f.store->select(image.id);
    const QImage selected = f.render();
    // The image's corner is at canvas (100, 100), so this pixel is 4 outside it both ways and can
    // belong only to the handle.
    const QColor handle = pixel(selected, {96, 96}); // the nw handle's white fill
    EXPECT_GT(handle.alpha(), 200);
    // The marquee covers 80 to 120 both ways and so includes the probed pixel. Drawn beneath the
    // handle, it would leave that pixel's white unchanged.
    f.canvas.marqueeRect = QRectF(80, 80, 40, 40);
    const QImage covered = f.render();
    EXPECT_NE(pixel(covered, {96, 96}), handle) << "the marquee's tint lies over the handle";
}
