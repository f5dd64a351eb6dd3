#include <gtest/gtest.h>

#include <cmath>

#include "ImportFixtures.h"
#include "interchange/NativePDFAnnotationConverter_Import.h"
#include "model/ImageStorageService.h"
#include "support/TempEnvironment.h"

using namespace davu;
using namespace davu::test;
namespace Convert = davu::NativePDFAnnotationConverter;

// Appearance streams in the forms other producers write them: turns given by
// the form's /Matrix or by "cm", filled ink outlines, callout outlines.
TEST(ProducerAppearances, TurnsAndOutlines)
{
    TempEnvironment env;
    ImageStorageService images;
    const double c30 = std::cos(M_PI / 6), s30 = std::sin(M_PI / 6);
    const QByteArray turn30 = QByteArray::number(c30, 'f', 9) + ' ' + QByteArray::number(-s30, 'f', 9) + ' '
                              + QByteArray::number(s30, 'f', 9) + ' ' + QByteArray::number(c30, 'f', 9);
    const QByteArray box = "-30 -15 m 30 -15 l 30 15 l -30 15 l h S";

    // The turn in the form matrix, the path upright inside it.
    OneAnnotation byMatrix(annot("Square", "0 0 100 100", "/BS << /W 1 >> /AP << /N 5 0 R >>"),
                           {appearanceForm("1 0 0 1 50 50 cm " + box, "-50 -50 50 50", "<< >>",
                                           "/Matrix [" + turn30 + " 0 0]")});
    const ShapeAnnotation m = Convert::importShape(byMatrix.annotation, 0, ShapeType::rectangle, byMatrix.page());
    EXPECT_NEAR(m.rotation, 30, 1e-6);
    EXPECT_NEAR(m.bounds.width(), 61, 1e-6);
    EXPECT_NEAR(m.bounds.height(), 31, 1e-6);

    // An ellipse of four Bézier arcs under "cm".
    const QByteArray ellipse = "30 0 m 30 8 17 15 0 15 c -17 15 -30 8 -30 0 c -30 -8 -17 -15 0 -15 c "
                               "17 -15 30 -8 30 0 c h S";
    OneAnnotation oval(annot("Circle", "0 0 100 100", "/BS << /W 1 >> /AP << /N 5 0 R >>"),
                       {appearanceForm(turn30 + " 50 50 cm " + ellipse, "0 0 100 100")});
    const ShapeAnnotation e = Convert::importShape(oval.annotation, 0, ShapeType::circle, oval.page());
    EXPECT_NEAR(e.rotation, 30, 1e-6);
    EXPECT_NEAR(e.bounds.width(), 61, 1e-6);

    // A callout outline ending in its pointer: a, m, b the last three anchors.
    OneAnnotation callout(annot("FreeText", "0 0 200 200", "/IT /FreeTextCallout /BS << /W 2 >> /AP << /N 5 0 R >>"),
                          {appearanceForm(turn30 + " 100 100 cm -50 20 m 0 0 l 5 -10 l 20 0 l S", "0 0 200 200")});
    const ShapeAnnotation co = Convert::importCallout(callout.annotation, 0, callout.page());
    EXPECT_EQ(co.shapeType, ShapeType::callout);
    EXPECT_NEAR(co.rotation, 30, 1e-6);
    EXPECT_NEAR(co.bounds.width(), 102, 1e-6); // 5 × 20 plus the line width
    EXPECT_NEAR(co.bounds.height(), 42, 1e-6); // 4 × 10 plus the line width

    // Ink drawn as filled outlines comes back as a picture, unless it carries our widths.
    const QByteArray outline = appearanceForm("0 0 1 rg 10 10 m 90 20 l 90 30 l 10 20 l h f", "0 0 100 100");
    OneAnnotation filled(annot("Ink", "0 0 100 100", "/InkList [[10 15 90 25]] /AP << /N 5 0 R >>"), {outline});
    const auto picture = Convert::importAnnotation(filled.annotation, 0, &images, filled.doc);
    ASSERT_TRUE(picture);
    EXPECT_TRUE(picture->is<ImageAnnotation>());
    OneAnnotation ours(annot("Ink", "0 0 100 100", "/InkList [[10 15 90 25]] /VexaBrushW (3,5) /AP << /N 5 0 R >>"),
                       {outline});
    const auto ink = Convert::importAnnotation(ours.annotation, 0, &images, ours.doc);
    ASSERT_TRUE(ink && ink->is<InkAnnotation>());
    EXPECT_EQ(ink->as<InkAnnotation>()->pointWidths, (std::vector<std::vector<double>>{{3, 5}}));
}

// Drawings recorded top-down and placed as a form, as our own appearances
// are: a turned frame drawn with "re", hatch strokes and ink lines recorded
// as thin filled outlines.
TEST(ProducerAppearances, RecordedDrawings)
{
    auto placed = [](const QByteArray& content, const QByteArray& size) {
        return QList<QByteArray>{
            appearanceForm("q 1 0 0 1 0 0 cm /Fm0 Do Q", "0 0 " + size, "<< /XObject << /Fm0 6 0 R >> >>"),
            rawStream("1 0 0 -1 0 " + size.split(' ').last() + " cm " + content,
                      "/Type /XObject /Subtype /Form /BBox [0 0 " + size + "] /Resources << >>")};
    };
    // A 45° frame: the recording's flip and a turn that mirrors it back.
    OneAnnotation turned(annot("FreeText", "0 0 200 200", "/BS << /W 2 >> /AP << /N 5 0 R >>"),
                         placed("0.707106781 0.707106781 0.707106781 -0.707106781 100 100 cm 0.752941 0.12549 0.12549 RG "
                                "2 w -50 -20 100 40 re S",
                                "200 200"));
    const FreeTextAnnotation t = Convert::importFreeText(turned.annotation, 0, turned.page());
    EXPECT_NEAR(std::abs(t.rotation), 45, 1e-6);
    EXPECT_NEAR(t.bounds.width(), 102, 1e-6);
    EXPECT_EQ(t.borderColor, QStringLiteral("#C02020"));

    QByteArray lines = "0 0 1 rg ";
    for (int i = 0; i < 6; ++i) {
        const QByteArray y = QByteArray::number(5 + 10 * i), y2 = QByteArray::number(5.75 + 10 * i);
        lines += "0 " + y + " m 70 " + y + " l 70 " + y2 + " l 0 " + y2 + " l 0 " + y + " l h ";
    }
    OneAnnotation hatched(annot("Square", "0 0 70 60", "/AP << /N 5 0 R >>"), placed(lines + "f", "70 60"));
    EXPECT_EQ(Convert::importShape(hatched.annotation, 0, ShapeType::rectangle, hatched.page()).hatchPattern,
              HatchPattern::horizontal);

    // A 3-point ink line recorded as its outline is still a line, not a filled shape.
    OneAnnotation ink(annot("Ink", "0 0 100 100", "/BS << /W 3 >> /InkList [[10 50 90 50]] /AP << /N 5 0 R >>"),
                      placed("0 0 1 rg 10 48.5 m 90 48.5 l 90 51.5 l 10 51.5 l h f", "100 100"));
    EXPECT_FALSE(Convert::hasFilledAppearance(ink.annotation, ink.page()));

    // Without any appearance stream the page draws a plain shape: no hatching is read into it.
    OneAnnotation plain(annot("Circle", "0 0 120 80", "/BS << /W 2 /S /D /D [2 3] >>"));
    EXPECT_EQ(Convert::importShape(plain.annotation, 0, ShapeType::circle, plain.page()).hatchPattern, HatchPattern::none);
}
