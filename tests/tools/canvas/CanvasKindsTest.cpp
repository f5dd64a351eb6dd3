/*
 * Renders annotations of many kinds and probes single pixels to see that colours land inside the
 * box and nothing spills out. A table pairs each annotation with points that must have a colour
 * and points that must stay clear; one loop stores, renders and probes it on a fresh canvas.
 * Separate tests cover what a table of points can't express, such as opacity, fallback colours,
 * the link badge and the fit of typed signatures. Boxes and probes are in canvas coordinates, and
 * the helpers flip y into page space.
 */
#include "model/ImageStorageService.h"
#include "tools/support/CanvasFixture.h"

#include <QDir>
#include <gtest/gtest.h>

using namespace davu;
using namespace davu::test;

namespace {

// Page rectangle whose canvas rectangle is (x, y, w, h) on the letter page.
QRectF pageRect(double x, double y, double w, double h) { return QRectF(x, 792 - y - h, w, h); }
// A point has no height to subtract, so canvas y 90 simply becomes page y 702.
QPointF pagePoint(double x, double y) { return QPointF(x, 792 - y); }

// Sets just the fields the kinds share. Ink, shapes and polygons also carry points of their own,
// which the cases must keep in agreement with this box.
template <typename K> K kind(const QRectF& canvasBox, const QString& colour)
{
    K k;
    k.id = QUuid::createUuid();
    k.bounds = pageRect(canvasBox.x(), canvasBox.y(), canvasBox.width(), canvasBox.height());
    k.color = colour;
    return k;
}

const QColor red(255, 0, 0), green(0, 255, 0), blue(0, 0, 255), black(0, 0, 0);

// Writes the picture into the service's own storage directory, because annotations name their
// image by file name. The canvas under test must be given this same service to find it.
std::shared_ptr<ImageStorageService> imagesWithRedPicture()
{
    auto service = std::make_shared<ImageStorageService>();
    QImage picture(40, 20, QImage::Format_ARGB32);
    picture.fill(red);
    picture.save(QDir(service->storageDirectory()).filePath(QStringLiteral("red.png")));
    return service;
}

// An empty colours list has a meaning of its own: for kinds other than ink, shapes and polygons,
// the loop then asks for some paint inside the box.
struct KindCase {
    const char* name;
    AnyAnnotation annotation;
    std::vector<std::pair<QPointF, QColor>> colours; // canvas point → colour
    std::vector<QPointF> clear;                      // canvas points left untouched
};

std::vector<KindCase> kindCases()
{
    std::vector<KindCase> cases;
    {
        auto ink = kind<InkAnnotation>({100, 80, 100, 20}, "#FF0000");
        ink.lineWidth = 4;
        ink.strokes = {{pagePoint(100, 90), pagePoint(200, 90)}};
        // A width of 4 about y 90 covers 88 to 92, so 96 is clear; x 205 lies beyond the stroke's
        // end at 200.
        cases.push_back({"uniform ink", ink, {{{150, 90}, red}}, {{150, 96}, {205, 90}}});
        auto variable = ink;
        variable.pointWidths = std::vector<std::vector<double>>{{10, 10}};
        // Width 10 reaches from 85 to 95. The probe at 94 would be clear at the uniform width of
        // 4, so it proves that the point widths are used.
        cases.push_back({"variable ink", variable, {{{150, 94}, red}}, {{150, 97}}});
        auto mismatched = ink;
        mismatched.pointWidths = std::vector<std::vector<double>>{{10}};
        // One width for two points: the stroke is dropped as a whole and does not fall back to
        // lineWidth.
        cases.push_back({"ink whose widths do not match its points is not drawn", mismatched, {}, {{150, 90}}});
    }
    {
        auto rect = kind<ShapeAnnotation>({100, 200, 100, 100}, "#0000FF");
        rect.lineWidth = 4;
        rect.startPoint = pagePoint(100, 200);
        rect.endPoint = pagePoint(200, 300);
        rect.fillColor = QStringLiteral("#00FF00");
        // The probe at x 100 sits on the box edge, where the border is drawn, and the one at 150
        // is well inside the fill.
        cases.push_back({"filled rectangle", rect, {{{150, 250}, green}, {{100, 250}, blue}}, {{95, 250}, {150, 195}}});
        auto circle = rect;
        circle.shapeType = ShapeType::circle;
        // The point (103, 203) is about 66 from the centre, outside the radius of 50, so paint
        // there would mean a rectangle was drawn.
        cases.push_back({"circle", circle, {{{150, 250}, green}, {{200, 250}, blue}}, {{103, 203}}});
        auto reversed = rect;
        // Start and end now run from the lower right to the upper left, which gives a negative
        // width and height unless the drawing puts them in order.
        std::swap(reversed.startPoint, reversed.endPoint);
        cases.push_back({"rectangle dragged up and left", reversed, {{{150, 250}, green}}, {{95, 250}}});
        auto invisible = rect;
        invisible.lineWidth = 0;
        cases.push_back({"zero line width keeps the fill", invisible, {{{150, 250}, green}}, {{99, 250}}});
        auto badColour = rect;
        // Qt itself knows "blue" as a colour name, but annotation colours do not accept names. The
        // valid green fill does not rescue the shape: nothing is drawn.
        badColour.color = QStringLiteral("blue");
        cases.push_back({"invalid colour draws nothing", badColour, {}, {{150, 250}, {100, 250}}});
    }
    {
        auto arrow = kind<ShapeAnnotation>({100, 395, 200, 10}, "#FF0000");
        arrow.shapeType = ShapeType::arrow;
        arrow.lineWidth = 2;
        arrow.startPoint = pagePoint(100, 400);
        arrow.endPoint = pagePoint(300, 400);
        // Heads 12 long with a 30° half-angle: 5.8 wide 5 points before the tip.
        cases.push_back({"arrow head at the end point", arrow, {{{295, 401}, red}, {{200, 400}, red}}, {{295, 404}, {105, 403}}});
    }
    {
        auto poly = kind<PolyShapeAnnotation>({300, 100, 100, 100}, "#0000FF");
        poly.vertices = {pagePoint(300, 100), pagePoint(400, 100), pagePoint(350, 200)};
        poly.lineWidth = 2;
        poly.fillColor = QStringLiteral("#00FF00");
        // At y 190 the left side of the triangle is at x 345, so (310, 190) is inside the bounding
        // box but outside the polygon.
        cases.push_back({"closed polygon", poly, {{{350, 150}, green}}, {{310, 190}}});
        auto open = poly;
        // The fill colour is still set, so isClosed alone decides whether the middle is painted.
        open.isClosed = false;
        cases.push_back({"an open polyline never fills", open, {}, {{350, 150}}});
    }
    {
        auto text = kind<FreeTextAnnotation>({100, 500, 200, 60}, "#000000");
        text.backgroundColor = QStringLiteral("#FFFF00");
        text.borderColor = QStringLiteral("#0000FF");
        text.borderWidth = 4;
        text.text = QString();
        // The border of 4 lies wholly inside the box, from x 100 to 104. With a border centred on
        // the edge, 103.5 would show the background and not blue.
        cases.push_back({"free text background and border inside the box", text,
                         {{{150, 530}, QColor(255, 255, 0)}, {{101, 530}, blue}, {{103.5, 530}, blue}},
                         {{98, 530}, {150, 562}}});
    }
    {
        auto markup = kind<TextMarkupAnnotation>({100, 600, 100, 20}, "#00FF00");
        markup.quads = {pageRect(100, 600, 100, 20)};
        cases.push_back({"highlight", markup, {{{150, 610}, green}}, {{150, 622}}});
    }
    {
        auto note = kind<StickyNoteAnnotation>({400, 300, 40, 20}, "#FF0000");
        // The square has the box's shorter side, 20, and spans x 410 to 430, so both probes are in
        // the box but beside the glyph. With no colour listed, the loop also checks that something
        // was painted.
        cases.push_back({"note glyph is a square centred in its box", note, {}, {{402, 310}, {438, 310}}});
    }
    {
        auto redact = kind<RedactAnnotation>({400, 400, 50, 50}, "");
        cases.push_back({"redaction with an empty colour is black", redact, {{{425, 425}, black}}, {{455, 425}}});
    }
    {
        auto link = kind<LinkAnnotation>({400, 500, 100, 100}, "#0000FF");
        cases.push_back({"link box", link, {{{450, 550}, QColor(0, 0, 255, 31)}, {{401.5, 550}, blue}}, {{398, 550}}});
    }
    {
        auto stamp = kind<StampAnnotation>({450, 100, 60, 40}, "#000000");
        stamp.imageAssetName = QStringLiteral("no-such-asset");
        // The empty colours list makes the loop demand paint inside the box, so a stamp without
        // artwork must still draw something there. The clear points lie 5 beyond its sides, at 450
        // and 510.
        cases.push_back({"stamp keeps its place when its artwork is missing", stamp, {}, {{445, 120}, {515, 120}}});
    }
    return cases;
}

} // namespace

TEST(CanvasKinds, EachKindDrawsItsColoursInsideItsBoxAndNothingBeyond)
{
    for (KindCase& c : kindCases()) {
        // A new fixture for each case keeps earlier annotations out of the picture, which the
        // clear points depend on.
        CanvasFixture f;
        f.store->addAnnotation(c.annotation);
        const QImage image = f.render();
        for (const auto& [point, colour] : c.colours) {
            EXPECT_TRUE(hasColour(image, point, colour)) << c.name;
        }
        for (const QPointF& point : c.clear)
            EXPECT_TRUE(isClear(image, point)) << c.name << " at " << point.x() << "," << point.y();
        // Ink, shapes and polygons are left out because their cases without colours include ones
        // that must draw nothing at all. For the rest, an empty list must not let a blank canvas
        // pass.
        if (c.colours.empty() && c.annotation.annotationType() != AnnotationType::ink &&
            c.annotation.annotationType() != AnnotationType::polyShape &&
            !(c.annotation.annotationType() == AnnotationType::shape)) {
            EXPECT_GT(paintedIn(image, f.canvas.canvasRect(c.annotation, 0).toAlignedRect()), 0) << c.name;
        }
    }
}

TEST(CanvasKinds, StickyNoteGlyphStaysInTheCentredSquare)
{
    CanvasFixture f;
    f.store->addAnnotation(kind<StickyNoteAnnotation>({400, 300, 40, 20}, "#FF0000"));
    const QRect box = paintedBox(f.render());
    ASSERT_FALSE(box.isEmpty());
    // The square runs from x 410 to 430 and y 300 to 320; the one pixel of slack allows for
    // antialiased edges.
    EXPECT_GE(box.left(), 410 - 1);
    EXPECT_LE(box.right(), 430);
    EXPECT_GE(box.top(), 300 - 1);
    EXPECT_LE(box.bottom(), 320);
}

TEST(CanvasKinds, StoredImagesTakeTheirOpacityOnceAndOnlyBareNames)
{
    const auto images = imagesWithRedPicture();
    struct Case {
        const char* name;
        QString file;
        double opacity;
        int alpha; // at the centre, −1 when nothing is drawn
    };
    // An opacity of 0.5 must give an alpha near 128; applied twice it would give about 64. The
    // name with a directory in it draws nothing, although the bare "red.png" is found.
    const Case cases[] = {
        {"opaque", "red.png", 1, 255},
        {"half", "red.png", 0.5, 128},
        {"missing file", "gone.png", 1, -1},
        {"a path is never read", "../PDFAnnotationImages/red.png", 1, -1},
    };
    for (const Case& c : cases) {
        CanvasFixture f;
        f.canvas.setImageService(images);
        auto image = kind<ImageAnnotation>({100, 100, 200, 50}, "#000000");
        image.imageFileName = c.file;
        image.opacity = c.opacity;
        f.store->addAnnotation(image);
        auto chart = kind<ChartAnnotation>({100, 300, 80, 80}, "#000000");
        chart.imageFileName = c.file;
        chart.opacity = c.opacity;
        chart.rotation = 30;
        f.store->addAnnotation(chart);
        const QImage out = f.render();
        // These are the centres of the image box and the chart box. The chart's rotation leaves
        // its centre in place, so both can be probed alike.
        for (const QPointF p : {QPointF(200, 125), QPointF(140, 340)}) {
            if (c.alpha < 0) {
                EXPECT_TRUE(isClear(out, p)) << c.name;
            } else {
                EXPECT_NEAR(pixel(out, p).alpha(), c.alpha, 3) << c.name;
                EXPECT_NEAR(pixel(out, p).red(), 255, 6) << c.name;
            }
        }
        // The corner is 39 from the centre both ways. Turned by 30 degrees, that is about 53 along
        // one of the chart's axes, beyond its half side of 40.
        if (c.alpha > 0) {
            // The chart turns with its rotation: a corner of its unturned box stays clear.
            EXPECT_TRUE(isClear(out, {101, 301})) << c.name;
        }
    }
}

TEST(CanvasKinds, MarkerColoursFallBackWhenTheTextIsNoColour)
{
    struct Case {
        QString colour;
        QColor expected;
    };
    // As with shapes, a colour name is not accepted, but a marker falls back to a fixed colour
    // where a shape draws nothing.
    const Case cases[] = {{"#00FF00", green}, {"red", QColor(94, 92, 230)}};
    for (const Case& c : cases) {
        CanvasFixture f;
        f.store->addAnnotation(kind<AudioAnnotation>({100, 100, 100, 100}, c.colour));
        const QImage image = f.render();
        // A point on the rounded square away from the white bars.
        EXPECT_TRUE(hasColour(image, {110, 150}, c.expected, 20)) << c.colour.toStdString();
    }
}

TEST(CanvasKinds, LinkBadgeNeedsRoom)
{
    struct Case {
        QRectF box;
        QRect probe; // inside the borders, where a badge would be
        bool badge;
    };
    // The first box is 10 high and too low for a badge however wide it is; the second has room
    // both ways.
    const Case cases[] = {{{100, 100, 200, 10}, {104, 103, 14, 4}, false}, {{100, 200, 60, 60}, {106, 206, 12, 12}, true}};
    for (const Case& c : cases) {
        CanvasFixture f;
        f.store->addAnnotation(kind<LinkAnnotation>(c.box, "#0000FF"));
        const QImage image = f.render();
        const QRect badge = c.probe;
        // Counts pixels more than half opaque. The link's own tint has an alpha near 31 and is not
        // counted, so a hit can only come from a badge.
        int strong = 0;
        for (int y = badge.top(); y <= badge.bottom(); ++y)
            for (int x = badge.left(); x <= badge.right(); ++x)
                strong += image.pixelColor(x, y).alpha() > 128;
        EXPECT_EQ(strong > 0, c.badge) << c.box.height();
    }
}

TEST(CanvasKinds, TypedSignatureFitsItsBoxHeightCentredAcross)
{
    CanvasFixture f;
    auto signature = kind<SignatureAnnotation>({100, 100, 400, 60}, "#000000");
    signature.kind = SignatureKind::text;
    signature.text = QStringLiteral("Ann");
    f.store->addAnnotation(signature);
    const QRect box = paintedBox(f.render());
    ASSERT_FALSE(box.isEmpty());
    EXPECT_NEAR(box.top(), 100, 2);
    // QRect's bottom is inclusive: a box from 100 with height 60 ends at pixel row 159.
    EXPECT_NEAR(box.bottom(), 159, 2);
    EXPECT_NEAR((box.left() + box.right()) / 2.0, 300, 2);
    // Text this short fills the height long before the width, so it must be narrower than the box
    // and not stretched across it.
    EXPECT_LT(box.width(), 400);
}
