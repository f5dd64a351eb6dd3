/*
 * Checks what the canvas draws, and where, mostly by rendering a few stored annotations and
 * looking at single pixels or painted areas. Stored geometry is in page points with y running up,
 * while canvas y runs down, so at zoom 1 on a 792-point page canvas y is 792 minus page y. A test
 * fills the store, sets any gesture, hidden or showing state, and renders after that, since the
 * image shows the state at that moment.
 */
#include "tools/support/CanvasFixture.h"

#include "render/CanvasExportDrawer.h"

#include <gtest/gtest.h>

using namespace davu;
using namespace davu::test;

namespace {

// A redaction serves as a plain filled rectangle, whose solid colour can be tested at a single
// pixel.
RedactAnnotation box(const QRectF& pageBounds, const QString& colour, qint64 page = 0)
{
    RedactAnnotation r;
    r.id = QUuid::createUuid();
    r.bounds = pageBounds;
    r.color = colour;
    r.pageIndex = page;
    return r;
}

} // namespace

TEST(CanvasDrawLoop, PageMappingRoundTripsOnTurnedPagesAndOffsetBoxes)
{
    // The page box starts off the origin, so code that takes the page corner for (0, 0) fails
    // here.
    const QPointF boxOrigin(-30, 45);
    for (int rotation : {0, 90, 180, 270, -90, 450}) {
        CanvasFixture f({letterPage(rotation, boxOrigin)}, 1.5);
        const QTransform t = f.canvas.pageToCanvasTransform(0);
        // The second and third points are opposite corners of the box, (-30 + 612, 45 + 792) =
        // (582, 837); the last lies off the page, where the mapping has to hold as well.
        for (const QPointF p : {QPointF(0, 0), QPointF(-30, 45), QPointF(582, 837), QPointF(100.25, -400)}) {
            const QPointF there = f.canvas.convertPointFromPage(0, p);
            const QPointF back = f.pages->convertPointToPage(0, there);
            EXPECT_NEAR(back.x(), p.x(), 1e-9) << rotation;
            EXPECT_NEAR(back.y(), p.y(), 1e-9) << rotation;
        }
        // The shown page fills the canvas rectangle from the origin.
        const QRectF shown = f.canvas.convertRectFromPage(0, QRectF(boxOrigin, QSizeF(612, 792)));
        EXPECT_NEAR(shown.left(), 0, 1e-9) << rotation;
        EXPECT_NEAR(shown.top(), 0, 1e-9) << rotation;
        // A quarter turn swaps the sides: the width is 792 * 1.5 = 1188 when turned and 612 * 1.5
        // = 918 otherwise.
        const bool turned = PageGeometry::normalisedRotation(rotation) % 180 != 0;
        EXPECT_NEAR(shown.width(), (turned ? 792 : 612) * 1.5, 1e-9) << rotation;
        // The export path reads the same quarter turn back off the transform.
        EXPECT_EQ(pageRotationOfTransform(t), PageGeometry::normalisedRotation(rotation));
    }
}

TEST(CanvasDrawLoop, ATurnedAnnotationIsRedrawnWhereverItShows)
{
    // A long bar turned a quarter: it shows as a tall bar; a dirty rectangle
    // that holds only its turned part must still draw it.
    CanvasFixture f;
    // Page y 387 to 397, with its middle at canvas (250, 400). Turned, it covers x 245 to 255 and
    // y 250 to 550, so the dirty rectangle meets the turned bar but misses the stored bounds.
    auto bar = box(QRectF(100, 792 - 405, 300, 10), "#FF0000");
    bar.rotation = 90;
    f.store->addAnnotation(bar);
    const QRectF dirty(240, 260, 20, 20); // above the unturned bar (canvas y 395…405)
    const QImage image = f.render(dirty);
    EXPECT_TRUE(hasColour(image, {250, 270}, QColor(255, 0, 0)));
    EXPECT_TRUE(isClear(image, {380, 400})) << "outside the dirty rectangle nothing is drawn";
}

// One made in the editor shows where it overhangs its page (also while it
// is dragged there); one the file holds stops at its page's crop box, as
// readers draw it.
TEST(CanvasDrawLoop, AnAnnotationHangingOffItsPageStillShowsUnlessTheFileHoldsIt)
{
    CanvasFixture f({letterPage(), letterPage()}, 1, QSize(612, 1700));
    // Page 0 ends at canvas y 792; both reach 40 points below it.
    const auto made = box(QRectF(100, -40, 100, 60), "#FF0000");
    // Both boxes run from canvas y 772 to 832. Row 800 is past the page's end and row 780 still on
    // it, so the clipped one has to be missing at the first and present at the second.
    const auto read = box(QRectF(300, -40, 100, 60), "#0000FF");
    f.store->addAnnotation(made);
    f.store->addAnnotation(read);
    const auto showing = std::make_shared<AnnotationShowing>();
    showing->clippedToPage.insert(read.id);
    f.canvas.setShowing(showing);
    for (const bool dragging : {false, true}) {
        SCOPED_TRACE(dragging ? "while a gesture runs" : "at rest");
        f.toolState->setInteracting(dragging);
        const QImage image = f.render(QRectF(0, 795, 612, 20));
        EXPECT_TRUE(hasColour(image, {150, 800}, QColor(255, 0, 0)));
        EXPECT_TRUE(isClear(image, {350, 800}));
        EXPECT_TRUE(hasColour(f.render(), {350, 780}, QColor(0, 0, 255))) << "on its page it shows";
    }
}

TEST(CanvasDrawLoop, PagesOutsideTheDocumentAndHiddenAnnotationsAreNotDrawn)
{
    CanvasFixture f;
    // The fixture's document has no page 1 or -1, so both boxes must be passed over.
    f.store->addAnnotation(box(QRectF(0, 692, 100, 100), "#FF0000", 1));
    f.store->addAnnotation(box(QRectF(0, 692, 100, 100), "#FF0000", -1));
    const auto hidden = box(QRectF(200, 692, 100, 100), "#00FF00");
    f.store->addAnnotation(hidden);
    f.store->select(hidden.id);
    f.canvas.hiddenAnnotationIDs.insert(hidden.id);
    const QImage image = f.render();
    EXPECT_TRUE(paintedBox(image).isEmpty()) << "neither the hidden annotation nor its selection frame";
    f.canvas.hiddenAnnotationIDs.clear();
    EXPECT_TRUE(hasColour(f.render(), {250, 50}, QColor(0, 255, 0)));
    // One readers hide by its flags is not drawn either; chosen in the
    // list, its frame shows where it lies.
    const auto showing = std::make_shared<AnnotationShowing>();
    // The two ways of hiding differ: an id in hiddenAnnotationIDs loses drawing and frame, one in
    // this set only the drawing. The annotation is still selected here, so its frame remains.
    showing->hidden.insert(hidden.id);
    f.canvas.setShowing(showing);
    const QImage flagged = f.render();
    EXPECT_TRUE(isClear(flagged, {250, 50}));
    EXPECT_FALSE(paintedBox(flagged).isEmpty());
}

TEST(CanvasDrawLoop, LaterAnnotationsCoverEarlierOnes)
{
    CanvasFixture f;
    f.store->addAnnotation(box(QRectF(0, 692, 100, 100), "#FF0000"));
    f.store->addAnnotation(box(QRectF(50, 692, 100, 100), "#0000FF"));
    const QImage image = f.render();
    // x 75 lies where the boxes overlap, from 50 to 100; x 25 is in the first alone.
    EXPECT_TRUE(hasColour(image, {75, 50}, QColor(0, 0, 255)));
    EXPECT_TRUE(hasColour(image, {25, 50}, QColor(255, 0, 0)));
}

TEST(CanvasDrawLoop, WidthsFollowTheZoomOnScreenAndTheExportScaleOffScreen)
{
    InkAnnotation ink;
    ink.id = QUuid::createUuid();
    ink.color = QStringLiteral("#000000");
    ink.lineWidth = 2;
    ink.strokes = {{QPointF(100, 692), QPointF(300, 692)}};
    ink.bounds = InkAnnotation::strokeBounds(ink.strokes, 2);
    // Coverage summed down one column, in pixels.
    auto thickness = [](const QImage& image, int x) {
        // Partly covered edge pixels count by their alpha, so a line of 3 pixels lying across four
        // rows as 0.5 + 1 + 1 + 0.5 still sums to 3.
        double n = 0;
        for (int y = 0; y < image.height(); ++y)
            n += image.pixelColor(x, y).alphaF();
        return n;
    };
    CanvasFixture f({letterPage()}, 1.5, QSize(918, 1188));
    f.store->addAnnotation(ink);
    // 2 points at zoom 1.5 make 3 pixels; column 300 is page x 200, the middle of the stroke.
    EXPECT_NEAR(thickness(f.render(), 300), 3, 0.15);

    // The export drawer draws the same routine at its own scale.
    const auto rendered = AnnotationImageExporter::render({ink}, QRectF(0, 0, 612, 792), 0, 0, 4,
                                                          canvasExportDrawer({}));
    ASSERT_TRUE(rendered);
    // 2 points at scale 4 make 8 pixels, whatever the zoom of the canvas above.
    EXPECT_NEAR(thickness(rendered->image, rendered->image.width() / 2), 8, 0.15);
}

TEST(CanvasDrawLoop, HugeStoredGeometryIsDrawnOnlyWhereItShows)
{
    // A crafted shape a billion points wide with dot hatching, a cloud border
    // and a squiggle as long: drawing must stay bounded by what can be seen.
    CanvasFixture f;
    // Walking the stored size would not end in useful time: at, say, 10 points between dots, one
    // row of 2e9 points already takes 200 million steps, while the page shows 612 points of it.
    ShapeAnnotation dots;
    dots.id = QUuid::createUuid();
    dots.color = QStringLiteral("#0000FF");
    dots.fillColor = QStringLiteral("#FF0000");
    dots.hatchPattern = HatchPattern::dots;
    dots.startPoint = QPointF(-1e9, -1e9);
    dots.endPoint = QPointF(1e9, 1e9);
    dots.bounds = QRectF(-1e9, -1e9, 2e9, 2e9);
    f.store->addAnnotation(dots);
    auto crosshatch = dots;
    crosshatch.id = QUuid::createUuid();
    crosshatch.hatchPattern = HatchPattern::crosshatch;
    f.store->addAnnotation(crosshatch);
    auto cloud = dots;
    cloud.id = QUuid::createUuid();
    cloud.shapeType = ShapeType::cloud;
    // This one lies a billion points below the page, so none of its border can be seen and
    // following it along its length would be work for nothing.
    cloud.endPoint = QPointF(1e9, -1e9 + 50);
    cloud.bounds = QRectF(-1e9, -1e9, 2e9, 50);
    f.store->addAnnotation(cloud);
    TextMarkupAnnotation squiggle;
    squiggle.id = QUuid::createUuid();
    squiggle.color = QStringLiteral("#00FF00");
    squiggle.markupType = TextMarkupType::squiggly;
    squiggle.quads = {QRectF(-1e9, 400, 2e9, 12)};
    squiggle.bounds = squiggle.quads[0];
    f.store->addAnnotation(squiggle);
    RedactAnnotation broken;
    broken.id = QUuid::createUuid();
    broken.bounds = QRectF(0, 0, std::numeric_limits<double>::infinity(), 10);
    f.store->addAnnotation(broken);

    const QImage image = f.render();
    EXPECT_GT(paintedIn(image, QRect(0, 0, 612, 792)), 1000) << "the visible part is drawn";
    EXPECT_GT(paintedIn(image, QRect(0, 378, 612, 14)), 0) << "the squiggle shows across the page";
}

TEST(CanvasDrawLoop, AttachingAgainReplacesTheObservation)
{
    CanvasFixture f;
    EXPECT_EQ(f.pages->liveObservers(), 1);
    f.canvas.attach(f.pages);
    // The fixture has attached once already, so this is the second call; the count of live
    // observers stays at 1 only if the earlier one is let go.
    EXPECT_EQ(f.pages->observeCalls, 2);
    EXPECT_EQ(f.pages->liveObservers(), 1);
    f.canvas.attach(nullptr);
    EXPECT_EQ(f.pages->liveObservers(), 0);
    EXPECT_TRUE(paintedBox(f.render()).isEmpty()) << "no page view: nothing is drawn";
}

TEST(CanvasDrawLoop, HatchReplacesTheSolidFill)
{
    CanvasFixture f;
    ShapeAnnotation shape;
    shape.id = QUuid::createUuid();
    shape.color = QStringLiteral("#0000FF");
    shape.fillColor = QStringLiteral("#FF0000");
    shape.hatchPattern = HatchPattern::horizontal;
    shape.startPoint = QPointF(100, 692);
    shape.endPoint = QPointF(300, 492);
    shape.bounds = QRectF(100, 492, 200, 200);
    f.store->addAnnotation(shape);
    const QImage image = f.render();
    int red = 0, clear = 0;
    // The shape covers canvas y 100 to 300. Starting and stopping ten rows inside keeps the blue
    // outline out of the 180 rows counted.
    for (int y = 110; y < 290; ++y) {
        const QColor c = image.pixelColor(200, y);
        red += c.red() > 200 && c.blue() < 60 && c.alpha() > 0;
        clear += c.alpha() == 0;
    }
    EXPECT_GT(red, 10) << "hatch lines in the fill colour";
    EXPECT_GT(clear, 100) << "no solid fill under the hatch";
}

TEST(CanvasDrawLoop, VertexEditDotsOnlyForUnlockedLinesAndPolygons)
{
    struct Case {
        const char* name;
        ShapeType type;
        bool locked;
        bool dots;
    };
    const Case cases[] = {
        {"a new line shows its ends", ShapeType::line, false, true},
        {"locked while active: none", ShapeType::line, true, false},
        {"a rectangle has no editable vertices", ShapeType::rectangle, false, false},
    };
    for (const Case& c : cases) {
        CanvasFixture f;
        ShapeAnnotation shape;
        shape.id = QUuid::createUuid();
        shape.shapeType = c.type;
        shape.color = QStringLiteral("not a colour"); // dots fall back to system blue
        shape.startPoint = QPointF(100, 692);
        shape.endPoint = QPointF(300, 492);
        shape.bounds = QRectF(100, 492, 200, 200);
        shape.isLocked = c.locked;
        f.store->addAnnotation(shape);
        // Set in the locked and rectangle cases too, so what keeps the dots away there is the lock
        // or the type.
        f.canvas.vertexEditActiveID = shape.id;
        const QImage image = f.render();
        // The start point (100, 692) is canvas (100, 100), the middle of a white dot; its blue
        // ring is met 6.5 pixels to the right.
        EXPECT_EQ(hasColour(image, {100, 100}, Qt::white, 10), c.dots) << c.name;
        if (c.dots) {
            EXPECT_TRUE(hasColour(image, {100 + 6.5, 100}, QColor(0, 122, 255), 40)) << c.name;
        }
    }
}

TEST(CanvasDrawLoop, TextSitsByItsVerticalAlignmentAndOverflowsDownwards)
{
    struct Case {
        const char* name;
        std::optional<TextVerticalAlignment> vertical;
        QString text;
        double boxHeight;
        int expectTop; // canvas y of the first inked row, ±3
    };
    const Case cases[] = {
        {"top", TextVerticalAlignment::top, "Hi", 100, 100 + 2},
        {"bottom", TextVerticalAlignment::bottom, "Hi", 100, -1},
        {"absent is middle", std::nullopt, "Hi", 100, -2},
        {"too tall: from the top", TextVerticalAlignment::bottom, "One\nTwo\nThree\nFour\nFive", 40, 100 + 2},
    };
    // Filled in by the cases marked -1 and -2, whose tops are not given as a number; they are
    // compared after the loop, once both cases have run.
    int middleTop = 0, bottomTop = 0;
    for (const Case& c : cases) {
        CanvasFixture f;
        FreeTextAnnotation text;
        text.id = QUuid::createUuid();
        // Puts the top of the box at canvas y 100 whatever its height: 100 gives page y 592 to
        // 692, 40 gives 652 to 692.
        text.bounds = QRectF(100, 792 - 100 - c.boxHeight, 200, c.boxHeight);
        text.text = c.text;
        text.fontSize = 20;
        text.fontName = QStringLiteral("DejaVu Sans"); // the tops above are measured in its ascent
        text.verticalAlignment = c.vertical;
        f.store->addAnnotation(text);
        const QRect ink = paintedBox(f.render());
        ASSERT_FALSE(ink.isEmpty()) << c.name;
        if (c.expectTop > 0) {
            EXPECT_NEAR(ink.top(), c.expectTop, 6) << c.name;
        }
        if (c.expectTop == -1)
            bottomTop = ink.top();
        if (c.expectTop == -2)
            middleTop = ink.top();
        // Only the five-line case has this height. Although aligned to the bottom, it starts at
        // the top and runs past the lower edge at 140.
        if (c.boxHeight == 40) {
            EXPECT_GT(ink.bottom(), 100 + 40) << "runs on below the box";
        }
    }
    // In boxes of the same size, the middle text has to start more than 20 pixels below the top
    // edge, and the bottom text more than 20 below that.
    EXPECT_GT(bottomTop, middleTop + 20);
    EXPECT_GT(middleTop, 100 + 20);
}
