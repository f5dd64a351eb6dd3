#include <gtest/gtest.h>

#include <cmath>

#include "ImportFixtures.h"
#include "interchange/AppearanceRotationReader.h"
#include "platform/pdf/PdfObject.h"

using namespace davu;
using namespace davu::test;
namespace Reader = davu::AppearanceRotationReader;

namespace {

std::optional<Reader::Result> scan(const QByteArray& content)
{
    return Reader::scan(content, PdfObject(), std::nullopt, std::nullopt);
}

bool nearTransform(const QTransform& a, const QTransform& b)
{
    return std::abs(a.m11() - b.m11()) < 1e-9 && std::abs(a.m12() - b.m12()) < 1e-9 && std::abs(a.m21() - b.m21()) < 1e-9
           && std::abs(a.m22() - b.m22()) < 1e-9 && std::abs(a.dx() - b.dx()) < 1e-9 && std::abs(a.dy() - b.dy()) < 1e-9;
}

} // namespace

TEST(AppearanceRotationReader, PathsAndPaints)
{
    const double c = std::cos(M_PI / 4), s = std::sin(M_PI / 4);
    const QByteArray rotate = QByteArray::number(c, 'f', 12) + ' ' + QByteArray::number(s, 'f', 12) + ' '
                              + QByteArray::number(-s, 'f', 12) + ' ' + QByteArray::number(c, 'f', 12) + " 0 0 cm ";
    auto line = scan(rotate + "0 0 m 10 0 l S");
    ASSERT_TRUE(line);
    ASSERT_EQ(line->lineSegments.size(), 1u);
    EXPECT_EQ(line->lineSegments[0].p0, QPointF(0, 0));
    EXPECT_EQ(line->lineSegments[0].p1, QPointF(10, 0));
    EXPECT_TRUE(nearTransform(line->lineSegments[0].ctm, QTransform(c, s, -s, c, 0, 0)));
    ASSERT_EQ(line->paints.size(), 1u);
    EXPECT_EQ(line->paints[0].op, QStringLiteral("S"));
    EXPECT_EQ(line->paints[0].anchors, (std::vector<QPointF>{{0, 0}, {10, 0}}));

    auto rect = scan("10 20 30 40 re f");
    ASSERT_TRUE(rect);
    ASSERT_EQ(rect->paints.size(), 1u);
    EXPECT_EQ(rect->paints[0].op, QStringLiteral("f"));
    EXPECT_TRUE(rect->paints[0].usedRe);
    EXPECT_EQ(rect->paints[0].anchors, (std::vector<QPointF>{{10, 20}, {40, 20}, {40, 60}, {10, 60}}));
    EXPECT_TRUE(rect->lineSegments.empty());

    const QByteArray ellipse = "0 10 m 5 10 10 5 10 0 c 10 -5 5 -10 0 -10 c -5 -10 -10 -5 -10 0 c "
                               "-10 5 -5 10 0 10 c h ";
    auto filled = scan(ellipse + "f");
    ASSERT_TRUE(filled);
    EXPECT_EQ(filled->curvedFillSubpaths, 1);
    EXPECT_EQ(filled->paints[0].points.size(), 13u); // control points included
    EXPECT_EQ(filled->paints[0].anchors.size(), 5u);
    auto stroked = scan(ellipse + "S");
    ASSERT_TRUE(stroked);
    EXPECT_EQ(stroked->curvedFillSubpaths, 0);

    // Closing forms paint without closing first; "n" captures nothing.
    auto mixed = scan("0 0 m 5 5 l b 0 0 m 9 9 l n 1 1 m 2 2 l s");
    ASSERT_TRUE(mixed);
    ASSERT_EQ(mixed->paints.size(), 2u);
    EXPECT_EQ(mixed->paints[0].op, QStringLiteral("B"));
    EXPECT_EQ(mixed->paints[1].op, QStringLiteral("S"));
    EXPECT_EQ(mixed->lineSegments.size(), 2u);

    EXPECT_FALSE(scan("BT /F1 12 Tf ET 0 0 m"));          // nothing of interest
    EXPECT_FALSE(scan("q 1 0 0 1 5 5 cm Q 0 0 m 1 1"));   // operands missing: skipped
}

TEST(AppearanceRotationReader, TextAndMatrices)
{
    auto outside = scan("1 0 0 1 50 60 Tm BT (a) Tj ET 0 0 m 1 1 l S");
    ASSERT_TRUE(outside);
    EXPECT_FALSE(outside->textMatrix); // "Tm" outside a text object does not count
    ASSERT_EQ(outside->textOrigins.size(), 1u);
    EXPECT_EQ(outside->textOrigins[0], QPointF(0, 0)); // "BT" resets the text matrix

    auto text = scan("2 0 0 2 10 10 cm BT 1 0 0 1 5 6 Tm (a) Tj 0 -14 Td (b) Tj 12 TL T* (c) Tj "
                     "1 0 0 1 99 99 Tm ET");
    ASSERT_TRUE(text);
    EXPECT_EQ(text->textMatrix, QTransform(1, 0, 0, 1, 5, 6)); // only the first one
    EXPECT_EQ(text->textOrigins, (std::vector<QPointF>{{20, 22}, {20, -6}, {20, -30}}));

    // "Q" without "q" drops to the identity, not to the form matrix.
    auto unbalanced = Reader::scan("Q 0 0 m 10 0 l S", PdfObject(), QTransform(2, 0, 0, 2, 0, 0), QRectF(0, 0, 10, 10));
    ASSERT_TRUE(unbalanced);
    EXPECT_EQ(unbalanced->paints[0].ctm, QTransform());
    EXPECT_EQ(unbalanced->bbox, QRectF(0, 0, 20, 20));
}

TEST(AppearanceRotationReader, StrokeColours)
{
    const struct {
        const char* content;
        std::optional<QString> hex;
    } cases[] = {
        {"1 0 0 RG 0 0 m 5 5 l S 0 0 1 RG 0 0 m 5 5 l S", QStringLiteral("#FF0000")},
        {"0 0 m 5 5 l S 0 0 1 RG 0 0 m 5 5 l S", QStringLiteral("#0000FF")}, // the first had none
        {"0 0 m 5 5 l S", std::nullopt},
        {"0 0 m 5 5 l f 0 0 1 RG 0 0 m 5 5 l S", QStringLiteral("#0000FF")},
        {"0.5 G 0 0 m 5 5 l S", QStringLiteral("#808080")},
        {"0 1 1 0 K 0 0 m 5 5 l S", QStringLiteral("#FF0000")},
        {"1 0 0 RG 0 0 2 SC 0 0 m 5 5 l S", QStringLiteral("#FF0000")}, // out of range: unchanged
        {"1 0 0 RG 0.2 0 1 0 SCN 0 0 m 5 5 l S", QStringLiteral("#00FF00")}, // four: the last three
        {"1 0 0 RG 0 SC 0 0 m 5 5 l S", QStringLiteral("#FF0000")},
    };
    for (const auto& c : cases) {
        auto r = scan(c.content);
        ASSERT_TRUE(r) << c.content;
        EXPECT_EQ(r->strokeColorHex, c.hex) << c.content;
    }
}

// Alpha from graphics states, and the matching of the annotation's entry in
// the page's /Annots: within one point, the same subtype first.
TEST(AppearanceRotationReader, FindsTheStreamAndReadsAlpha)
{
    const QByteArray gs = "<< /ExtGState << /A << /ca 0.5 /CA 0.3 >> /B << /ca 0.01 /CA 1.0 >> >> >>";
    const QByteArray square = "<< /Type /Annot /Subtype /Square /Rect [100 100 200 150] /AP << /N 7 0 R >> >>";
    const QByteArray circle = "<< /Type /Annot /Subtype /Circle /Rect [100.9 100.9 200.9 150.9] /AP << /N 8 0 R >> >>";
    const QByteArray other = "<< /Type /Annot /Subtype /Ink /Rect [300 300 310 310] /AP << /N << /On 7 0 R >> >> >>";
    PdfDocument doc = openPdf(annotatedPdf({circle, square, other},
                                           {appearanceForm("/A gs /B gs 0 0 m 10 0 l S", "0 0 100 50", gs),
                                            appearanceForm("0 0 m 20 0 l S", "0 0 100 50")}));
    const QList<PdfAnnotation> annots = doc.page(0).annotations();
    ASSERT_EQ(annots.size(), 3);
    const PdfPage page = doc.page(0);

    // The Square finds its own stream although the Circle comes first.
    auto sq = Reader::read(annots[1], page);
    ASSERT_TRUE(sq);
    EXPECT_EQ(sq->paints[0].anchors.back(), QPointF(10, 0));
    ASSERT_TRUE(sq->minAlpha);
    EXPECT_NEAR(*sq->minAlpha, 0.3, 1e-6);
    // The Circle, 0.9 points off, matches its own entry.
    auto ci = Reader::read(annots[0], page);
    ASSERT_TRUE(ci);
    EXPECT_EQ(ci->paints[0].anchors.back(), QPointF(20, 0));
    // A dictionary of appearance states is no stream.
    EXPECT_FALSE(Reader::read(annots[2], page));

    PdfDocument noResources = openPdf(annotatedPdf(
        {"<< /Type /Annot /Subtype /Square /Rect [0 0 10 10] /AP << /N 5 0 R >> >>"},
        {rawStream("0 0 m 10 0 l S", "/Subtype /Form /BBox [0 0 10 10]")}));
    EXPECT_FALSE(Reader::read(firstAnnotation(noResources), noResources.page(0)));
}

// Two entries with the same rectangle and no subtype match: the first wins;
// 1.0 point off in one direction no longer matches.
TEST(AppearanceRotationReader, RectangleTolerance)
{
    const struct {
        const char* otherRect;
        bool matches;
    } cases[] = {
        {"[100.9 100.9 200.9 150.9]", true},
        {"[99.1 99.1 199.1 149.1]", true},
        {"[101 100 201 150]", false},
        {"[100 100 200 151]", false},
    };
    for (const auto& c : cases) {
        // The Ink's own entry has no appearance; the Stamp's rectangle is compared with the Ink's bounds.
        PdfDocument doc = openPdf(annotatedPdf(
            {"<< /Type /Annot /Subtype /Ink /Rect [100 100 200 150] >>",
             "<< /Type /Annot /Subtype /Stamp /Rect " + QByteArray(c.otherRect) + " /AP << /N 6 0 R >> >>"},
            {appearanceForm("0 0 m 10 0 l S", "0 0 100 50")}));
        EXPECT_EQ(Reader::read(firstAnnotation(doc), doc.page(0)).has_value(), c.matches) << c.otherRect;
    }
}

// Drawings placed as a Form XObject inside the appearance are read in place:
// under the form's matrix, with its own resources; a form that draws itself
// is entered once.
TEST(AppearanceRotationReader, FollowsDrawnForms)
{
    const QByteArray outer = appearanceForm("q 1 0 0 1 10 20 cm /Fm0 Do Q 0 0 m 5 0 l S", "0 0 100 100",
                                            "<< /XObject << /Fm0 6 0 R >> >>");
    const QByteArray inner = rawStream("/G gs 1 0 0 -1 0 50 cm 0 0 1 rg 0 0 m 30 0 l 30 2 l 0 2 l h f /Fm0 Do",
                                       "/Type /XObject /Subtype /Form /BBox [0 0 50 50] /Matrix [2 0 0 2 0 0] "
                                       "/Resources << /ExtGState << /G << /ca 0.4 >> >> /XObject << /Fm0 6 0 R >> >>");
    PdfDocument doc = openPdf(annotatedPdf(
        {"<< /Type /Annot /Subtype /Square /Rect [0 0 100 100] /AP << /N 5 0 R >> >>"}, {outer, inner}));
    const auto r = Reader::read(firstAnnotation(doc), doc.page(0));
    ASSERT_TRUE(r);
    ASSERT_TRUE(r->minAlpha);
    EXPECT_NEAR(*r->minAlpha, 0.4, 1e-6);
    ASSERT_EQ(r->paints.size(), 2u); // the inner fill once, then the outer stroke
    EXPECT_EQ(r->paints[0].ctm, QTransform(1, 0, 0, -1, 0, 50) * QTransform(2, 0, 0, 2, 0, 0) * QTransform(1, 0, 0, 1, 10, 20));
    EXPECT_EQ(r->paints[0].fillColorHex, QStringLiteral("#0000FF"));
    EXPECT_EQ(r->paints[1].ctm, QTransform());
    // The thin filled outline counts as the line it draws.
    ASSERT_EQ(r->lineSegments.size(), 2u);
    EXPECT_EQ(r->lineSegments[0].p0, QPointF(0, 1));
    EXPECT_EQ(r->lineSegments[0].p1, QPointF(30, 1));
}

// Whether an appearance may fill is read from its bytes and those of the
// forms it draws: every fill operator, and every object it cannot follow,
// says it may; strokes alone, images, and a stream the reader would not
// read say it does not, and the reader then finds no fill either.
TEST(AppearanceRotationReader, MayFillFromTheBytes)
{
    const struct {
        QByteArray content;
        bool mayFill;
    } cases[] = {
        {"2 w 1 0 0 RG 0 0 m 10 10 l 20 0 l S", false},
        {"0 0 m 10 0 l 10 10 l s [3] 0 d 0 0 10 10 re S", false},
        {"0 0 10 10 re f", true},
        {"0 0 10 10 re\nF", true},
        {"0 0 10 10 re f*", true},
        {"0 0 10 10 re B", true},
        {"0 0 10 10 re B*", true},
        {"0 0 m 10 0 l 10 10 l b", true},
        {"0 0 m 10 0 l 10 10 l b*", true},
        {"q/Fm0 Do Q", true},       // a form that fills
        {"q /Fm1 Do Q", false},     // a form of strokes alone
        {"/Im0 Do /Fm1 Do", false}, // and an image
        {"/Missing Do", true},      // not found: may fill
        {"/Fm#30 Do", true},        // a name with escapes is not looked up
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.content.constData());
        OneAnnotation one(
            annot("Ink", "0 0 100 50", "/AP << /N 5 0 R >>"),
            {appearanceForm(c.content, "0 0 100 50", "<< /XObject << /Fm0 6 0 R /Fm1 7 0 R /Im0 8 0 R >> >>"),
             appearanceForm("0 0 10 10 re f", "0 0 10 10"), appearanceForm("0 0 m 10 10 l S", "0 0 10 10"),
             rawStream(QByteArray(3, '\xff'), "/Type /XObject /Subtype /Image /Width 1 /Height 1 "
                                              "/ColorSpace /DeviceRGB /BitsPerComponent 8")});
        EXPECT_EQ(Reader::mayFill(one.annotation, one.page()), c.mayFill);
        if (!c.mayFill) {
            const auto read = Reader::read(one.annotation, one.page());
            ASSERT_TRUE(read);
            for (const auto& paint : read->paints)
                EXPECT_EQ(paint.op, QStringLiteral("S"));
        }
    }
    OneAnnotation bare(annot("Ink", "0 0 10 10", "/AP << /N 5 0 R >>"),
                       {rawStream("0 0 10 10 re f", "/Subtype /Form /BBox [0 0 10 10]")});
    EXPECT_FALSE(Reader::mayFill(bare.annotation, bare.page()));
    EXPECT_FALSE(Reader::read(bare.annotation, bare.page()));
}
