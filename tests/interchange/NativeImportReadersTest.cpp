/*
 * Calls the import functions one by one on documents holding a single annotation and compares the
 * finished models with worked-out values. A table row supplies the annotation's entries, annot
 * turns them into a dictionary, and OneAnnotation wraps that in a document whose further objects
 * start at number 5, so /AP << /N 5 0 R >> names the appearance passed along with it. Readers that
 * take a page are given the real one in every test with an appearance, and often an empty PdfPage
 * where the entries alone decide. Only the end of the last test goes through importAnnotation, to
 * show the fallback from chart to picture.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QImage>

#include <cmath>

#include "ImportFixtures.h"
#include "interchange/NativePDFAnnotationConverter_Import.h"
#include "model/ImageStorageService.h"
#include "support/TempEnvironment.h"

using namespace davu;
using namespace davu::test;
namespace Convert = davu::NativePDFAnnotationConverter;


TEST(InkImport, StrokesPlacesAndWidths)
{
    // Points are kept when they lie in or near the rectangle, with 5 points of slack for this
    // 50-point box: 96 is 4 outside and stays. Points far outside that would fit a box at the
    // origin, such as 0 0 50 50, are taken as relative and moved by the corner 100, 100. The row
    // with 20 20 45 45 would look relative too, but its appearance is drawn in page coordinates,
    // so it stays.
    const struct {
        const char* name;
        QByteArray entries;
        std::vector<std::vector<QPointF>> strokes;
        // Semicolons separate strokes and commas separate points, so "1,9;3" fits strokes of two
        // and one points. "1,9" says nothing about the second stroke, and then all widths are
        // discarded, not just the missing ones.
        std::optional<std::vector<std::vector<double>>> widths;
        // 2 applies when there is no /BS, and it stays the line width even where the points have
        // widths of their own.
        double lineWidth;
        // The box around all points, grown by half the widest stroke. Points from 110 to 140 at
        // width 2 give 109 and a size of 32; with a point width of 9 they give 105.5 and a size of
        // 39.
        QRectF bounds;
    } cases[] = {
        {"page points stay", "/InkList [[110 110 140 140] [] [120 130]]", {{{110, 110}, {140, 140}}, {{120, 130}}},
         std::nullopt, 2, QRectF(109, 109, 32, 32)},
        {"relative points move", "/InkList [[0 0 50 50]] /BS << /W 4 >>", {{{100, 100}, {150, 150}}}, std::nullopt, 4,
         QRectF(98, 98, 54, 54)},
        {"half a point out stays", "/InkList [[99.5 120 150 120]]", {{{99.5, 120}, {150, 120}}}, std::nullopt, 2,
         QRectF(98.5, 119, 52.5, 2)},
        {"two points out stays", "/InkList [[98 120 150 120]]", {{{98, 120}, {150, 120}}}, std::nullopt, 2,
         QRectF(97, 119, 54, 2)},
        {"a tenth of the size out stays", "/InkList [[96 155 154 155]]", {{{96, 155}, {154, 155}}}, std::nullopt, 2,
         QRectF(95, 154, 60, 2)},
        {"appearance in page space keeps far points", "/InkList [[20 20 45 45]] /AP << /N 5 0 R >>",
         {{{20, 20}, {45, 45}}}, std::nullopt, 2, QRectF(19, 19, 27, 27)},
        {"widths that match", "/InkList [[110 110 140 140] [120 130]] /VexaBrushW (1,9;3)",
         {{{110, 110}, {140, 140}}, {{120, 130}}}, std::vector<std::vector<double>>{{1, 9}, {3}}, 2,
         QRectF(105.5, 105.5, 39, 39)},
        {"widths that do not match", "/InkList [[110 110 140 140] [120 130]] /VexaBrushW (1,9)",
         {{{110, 110}, {140, 140}}, {{120, 130}}}, std::nullopt, 2, QRectF(109, 109, 32, 32)},
        {"non-numbers passed over", "/InkList [[110 110 /x 140 140]]", {{{110, 110}, {140, 140}}}, std::nullopt, 2,
         QRectF(109, 109, 32, 32)},
    };
    for (const auto& c : cases) {
        // Object 5: an appearance drawn in page coordinates, for the cases that name it.
        OneAnnotation one(annot("Ink", "100 100 150 150", c.entries), {appearanceForm("0 0 m", "100 100 150 150")});
        // Page 3 is an arbitrary number handed in by the caller; the check below shows that it
        // reaches the model unchanged.
        const auto ink = Convert::importInk(one.annotation, 3);
        ASSERT_TRUE(ink) << c.name;
        EXPECT_EQ(ink->strokes, c.strokes) << c.name;
        EXPECT_EQ(ink->pointWidths, c.widths) << c.name;
        EXPECT_EQ(ink->lineWidth, c.lineWidth) << c.name;
        EXPECT_EQ(ink->bounds, c.bounds) << c.name;
        EXPECT_EQ(ink->pageIndex, 3);
        EXPECT_EQ(ink->color, QStringLiteral("#FF0000")) << c.name;
    }
    // An odd count leaves 30 without a partner: it is dropped, and the one point left still makes
    // a stroke, as a dot would.
    OneAnnotation single(annot("Ink", "0 0 50 50", "/InkList [[10 20 30]]"));
    ASSERT_TRUE(Convert::importInk(single.annotation, 0));
    EXPECT_EQ(Convert::importInk(single.annotation, 0)->strokes, (std::vector<std::vector<QPointF>>{{{10, 20}}}));
    // One number makes no point, so no stroke remains and the reader returns nothing instead of an
    // empty drawing.
    OneAnnotation none(annot("Ink", "0 0 50 50", "/InkList [[10]]"));
    EXPECT_FALSE(Convert::importInk(none.annotation, 0));
}

TEST(ShapeImport, BoxesLinesAndPolygons)
{
    // No colour, border or fill is given, so this pins the defaults. The corners are inset by half
    // the line width, here 1, so that the stroke's outer edge lies on the rectangle, while bounds
    // keeps the full rectangle.
    OneAnnotation square(annot("Square", "0 0 100 50"));
    const ShapeAnnotation s = Convert::importShape(square.annotation, 0, ShapeType::rectangle, square.page());
    EXPECT_EQ(s.startPoint, QPointF(1, 1));
    EXPECT_EQ(s.endPoint, QPointF(99, 49));
    // 2 is the width when /BS is absent altogether. A /BS whose width is missing counts as 1
    // instead.
    EXPECT_EQ(s.lineWidth, 2);
    EXPECT_EQ(s.bounds, QRectF(0, 0, 100, 50));
    EXPECT_EQ(s.color, QStringLiteral("#0000FF"));
    EXPECT_EQ(s.rotation, 0);
    EXPECT_FALSE(s.fillColor);

    // Width 4 moves the first corner in by 2. The dash array [8 4] at this width reads as dashed,
    // unlike short dashes of 2 at width 3, which read as dotted.
    OneAnnotation filled(annot("Circle", "0 0 100 50", "/IC [1 1 0] /C [0 0 0] /BS << /W 4 /S /D /D [8 4] >>"));
    const ShapeAnnotation c = Convert::importShape(filled.annotation, 0, ShapeType::circle, PdfPage());
    EXPECT_EQ(c.fillColor, QStringLiteral("#FFFF00"));
    EXPECT_EQ(c.color, QStringLiteral("#000000"));
    EXPECT_EQ(c.borderStyle, BorderStyle::dashed);
    EXPECT_EQ(c.startPoint, QPointF(2, 2));

    const struct {
        const char* name;
        QByteArray entries;
        ShapeType type;
        // singleEnd is also what a plain line carries, so this value means something only when the
        // type is arrow. An arrowhead at the start alone is expected as singleEnd too.
        ArrowEndStyle ends;
    } lines[] = {
        {"plain", "/L [105 205 150 240]", ShapeType::line, ArrowEndStyle::singleEnd},
        {"arrow at the start", "/L [105 205 150 240] /LE [/ClosedArrow /None]", ShapeType::arrow, ArrowEndStyle::singleEnd},
        {"arrows at both ends", "/L [105 205 150 240] /LE [/OpenArrow /ClosedArrow]", ShapeType::arrow,
         ArrowEndStyle::doubleEnd},
        {"other ends", "/L [105 205 150 240] /LE [/Circle /Square]", ShapeType::line, ArrowEndStyle::singleEnd},
    };
    for (const auto& l : lines) {
        OneAnnotation line(annot("Line", "100 200 160 250", l.entries));
        const ShapeAnnotation shape = Convert::importLine(line.annotation, 0);
        EXPECT_EQ(shape.shapeType, l.type) << l.name;
        EXPECT_EQ(shape.arrowEndStyle, l.ends) << l.name;
        EXPECT_EQ(shape.startPoint, QPointF(105, 205)) << l.name; // never swapped
        EXPECT_EQ(shape.endPoint, QPointF(150, 240)) << l.name;
        // Taken from the end points, not from /Rect: 105 to 150 and 205 to 240, grown by half the
        // width of 2 on each side, give 104, 204, 47, 37.
        EXPECT_EQ(shape.bounds, QRectF(104, 204, 47, 37)) << l.name;
    }

    OneAnnotation polygon(annot("Polygon", "0 0 100 100", "/Vertices [10 10 90 10 50 90] /IC [1 0 0] /BS << /W 3 >>"));
    // A null store is fine here because three vertices are enough to build the shape; the store
    // matters only for the fallback to a picture.
    const auto poly = Convert::importPolygon(polygon.annotation, 0, true, nullptr);
    ASSERT_TRUE(poly && poly->is<PolyShapeAnnotation>());
    const auto* p = poly->as<PolyShapeAnnotation>();
    EXPECT_TRUE(p->isClosed);
    EXPECT_EQ(p->fillColor, QStringLiteral("#FF0000"));
    EXPECT_EQ(p->color, QStringLiteral("#000000"));
    // The vertices span 10 to 90 both ways, and half of width 3 is added on each side: 8.5 with a
    // size of 83.
    EXPECT_EQ(p->bounds, QRectF(8.5, 8.5, 83, 83));
    // Despite the variable's name this is a single vertex made of two numbers, too few for a line.
    OneAnnotation two(annot("PolyLine", "0 0 100 100", "/Vertices [10 10]"));
    EXPECT_FALSE(Convert::importPolygon(two.annotation, 0, false, nullptr)); // no picture store: nothing
}

// A box drawn turned comes back with its angle and unturned size; one too
// small, or not turned, keeps the inset bounds.
TEST(ShapeImport, TurnedBoxesFromTheAppearance)
{
    // A 60 x 30 rectangle whose first side runs 30° clockwise, centred in 70 x 60 bounds.
    const double t = -M_PI / 6;
    // u runs along the first side and v at a right angle to it, so o, the first corner, is the
    // centre (35, 30) moved back by half of each side. With y pointing up, the negative angle
    // turns clockwise. At 60 x 30 the outline spans about 67 x 56 and so fits the 70 x 60 bounds.
    auto rectPath = [&](double w, double h) {
        const QPointF u(std::cos(t), std::sin(t)), v(-std::sin(t), std::cos(t));
        const QPointF o = QPointF(35, 30) - (w / 2) * u - (h / 2) * v;
        const QPointF pts[] = {o, o + w * u, o + w * u + h * v, o + h * v};
        QByteArray path;
        // The first corner starts the path and the other three add lines; the closing "h" draws
        // the fourth side.
        for (int i = 0; i < 4; ++i)
            path += QByteArray::number(pts[i].x(), 'f', 6) + ' ' + QByteArray::number(pts[i].y(), 'f', 6)
                    + (i == 0 ? " m " : " l ");
        return path + "h S";
    };
    const struct {
        const char* name;
        QByteArray content;
        // In degrees, positive for clockwise, although the same turn has a negative angle in PDF
        // space.
        double rotation;
        // For the turned box this is the unturned size plus the line width of 2, about the same
        // centre: 62 x 32 around (35, 30) starts at 4, 14. The other rows keep the annotation's
        // rectangle.
        QRectF bounds;
        // The matrix in the quarter-turn row sends (x, y) to (70 - y, x), which lays the 60 x 70
        // rectangle exactly over the 70 x 60 bounds. The box is therefore upright on the page and
        // must not gain an angle.
        QByteArray extra = {}; // of the appearance's dictionary
    } cases[] = {
        {"turned", rectPath(60, 30), 30, QRectF(4, 14, 62, 32)},
        {"too small", rectPath(14, 10), 0, QRectF(0, 0, 70, 60)},
        {"upright", "5 5 m 65 5 l 65 55 l 5 55 l h S", 0, QRectF(0, 0, 70, 60)},
        // Boxes drawn with "re" are never turned: under a turning matrix as
        // pdf.js's test files draw them, and under a turn of 30 degrees.
        {"re under a quarter-turned form", "8 w 0 0 1 RG 0 0 1 rg 0 0 60 70 re B", 0, QRectF(0, 0, 70, 60),
         "/Matrix [0 1 -1 0 70 0]"},
        {"re under a turn", "0.866 -0.5 0.5 0.866 5 35 cm 0 0 60 30 re S", 0, QRectF(0, 0, 70, 60)},
    };
    for (const auto& c : cases) {
        OneAnnotation one(annot("Square", "0 0 70 60", "/AP << /N 5 0 R >>"),
                          {appearanceForm(c.content, "0 0 70 60", "<< >>", c.extra)});
        const ShapeAnnotation s = Convert::importShape(one.annotation, 0, ShapeType::rectangle, one.page());
        EXPECT_NEAR(s.rotation, c.rotation, 1e-6) << c.name;
        EXPECT_NEAR(s.bounds.x(), c.bounds.x(), 1e-6) << c.name;
        EXPECT_NEAR(s.bounds.y(), c.bounds.y(), 1e-6) << c.name;
        EXPECT_NEAR(s.bounds.width(), c.bounds.width(), 1e-6) << c.name;
        EXPECT_NEAR(s.bounds.height(), c.bounds.height(), 1e-6) << c.name;
        // The four sides of an outline are strokes too, so this guards against taking them for
        // hatch lines.
        EXPECT_EQ(s.hatchPattern, HatchPattern::none) << c.name;
    }
    // Hatch strokes found by vectors keep the fill colour; clouds are never hatched.
    QByteArray hatch = "0 0 1 RG ";
    // Six lines across the full width at y = 5, 15 and so on up to 55, evenly spread over the
    // 60-point height.
    for (int i = 0; i < 6; ++i)
        hatch += "0 " + QByteArray::number(5 + 10 * i) + " m 70 " + QByteArray::number(5 + 10 * i) + " l S ";
    OneAnnotation hatched(annot("Square", "0 0 70 60", "/IC [0 1 0] /AP << /N 5 0 R >>"), {appearanceForm(hatch, "0 0 70 60")});
    const ShapeAnnotation h = Convert::importShape(hatched.annotation, 0, ShapeType::rectangle, hatched.page());
    EXPECT_EQ(h.hatchPattern, HatchPattern::horizontal);
    // The lines are blue and /IC is green, so the fill must come from the entry and not from the
    // strokes.
    EXPECT_EQ(h.fillColor, QStringLiteral("#00FF00"));
    // The same annotation with the same strokes, read as a cloud: only the requested type makes
    // the difference.
    EXPECT_EQ(Convert::importShape(hatched.annotation, 0, ShapeType::cloud, hatched.page()).hatchPattern, HatchPattern::none);
}

// Small plain outlines as other programs write them, without resources: a
// drawing of such an ellipse looks like dots to the rendering probe, but
// their lines say they are not hatched.
TEST(ShapeImport, SmallPlainOutlinesAreNotHatched)
{
    // Both outlines measure 9 x 7 points inside a 10 x 8 box, so at width 1 the stroke covers much
    // of the drawing. The ellipse is four curves joined end to end.
    const struct {
        const char* name;
        ShapeType type;
        QByteArray content;
    } cases[] = {
        {"ellipse", ShapeType::circle,
         "1 w 1 0 0 RG 36 771.5 m 38.483617 771.5 40.5 769.9317 40.5 768 c 40.5 766.0683 38.483617 764.5 36 764.5 c "
         "33.516386 764.5 31.5 766.0683 31.5 768 c 31.5 769.9317 33.516386 771.5 36 771.5 c s"},
        {"rectangle", ShapeType::rectangle, "1 w 1 0 0 RG 31.5 764.5 9 7 re s"},
    };
    for (const auto& c : cases) {
        OneAnnotation one(
            annot(c.type == ShapeType::circle ? "Circle" : "Square", "31 764 41 772", "/C [1 0 0] /AP << /N 5 0 R >>"),
            {rawStream(c.content, "/Type /XObject /Subtype /Form /BBox [31 764 41 772]")});
        const ShapeAnnotation s = Convert::importShape(one.annotation, 0, c.type, one.page());
        EXPECT_EQ(s.hatchPattern, HatchPattern::none) << c.name;
        EXPECT_EQ(s.opacity, 1) << c.name;
    }
}

TEST(TextMarkupImport, QuadsAndOpacity)
{
    const struct {
        const char* name;
        QByteArray entries;
        // Each quad is four points, upper pair first, reduced to the rectangle around them. Where
        // no usable quad is left (too few points, no height, or too far away), the annotation's
        // rectangle stands in, so these rows always end with at least one quad. A quad given from
        // the origin is moved by the corner 100, 500.
        std::vector<QRectF> quads;
    } cases[] = {
        {"two quads", "/QuadPoints [100 520 300 520 100 500 300 500 100 510 200 510 100 505 200 505]",
         {QRectF(100, 500, 200, 20), QRectF(100, 505, 100, 5)}},
        {"trailing partial quad", "/QuadPoints [100 520 300 520 100 500 300 500 1 2 3 4 5 6]", {QRectF(100, 500, 200, 20)}},
        {"three points", "/QuadPoints [1 2 3 4 5 6]", {QRectF(100, 500, 200, 20)}},
        {"flat quad dropped", "/QuadPoints [100 510 300 510 100 510 300 510]", {QRectF(100, 500, 200, 20)}},
        {"relative quads move", "/QuadPoints [0 20 200 20 0 0 200 0]", {QRectF(100, 500, 200, 20)}},
        {"far away dropped", "/QuadPoints [400 20 420 20 400 0 420 0]", {QRectF(100, 500, 200, 20)}},
    };
    for (const auto& c : cases) {
        OneAnnotation one(annot("Highlight", "100 500 300 520", c.entries));
        const TextMarkupAnnotation m = Convert::importTextMarkup(one.annotation, 0, TextMarkupType::highlight, PdfPage());
        EXPECT_EQ(m.quads, c.quads) << c.name;
    }

    const struct {
        const char* subtype;
        TextMarkupType type;
        QByteArray entries;
        // The order of precedence: /CA first, so 0.3 wins over a drawing at 0.6; then the
        // drawing's alpha, 0.6 for the squiggly line; then the default of the type, 0.4 for a
        // highlight and 1 for an underline.
        double opacity;
        const char* color;
    } opacities[] = {
        // Translucent without /CA or a drawing that says otherwise.
        {"Highlight", TextMarkupType::highlight, "", 0.4, "#FFD700"},
        {"Underline", TextMarkupType::underline, "", 1.0, "#FF0000"},
        {"StrikeOut", TextMarkupType::strikethrough, "/CA 0.3 /AP << /N 5 0 R >>", 0.3, "#FF0000"},
        {"Squiggly", TextMarkupType::squiggly, "/C [0 0 1] /AP << /N 5 0 R >>", 0.6, "#0000FF"},
    };
    for (const auto& o : opacities) {
        // /CA inside the graphics state is the alpha for strokes, which is why the form strokes a
        // line. Rows without /AP ignore the form.
        OneAnnotation one(annot(o.subtype, "100 500 300 520", o.entries),
                          {appearanceForm("/G gs 0 0 m 200 0 l S", "0 0 200 20", "<< /ExtGState << /G << /CA 0.6 >> >> >>")});
        const TextMarkupAnnotation m = Convert::importTextMarkup(one.annotation, 0, o.type, one.page());
        EXPECT_NEAR(m.opacity, o.opacity, 1e-6) << o.subtype;
        EXPECT_EQ(m.color, QString::fromLatin1(o.color)) << o.subtype;
    }
}

TEST(FreeTextImport, PropertiesBordersAndTurnedBoxes)
{
    // Only a rectangle and a text, so the values below are the defaults a text box gets.
    OneAnnotation plain(annot("FreeText", "100 100 300 160", "/Contents (Hello)"));
    const FreeTextAnnotation p = Convert::importFreeText(plain.annotation, 0, PdfPage());
    EXPECT_EQ(p.text, QStringLiteral("Hello"));
    EXPECT_EQ(p.fontSize, 16);
    EXPECT_EQ(p.fontName, QStringLiteral("Helvetica"));
    EXPECT_EQ(p.fontWeight, FontWeight::regular);
    EXPECT_FALSE(p.isItalic);
    // No border entries: no frame.
    EXPECT_EQ(p.borderWidth, 1);
    EXPECT_FALSE(p.borderColor);
    EXPECT_FALSE(p.backgroundColor);
    EXPECT_FALSE(p.autoSize); // far larger than its text

    // /C is the background of a text box, not its border colour. The border is black because /BS
    // gives a width and no colour is named for it. HeBo supplies both the family and the bold
    // weight.
    OneAnnotation styled(annot("FreeText", "100 100 300 160",
                               "/Contents (Hi) /DA (/HeBo 12 Tf 0 0 1 rg) /Q 2 /C [1 1 0] /BS << /W 2 >>"));
    const FreeTextAnnotation s = Convert::importFreeText(styled.annotation, 0, PdfPage());
    EXPECT_EQ(s.fontSize, 12);
    EXPECT_EQ(s.fontName, QStringLiteral("Helvetica"));
    EXPECT_EQ(s.fontWeight, FontWeight::bold);
    EXPECT_EQ(s.color, QStringLiteral("#0000FF"));
    EXPECT_EQ(s.textAlignment, TextAlignmentCode::right);
    EXPECT_EQ(s.backgroundColor, QStringLiteral("#FFFF00"));
    EXPECT_EQ(s.borderWidth, 2);
    EXPECT_EQ(s.borderColor, QStringLiteral("#000000"));

    // At an opacity of 0.005 the yellow could not be seen, so the box is expected to have no
    // background at all.
    OneAnnotation clear(annot("FreeText", "100 100 300 160", "/C [1 1 0] /CA 0.005"));
    EXPECT_FALSE(Convert::importFreeText(clear.annotation, 0, PdfPage()).backgroundColor);

    // A frame stroked 45° clockwise, 100 x 40 in its own space, border 2.
    const double c = std::cos(-M_PI / 4), sn = std::sin(-M_PI / 4);
    const QByteArray cm = QByteArray::number(c, 'f', 9) + ' ' + QByteArray::number(sn, 'f', 9) + ' '
                          + QByteArray::number(-sn, 'f', 9) + ' ' + QByteArray::number(c, 'f', 9) + " 100 100 cm ";
    OneAnnotation turned(annot("FreeText", "0 0 200 200", "/BS << /W 2 >> /AP << /N 5 0 R >>"),
                         {appearanceForm(cm + "1 0 0 RG -50 -20 m 50 -20 l 50 20 l -50 20 l h S", "0 0 200 200")});
    const FreeTextAnnotation t = Convert::importFreeText(turned.annotation, 0, turned.page());
    EXPECT_NEAR(t.rotation, 45, 1e-6);
    EXPECT_FALSE(t.autoSize);
    // The stroke's path is 100 x 40, and the border width of 2 from /BS adds 1 on every side.
    EXPECT_NEAR(t.bounds.width(), 102, 1e-6);
    EXPECT_NEAR(t.bounds.height(), 42, 1e-6);
    EXPECT_NEAR(t.bounds.center().x(), 100, 1e-6);
    // No colour entry exists here; red is read from the stroke that draws the frame.
    EXPECT_EQ(t.borderColor, QStringLiteral("#FF0000"));
}

TEST(FreeTextImport, VerticalPlacementFromTextLines)
{
    // Lines set near the top of a tall box, and near its bottom.
    const struct {
        const char* name;
        QByteArray content;
        // In a box 200 points tall, a baseline at 182 counts as top and one at 6 as bottom. At 95
        // neither edge is near, and the alignment stays unset instead of being called middle.
        std::optional<TextVerticalAlignment> expected;
    } cases[] = {
        {"top", "BT /F1 12 Tf 1 0 0 1 4 182 Tm (a) Tj ET", TextVerticalAlignment::top},
        // Set by Td alone, as MuPDF writes a text box's drawing.
        {"top, moved to", "0 0 200 200 re W n BT /F1 12 Tf 4 182 Td (a) Tj ET", TextVerticalAlignment::top},
        {"bottom", "BT /F1 12 Tf 1 0 0 1 4 6 Tm (a) Tj ET", TextVerticalAlignment::bottom},
        {"middle", "BT /F1 12 Tf 1 0 0 1 4 95 Tm (a) Tj ET", std::nullopt},
    };
    for (const auto& c : cases) {
        OneAnnotation one(annot("FreeText", "100 100 300 300", "/DA (/Helv 12 Tf 0 g) /AP << /N 5 0 R >>"),
                          {appearanceForm(c.content, "0 0 200 200")});
        const FreeTextAnnotation f = Convert::importFreeText(one.annotation, 0, one.page());
        EXPECT_EQ(f.verticalAlignment, c.expected) << c.name;
        // The clipping rectangle in one of the rows must not be mistaken for a turned frame.
        EXPECT_EQ(f.rotation, 0) << c.name;
    }
}

TEST(StickyNoteImport, BoundsIconAndOpacity)
{
    const struct {
        const char* name;
        QByteArray rect;
        QByteArray entries;
        // The 24-point note without a drawing keeps its top-left corner at (100, 724) and grows
        // down to 40 points, which puts its lower edge at 684. The same note with a drawing stays
        // at 24 x 24, even though the form's own box is 50 x 40.
        QRectF bounds;
        NoteIconType icon;
        // Here the drawing decides when there is one: /CA 1 with a drawing at 0.6 gives 0.6. /CA
        // counts in the row without a drawing.
        double opacity;
    } cases[] = {
        // Without a drawing of their own: the 40-point icon from the top-left
        // corner, or their own bounds when both sides reach 40 points.
        {"small", "100 700 124 724", "", QRectF(100, 684, 40, 40), NoteIconType::comment, 1},
        {"large", "100 700 150 740", "/VexaNoteIcon (star)", QRectF(100, 700, 50, 40), NoteIconType::star, 1},
        {"not an icon", "100 700 150 740", "/VexaNoteIcon (sun)", QRectF(100, 700, 50, 40), NoteIconType::comment, 1},
        {"constant opacity", "100 700 150 740", "/CA 0.5", QRectF(100, 700, 50, 40), NoteIconType::comment, 0.5},
        // With one: at its drawing's size, where readers draw it.
        {"small drawn", "100 700 124 724", "/AP << /N 5 0 R >>", QRectF(100, 700, 24, 24), NoteIconType::comment, 0.6},
        {"appearance alpha", "100 700 150 740", "/CA 1 /AP << /N 5 0 R >>", QRectF(100, 700, 50, 40),
         NoteIconType::comment, 0.6},
    };
    for (const auto& c : cases) {
        OneAnnotation one(annot("Text", c.rect, c.entries),
                          {appearanceForm("/G gs 0 0 1 rg 0 0 50 40 re f", "0 0 50 40", "<< /ExtGState << /G << /ca 0.6 >> >> >>")});
        const StickyNoteAnnotation n = Convert::importStickyNote(one.annotation, 0, one.page());
        EXPECT_EQ(n.bounds, c.bounds) << c.name;
        EXPECT_EQ(n.iconType, c.icon) << c.name;
        EXPECT_NEAR(n.opacity, c.opacity, 1e-6) << c.name;
        // The drawing is filled with blue, so gold in every row shows that the colour is not
        // picked up from the appearance.
        EXPECT_EQ(n.color, QStringLiteral("#FFD700")) << c.name;
    }
}

TEST(LinkImport, Targets)
{
    // Objects are numbered by their place in the list below, with the link as object 4 between the
    // pages. The page order comes from /Kids, so object 6 is the third page, index 2.
    const QByteArray pages = "<< /Type /Pages /Kids [3 0 R 5 0 R 6 0 R] /Count 3 >>";
    auto doc3 = [&](const QByteArray& link) {
        return openPdf(rawObjectsPdf({
            "<< /Type /Catalog /Pages 2 0 R >>", pages,
            "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Annots [4 0 R] >>", link,
            "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] >>",
            "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] >>",
        }));
    };
    // The dictionary is left open on purpose: each case appends its action and the closing
    // brackets. Through the full import, a link without the /VexaLink entry gives no model.
    const QByteArray head = "<< /Type /Annot /Subtype /Link /Rect [10 10 60 30] /VexaLink (1) ";
    {
        PdfDocument doc = doc3(head + "/A << /S /URI /URI (https://example.org/a) >> >>");
        const LinkAnnotation l = Convert::importLink(firstAnnotation(doc), 0, doc);
        EXPECT_EQ(l.linkType, LinkType::url);
        EXPECT_EQ(l.urlString, QStringLiteral("https://example.org/a"));
        EXPECT_EQ(l.color, QStringLiteral("#0A7AFF"));
        EXPECT_EQ(l.bounds, QRectF(10, 10, 50, 20));
    }
    {
        PdfDocument doc = doc3(head + "/A << /S /GoTo /D [6 0 R /Fit] >> /C [1 0 0] >>");
        const LinkAnnotation l = Convert::importLink(firstAnnotation(doc), 0, doc);
        EXPECT_EQ(l.linkType, LinkType::page);
        EXPECT_EQ(l.targetPageIndex, 2);
        EXPECT_EQ(l.color, QStringLiteral("#FF0000"));
        // A page reference can be turned into an index only with the document that holds the page,
        // so an empty document leaves the target unset while the call still returns a link.
        EXPECT_FALSE(Convert::importLink(firstAnnotation(doc), 0, PdfDocument()).targetPageIndex);
    }
    {
        // A named action is neither an address nor a page target. The link falls back to the url
        // type with no address, so code using it must allow for a missing string.
        PdfDocument doc = doc3(head + "/A << /S /Named /N /NextPage >> >>");
        const LinkAnnotation l = Convert::importLink(firstAnnotation(doc), 0, doc);
        EXPECT_EQ(l.linkType, LinkType::url);
        EXPECT_FALSE(l.urlString);
    }
}

TEST(ImageImport, RenderedPicturesAndCharts)
{
    // Declared before the store so that it is set up first and torn down last.
    TempEnvironment env;
    ImageStorageService images;
    const QByteArray picture = appearanceForm("1 0 0 rg 0 0 100 50 re f", "0 0 100 50");

    OneAnnotation stamp(annot("Stamp", "200 300 300 350", "/AP << /N 5 0 R >>"), {picture});
    const auto image = Convert::importAsImage(stamp.annotation, 1, &images);
    ASSERT_TRUE(image);
    // The file is named after the model's own id, in upper case and without braces, which ties the
    // stored picture to its model.
    EXPECT_EQ(image->imageFileName, image->id.toString(QUuid::WithoutBraces).toUpper() + QStringLiteral(".png"));
    EXPECT_EQ(image->originalSize, QSizeF(100, 50));
    EXPECT_EQ(image->bounds, QRectF(200, 300, 100, 50));
    EXPECT_EQ(image->pageIndex, 1);
    // A missing path becomes an empty one, which loads as a null image, so the size check below
    // fails cleanly.
    const QImage png(images.pathForName(image->imageFileName).value_or(QString()));
    // Two pixels per point: the 100 x 50 stamp is stored at 200 x 100, while originalSize stays in
    // points. The pixel tested next is the middle of the picture.
    EXPECT_EQ(png.size(), QSize(200, 100));
    EXPECT_EQ(png.pixelColor(100, 50).red(), 255);
    EXPECT_TRUE(images.loadImage(image->imageFileName));

    // Half a point wide, too thin to be made into a picture, even with a drawing and a store at
    // hand.
    OneAnnotation thin(annot("Stamp", "200 300 200.5 340", "/AP << /N 5 0 R >>"), {picture});
    EXPECT_FALSE(Convert::importAsImage(thin.annotation, 0, &images));
    EXPECT_FALSE(Convert::importAsImage(stamp.annotation, 0, nullptr));

    const std::string spec = ChartSpec::defaultSpec().toJson()->dump();
    // The text goes into a PDF string in parentheses, where backslashes and parentheses need
    // escaping. Backslashes must come first: done last, the step would double those just added,
    // and "(" would end up as two backslashes and a bare parenthesis.
    QByteArray escaped = QByteArray::fromStdString(spec).replace("\\", "\\\\").replace("(", "\\(").replace(")", "\\)");
    OneAnnotation chartStamp(annot("Stamp", "200 300 300 350", "/AP << /N 5 0 R >> /ZezoRirudIver (" + escaped + ")"),
                             {picture});
    const auto chart = Convert::importChartStamp(chartStamp.annotation, 0, &images);
    ASSERT_TRUE(chart);
    // The whole specification has to survive the trip through JSON and the PDF string, so any
    // escaping mistake shows up here.
    EXPECT_EQ(chart->spec, ChartSpec::defaultSpec());
    EXPECT_EQ(chart->imageFileName, chart->id.toString(QUuid::WithoutBraces).toUpper() + QStringLiteral(".png"));
    EXPECT_EQ(chart->originalSize, QSizeF(100, 50));

    // Valid JSON, but not a chart specification. The chart reader must decline it so that the
    // stamp can still come in as an ordinary picture of its appearance, which the call through
    // importAnnotation checks.
    OneAnnotation notChart(annot("Stamp", "200 300 300 350", "/AP << /N 5 0 R >> /ZezoRirudIver ({\"kind\":1})"), {picture});
    EXPECT_FALSE(Convert::importChartStamp(notChart.annotation, 0, &images));
    const auto fallback = Convert::importAnnotation(notChart.annotation, 0, &images, notChart.doc);
    ASSERT_TRUE(fallback);
    EXPECT_TRUE(fallback->is<ImageAnnotation>());
}
