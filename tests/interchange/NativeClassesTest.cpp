// How our own native annotation classes lay out and draw what they carry.
#include "InterchangeTestSupport.h"

#include "interchange/CalloutVectorAnnotation.h"
#include "interchange/CloudVectorAnnotation.h"
#include "interchange/EllipseVectorAnnotation.h"
#include "interchange/HatchedShapeAnnotation.h"
#include "interchange/ImageStampAnnotation.h"
#include "interchange/InkStrokeAnnotation.h"
#include "interchange/NativeAnnotationFamily.h"
#include "interchange/NoteIconAnnotation.h"
#include "interchange/PolyVectorAnnotation.h"
#include "interchange/RotatedFreeTextAnnotation.h"
#include "interchange/TextMarkupVectorAnnotation.h"

#include <gtest/gtest.h>

using namespace davu;
using namespace davu::test;

namespace {

// Checks what the native annotation classes draw and what they write, starting from models built
// by shapeModel or modelOn. The drawing tests paint through drawn, which maps page space onto a
// white image, and then read the pixels back as page positions with rowsWith, or check with blank
// that nothing was painted. The others compare paths, colours, bounds and annotation entries
// directly. One pixel is a tenth of a point at this scale, which sets how fine the tolerances can
// be.
constexpr double kScale = 10; // pixels per point

// Draws in page space (y up) onto white pixels covering `area` at kScale.
QImage drawn(const QRectF& area, const std::function<void(QPainter&)>& draw)
{
    QImage image((area.size() * kScale).toSize(), QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // Flips y so that the page's upper edge lands on row 0. QRectF calls its larger y bottom(), so
    // for an area from y 95 to 115, y 115 maps to row 0 and y 95 to row 200.
    p.setTransform(QTransform(kScale, 0, 0, -kScale, -area.left() * kScale, area.bottom() * kScale));
    draw(p);
    return image;
}

// Page-space y of the pixel rows in column x (page space) that show `colour`.
std::vector<double> rowsWith(const QImage& image, const QRectF& area, double x, const QColor& colour, int tolerance = 40)
{
    // Rows are scanned from the top of the image, so front() is the highest page y and back() the
    // lowest. The half pixel gives the row's centre: row 0 of an area ending at 115 reads as
    // 114.95. The column must lie inside the area.
    std::vector<double> rows;
    const int px = int((x - area.left()) * kScale);
    for (int y = 0; y < image.height(); ++y)
        if (nearColor(image.pixelColor(px, y), colour, tolerance))
            rows.push_back(area.bottom() - (y + 0.5) / kScale);
    return rows;
}

// Compares exactly, so even a faint antialiased tint counts as drawn, while pure white ink would
// not be noticed.
bool blank(const QImage& image)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != qRgb(255, 255, 255))
                return false;
    return true;
}

ShapeAnnotation shapeModel(ShapeType type, const QRectF& bounds, double lineWidth, const QString& color = "#0000FF")
{
    auto s = modelOn<ShapeAnnotation>(0, bounds, color);
    s.shapeType = type;
    s.lineWidth = lineWidth;
    // In page space topLeft() is the corner with the smaller y, so the shape runs from lower left
    // to upper right.
    s.startPoint = bounds.topLeft();
    s.endPoint = bounds.bottomRight();
    return s;
}

} // namespace

TEST(NativeFamily, RotatedBoundsTurnAboutTheCentre)
{
    // The centre is (150, 125) and must stay put while width and height change places. An angle of
    // 0 has to return the very same rectangle; the turned one is allowed rounding error.
    const QRectF r(100, 100, 100, 50);
    EXPECT_EQ(rotatedBoundingRect(r, 0), r);
    const QRectF turned = rotatedBoundingRect(r, 90);
    EXPECT_NEAR(turned.width(), 50, 1e-9);
    EXPECT_NEAR(turned.height(), 100, 1e-9);
    EXPECT_NEAR(turned.center().x(), 150, 1e-9);
    EXPECT_NEAR(turned.center().y(), 125, 1e-9);
    // Positive angles turn clockwise on the page (y up).
    const QPointF p = turnedPoint(QPointF(10, 0), QPointF(0, 0), 90);
    EXPECT_NEAR(p.x(), 0, 1e-9);
    EXPECT_NEAR(p.y(), -10, 1e-9);
}

TEST(NativeFamily, DashLengthsAreInPointsWhateverTheWidth)
{
    EXPECT_TRUE(dashPattern(BorderStyle::solid).isEmpty());
    // Lengths alternate between drawn and gap: 8 points on, 4 off.
    EXPECT_EQ(dashPattern(BorderStyle::dashed), (QList<double>{8, 4}));
    EXPECT_EQ(dashPattern(BorderStyle::dotted), (QList<double>{2, 3}));
    EXPECT_EQ(dashPattern(BorderStyle::dashDot), (QList<double>{8, 4, 2, 4}));
    EXPECT_EQ(dashPattern(BorderStyle::dashDotDot), (QList<double>{8, 4, 2, 4, 2, 4}));
    // A width of 4 would show up here if the written pattern were scaled by the pen.
    auto dotted = shapeModel(ShapeType::cloud, QRectF(0, 0, 50, 50), 4);
    dotted.borderStyle = BorderStyle::dotted;
    EXPECT_EQ(CloudVectorAnnotation(dotted).annotation().dashPattern(), (QList<double>{2, 3}));
    // Qt counts dashes in pen widths: 2 and 3 points at width 4.
    EXPECT_EQ(strokePen(Qt::black, 4, {2, 3}).dashPattern(), (QList<qreal>{0.5, 0.75}));
}

TEST(NativeFamily, UnreadableColoursFallBackPerClass)
{
    // Five hex digits fit no colour form, so each class must use its own fallback: blue for the
    // outlined shapes, yellow for text markup, black for polylines and text.
    const QString fiveDigits = QStringLiteral("#12345");
    const QRectF box(0, 0, 40, 40);
    EXPECT_EQ(CloudVectorAnnotation(shapeModel(ShapeType::cloud, box, 1, fiveDigits)).stroke.strokeColor,
              NativeColors::systemBlue);
    EXPECT_EQ(CalloutVectorAnnotation(shapeModel(ShapeType::callout, box, 1, fiveDigits)).stroke.strokeColor,
              NativeColors::systemBlue);
    EXPECT_EQ(EllipseVectorAnnotation(shapeModel(ShapeType::circle, box, 1, fiveDigits)).stroke.strokeColor,
              NativeColors::systemBlue);
    EXPECT_EQ(HatchedShapeAnnotation(shapeModel(ShapeType::rectangle, box, 1, fiveDigits)).strokeColor,
              NativeColors::systemBlue);
    auto poly = modelOn<PolyShapeAnnotation>(0, box, fiveDigits);
    poly.opacity = 0.5;
    // The fallback still goes through the model's opacity.
    EXPECT_EQ(PolyVectorAnnotation(poly).strokeColor, withOpacity(NativeColors::black, 0.5));
    auto markup = modelOn<TextMarkupAnnotation>(0, box, fiveDigits);
    EXPECT_EQ(TextMarkupVectorAnnotation(markup).drawColor, NativeColors::systemYellow);
    auto text = modelOn<FreeTextAnnotation>(0, box, fiveDigits);
    text.backgroundColor = QStringLiteral("nope");
    const RotatedFreeTextAnnotation box2(text);
    EXPECT_EQ(box2.textColor, NativeColors::black);
    // An unreadable background gives no background at all, not a substitute colour.
    EXPECT_FALSE(box2.boxBackgroundColor);
}

TEST(NativeClasses, CloudBumpsFollowTheBoxAndSmallBoxesAreRectangles)
{
    auto cloud = shapeModel(ShapeType::cloud, QRectF(0, 0, 6, 6), 1);
    const QPainterPath path = CloudVectorAnnotation(cloud).cloudPath();
    int curves = 0;
    // QPainterPath stores a cubic curve as one CurveToElement followed by two data elements, so
    // counting only the first type counts each curve once.
    for (int i = 0; i < path.elementCount(); ++i)
        curves += path.elementAt(i).type == QPainterPath::CurveToElement;
    EXPECT_EQ(curves, 8);

    auto tiny = shapeModel(ShapeType::cloud, QRectF(0, 0, 3, 3), 1);
    // The path is inset by half the 1-point outline on each side, so a 3-point box leaves a
    // 2-point rectangle starting at 0.5.
    EXPECT_EQ(CloudVectorAnnotation(tiny).cloudPath().boundingRect(), QRectF(0.5, 0.5, 2, 2));
}

TEST(NativeClasses, CalloutBubbleSitsAboveItsTail)
{
    const QPainterPath bubble = CalloutVectorAnnotation::calloutBubblePath(QRectF(0, 0, 100, 40));
    // The tail is taken out of the given rectangle, not added below it: 10 of the 40 points go to
    // the tail and 30 to the body.
    EXPECT_EQ(bubble.boundingRect(), QRectF(0, 0, 100, 40));
    // The body spans y 10 to 40; below it only the tail, whose tip is (20, 0).
    EXPECT_TRUE(bubble.contains(QPointF(50, 25)));
    EXPECT_TRUE(bubble.contains(QPointF(20, 5)));
    EXPECT_FALSE(bubble.contains(QPointF(60, 5)));
}

TEST(NativeClasses, HatchLinesStartHalfADiagonalFromTheCentre)
{
    // A 10-point box with a 1-point outline hatches a 9 × 9 area; of the
    // lines at -6.36 and 0.64 from its centre only the second is inside.
    const QRectF content(100, 100, 10, 10);
    // The outline is blue and the hatching red, so looking for red finds hatch lines alone.
    auto model = shapeModel(ShapeType::rectangle, content, 1, "#0000FF");
    model.fillColor = QStringLiteral("#FF0000");
    model.hatchPattern = HatchPattern::horizontal;
    const QRectF area = content.adjusted(-2, -2, 2, 2);
    const QImage lines = drawn(area, [&](QPainter& p) { HatchedShapeAnnotation(model).draw(p); });
    const std::vector<double> red = rowsWith(lines, area, 105, Qt::red);
    ASSERT_FALSE(red.empty());
    // The 9 × 9 area has half a diagonal of 6.36 and its centre at y 105. Lines are 7 points
    // apart, so the first falls at 98.64, outside, the second at 105.64, and the next at 112.64,
    // outside again.
    EXPECT_NEAR((red.front() + red.back()) / 2, 105.64, 0.15);
    // All red rows within one point means a single line was drawn.
    EXPECT_LT(red.front() - red.back(), 1.0);

    model.hatchPattern = HatchPattern::dots;
    const QImage dots = drawn(area, [&](QPainter& p) { HatchedShapeAnnotation(model).draw(p); });
    // The hatched area starts at 100.5, half the outline in from the box. The first dot's centre
    // is 3.5 points further on in both directions, at (104, 104), and the column at 107.5 must
    // miss it.
    const std::vector<double> dot = rowsWith(dots, area, 100.5 + 3.5, Qt::red);
    ASSERT_FALSE(dot.empty());
    EXPECT_NEAR((dot.front() + dot.back()) / 2, 100.5 + 3.5, 0.15);
    EXPECT_TRUE(rowsWith(dots, area, 100.5 + 7, Qt::red).empty());

    // Too small to draw anything.
    auto tiny = shapeModel(ShapeType::rectangle, QRectF(0, 0, 1, 1), 1);
    // The 1-point outline uses up the whole 1-point box, leaving an area of 0 by 0.
    tiny.hatchPattern = HatchPattern::crosshatch;
    EXPECT_TRUE(blank(drawn(QRectF(-2, -2, 5, 5), [&](QPainter& p) { HatchedShapeAnnotation(tiny).draw(p); })));
    // Without a fill colour the hatching takes the outline's colour and no
    // interior colour is written.
    EXPECT_EQ(HatchedShapeAnnotation(tiny).hatchColor, QColor(Qt::blue));
    EXPECT_FALSE(HatchedShapeAnnotation(tiny).annotation().interiorColor());
}

TEST(NativeClasses, MarkupLinesScaleWithTheLineHeight)
{
    // Thickness grows with the quad, but not in proportion: twice the height takes it from 1 to
    // 1.4. The underline's middle lies one thickness above the quad's bottom, and the
    // strikethrough's at half the height.
    struct Case {
        TextMarkupType type;
        double quadHeight;
        double lineY;      // relative to the quad's bottom
        double thickness;
    } cases[] = {
        {TextMarkupType::underline, 10, 1, 1},
        {TextMarkupType::underline, 20, 1.4, 1.4},
        {TextMarkupType::strikethrough, 20, 10, 1.4},
    };
    for (const Case& c : cases) {
        auto markup = modelOn<TextMarkupAnnotation>(0, QRectF(100, 100, 50, c.quadHeight), "#FF0000");
        markup.markupType = c.type;
        markup.quads = {markup.bounds};
        const QRectF area(95, 95, 60, c.quadHeight + 10);
        const QImage image = drawn(area, [&](QPainter& p) { TextMarkupVectorAnnotation(markup).draw(p); });
        const std::vector<double> rows = rowsWith(image, area, 125, Qt::red, 60);
        ASSERT_FALSE(rows.empty());
        EXPECT_NEAR((rows.front() + rows.back()) / 2, 100 + c.lineY, 0.1);
        // The rows are pixel centres, so their distance is one pixel short of the thickness: 14
        // rows span 1.3 points between centres, and adding 0.1 gives 1.4.
        EXPECT_NEAR(rows.front() - rows.back() + 1 / kScale, c.thickness, 0.15);
    }
    // A squiggle over a 9 × 10 quad: up to y + 3 at x + 3, down to y at x + 6,
    // up again at x + 9.
    auto squiggly = modelOn<TextMarkupAnnotation>(0, QRectF(100, 100, 9, 10), "#FF0000");
    squiggly.markupType = TextMarkupType::squiggly;
    squiggly.quads = {squiggly.bounds};
    const QRectF area(95, 95, 20, 20);
    const QImage zigzag = drawn(area, [&](QPainter& p) { TextMarkupVectorAnnotation(squiggly).draw(p); });
    // Takes a page position and applies the same flip as drawn. The wide tolerance lets partly
    // covered edge pixels count as ink.
    auto inkAt = [&](double x, double y) {
        const QColor c = zigzag.pixelColor(int((x - area.left()) * kScale), int((area.bottom() - y) * kScale));
        return nearColor(c, Qt::red, 90);
    };
    // The first point shows that the line sets out about halfway up, at 101.5, before it reaches
    // the first peak.
    for (const QPointF& p : {QPointF(100.2, 101.5), QPointF(103, 103), QPointF(104.5, 101.5), QPointF(106, 100),
                             QPointF(108.8, 102.9)})
        EXPECT_TRUE(inkAt(p.x(), p.y())) << p.x() << "," << p.y();
    // The first two points mirror the peak and the trough, so a zigzag drawn upside down fails;
    // the third lies above the 3-point height.
    for (const QPointF& p : {QPointF(103, 100), QPointF(106, 103), QPointF(104.5, 105)})
        EXPECT_FALSE(inkAt(p.x(), p.y())) << p.x() << "," << p.y();

    // No quads, nothing drawn.
    auto none = modelOn<TextMarkupAnnotation>(0, QRectF(0, 0, 10, 10));
    EXPECT_TRUE(blank(drawn(QRectF(0, 0, 10, 10), [&](QPainter& p) { TextMarkupVectorAnnotation(none).draw(p); })));
}

TEST(NativeClasses, InkDrawsOnlyStrokesItCanShape)
{
    const QRectF area(0, 0, 40, 40);
    InkStrokeAnnotation ink;
    ink.strokeColor = Qt::black;
    ink.strokeWidth = 3;
    ink.strokes = {{QPointF(20, 20)}};
    // One point has no length to stroke, so the plain stroke width of 3 draws nothing; only a
    // width given for the point itself makes a dot.
    EXPECT_TRUE(blank(drawn(area, [&](QPainter& p) { ink.draw(p); })));
    ink.pointWidths = std::vector<std::vector<double>>{{6}};
    EXPECT_FALSE(rowsWith(drawn(area, [&](QPainter& p) { ink.draw(p); }), area, 20, Qt::black).empty());

    // Widths for only the first of two strokes: the second is not drawn.
    ink.strokes = {{QPointF(5, 10), QPointF(35, 10)}, {QPointF(5, 30), QPointF(35, 30)}};
    // The outer list runs parallel to the strokes and each inner list to that stroke's points.
    ink.pointWidths = std::vector<std::vector<double>>{{4, 4}};
    const QImage both = drawn(area, [&](QPainter& p) { ink.draw(p); });
    const std::vector<double> rows = rowsWith(both, area, 20, Qt::black);
    ASSERT_FALSE(rows.empty());
    // The first stroke, 4 wide at y 10, covers 8 to 12. Had the second been drawn at y 30, the
    // highest row would be near 32.
    EXPECT_NEAR(rows.front(), 12, 0.3);
    EXPECT_NEAR(rows.back(), 8, 0.3);
}

TEST(NativeClasses, NoteGlyphFillsTheCentredSquare)
{
    NoteIconAnnotation note;
    note.icon = NoteIconType::note;
    note.iconColor = Qt::black;
    const QRectF bounds(0, 0, 40, 30);
    const QImage image = drawn(bounds, [&](QPainter& p) { note.draw(p, bounds); });
    // The start values are out of range on purpose: if no dark pixel is found, maxX stays -1 and
    // the check after the loop stops the test.
    int minX = image.width(), maxX = -1;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 128) {
                minX = std::min(minX, x);
                maxX = std::max(maxX, x);
            }
    ASSERT_GE(maxX, 0);
    // The largest square in 40 × 30 has a side of 30 and, once centred, spans x 5 to 35. The slack
    // is one pixel.
    EXPECT_GE(minX / kScale, 5 - 0.1);
    EXPECT_LE(maxX / kScale, 35 + 0.1);
}

TEST(NativeClasses, ImageStampsDrawAtTheirOpacity)
{
    ImageStampAnnotation stamp;
    stamp.image = solidImage(Qt::red);
    stamp.imageOpacity = 0.5;
    stamp.contentRect = QRectF(0, 0, 10, 10);
    const QImage half = drawn(QRectF(0, 0, 10, 10), [&](QPainter& p) { stamp.draw(p); });
    // Half red over white leaves red at 255 and brings green and blue to about 128. Pixel (50, 50)
    // is the middle of the 100-pixel image.
    EXPECT_TRUE(nearColor(half.pixelColor(50, 50), QColor(255, 128, 128), 10));
    stamp.image = QImage();
    EXPECT_TRUE(blank(drawn(QRectF(0, 0, 10, 10), [&](QPainter& p) { stamp.draw(p); })));
}

TEST(NativeClasses, ThinEllipsesDrawNothing)
{
    // The 2-point outline is wider than the 1-point box, so no ellipse is left to draw; the
    // rotation checks that turning it does not bring one back.
    auto thin = shapeModel(ShapeType::circle, QRectF(0, 0, 1, 20), 2);
    thin.rotation = 30;
    EXPECT_TRUE(blank(drawn(QRectF(-10, -10, 30, 40), [&](QPainter& p) { EllipseVectorAnnotation(thin).draw(p); })));
}

TEST(NativeClasses, RotatedTextBoxesCarryTheirBorderAndGrowTheirBounds)
{
    auto text = modelOn<FreeTextAnnotation>(0, QRectF(100, 100, 100, 40), "#000000");
    text.text = QStringLiteral("Turned");
    text.autoSize = false;
    text.rotation = 90;
    text.borderColor = QStringLiteral("#FF0000");
    text.borderWidth = 0.2;
    const RotatedFreeTextAnnotation turned(text);
    // The bounds take 2 points more on each side of the 100 × 40 box, making 104 × 44, and the
    // quarter turn swaps them to 44 × 104 about the same centre.
    EXPECT_NEAR(turned.bounds.width(), 44, 1e-9);
    EXPECT_NEAR(turned.bounds.height(), 104, 1e-9);
    EXPECT_EQ(turned.bounds.center(), QPointF(150, 120));
    // The width of 0.2 comes out raised to 0.5.
    EXPECT_EQ(turned.annotation().borderWidth(), 0.5);
    EXPECT_EQ(turned.verticalAlign, TextVerticalAlignment::middle);

    // Unrotated, the border belongs to the separate border box.
    text.rotation = 0;
    const RotatedFreeTextAnnotation upright(text);
    EXPECT_FALSE(upright.boxBorderColor);
    EXPECT_FALSE(upright.annotation().value(QStringLiteral("/BS")).isValid());

    // The PDF /Q entry knows only left, centre and right as 0, 1 and 2, so justified and natural
    // text both become 0.
    for (const auto& [alignment, q] : {std::pair{TextAlignmentCode::justified, 0}, {TextAlignmentCode::center, 1},
                                       {TextAlignmentCode::right, 2}, {TextAlignmentCode::natural, 0}})
        EXPECT_EQ(quaddingNumber(alignment), q);
}

TEST(NativeClasses, TextTallerThanItsBoxStartsAtTheTopInset)
{
    auto text = modelOn<FreeTextAnnotation>(0, QRectF(0, 0, 200, 20), "#000000");
    text.text = QStringLiteral("One\nTwo\nThree\nFour");
    text.autoSize = false;
    // Bottom alignment would push text that is too tall out over the top of the box, so this is
    // the setting that shows whether the top inset wins.
    text.verticalAlignment = TextVerticalAlignment::bottom;
    const RotatedFreeTextAnnotation box(text);
    // The box covers y 0 to 20; the 80 points below it leave room to see the lines that run out.
    const QRectF area(0, -80, 200, 100);
    const QImage image = drawn(area, [&](QPainter& p) { box.draw(p); });
    double top = -1e9, bottom = 1e9;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 100) {
                top = std::max(top, area.bottom() - y / kScale);
                bottom = std::min(bottom, area.bottom() - y / kScale);
            }
    // The first line starts just below the top inset and the rest run out below.
    EXPECT_LE(top, 18);
    // The box ends at 20 and the inset is 2, so ink may reach 18 at most, and the first line must
    // begin within one font size of that.
    EXPECT_GT(top, 18 - text.fontSize);
    // Ink below 0 shows that the overflow is drawn, not clipped to the box.
    EXPECT_LT(bottom, 0);
}
