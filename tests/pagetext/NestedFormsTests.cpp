// Reading a page's forms for Edit Text: only what the page draws is read,
// each form and font once, four levels deep at most and never a form
// inside itself.

#include "pagetext/PDFTextEditEngine.h"
#include "platform/pdf/PdfDocument.h"

#include "ExternalTools.h"
#include "PageTextFixtures.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace davu;
using namespace davu::test;
using Engine = PDFTextEditEngine;

namespace {

const QByteArray nestedFormEntries = "/Type /XObject /Subtype /Form /BBox [0 0 600 600]";

// As some layout programs write: every form lists every form and every font
// in resources of its own, while each draws only two others. Form i shows
// "A" at (10, 10 * i) and draws forms i + 1 and i + 2.
QByteArray formLatticePdf(int forms, int fonts)
{
    const int firstForm = 5;
    const int firstFont = firstForm + forms;
    QByteArray resources = "<< /XObject <<";
    for (int i = 0; i < forms; ++i)
        resources += " /R" + QByteArray::number(i) + " " + QByteArray::number(firstForm + i) + " 0 R";
    resources += " >> /Font <<";
    for (int i = 0; i < fonts; ++i)
        resources += " /F" + QByteArray::number(i) + " " + QByteArray::number(firstFont + i) + " 0 R";
    resources += " >> >>";

    QList<QByteArray> bodies = {
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 600 600] /Contents 4 0 R /Resources " + resources + " >>",
        rawStream("/R0 Do"),
    };
    for (int i = 0; i < forms; ++i) {
        QByteArray content = "BT /F" + QByteArray::number(i % fonts) + " 10 Tf 10 " + QByteArray::number(10 * i)
            + " Td (A) Tj ET";
        for (int next : {i + 1, i + 2}) {
            if (next < forms)
                content += " /R" + QByteArray::number(next) + " Do";
        }
        bodies.append(rawStream(content, nestedFormEntries + " /Resources " + resources));
    }
    for (int i = 0; i < fonts; ++i)
        bodies.append(helvetica);
    return rawObjectsPdf(bodies);
}

// Forms 5 and 6 on a page that draws /A then /S; `a`, `b` and `s` are their
// contents, form 7 is /B.
QByteArray threeFormsPdf(const QByteArray& a, const QByteArray& b, const QByteArray& s)
{
    const QByteArray resources = "/Resources << /Font << /F1 8 0 R >> /XObject << /A 5 0 R /B 7 0 R /S 6 0 R >> >>";
    return rawObjectsPdf({
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 400 400] /Contents 4 0 R " + resources + " >>",
        rawStream("/A Do /S Do"),
        rawStream(a, nestedFormEntries + " " + resources),
        rawStream(s, nestedFormEntries + " " + resources),
        rawStream(b, nestedFormEntries + " " + resources),
        helvetica,
    });
}

std::vector<LocatedRecord> locatePage(const QByteArray& pdf)
{
    auto document = PdfDocument::openData(pdf);
    EXPECT_TRUE(document.ok());
    if (!document.ok())
        return {};
    auto root = Engine::readPageForEditing(document.value(), 0);
    EXPECT_TRUE(root.ok());
    if (!root.ok())
        return {};
    return TextRunLocator::locate(*root.value(), QTransform());
}

QList<QStringList> pathsOf(const std::vector<LocatedRecord>& records)
{
    QList<QStringList> paths;
    for (const LocatedRecord& record : records)
        paths.append(record.path);
    return paths;
}

std::optional<QRectF> firstGlyphRect(const LocatedRecord& record)
{
    for (const ShowItem& item : record.op.items) {
        if (const auto* glyph = std::get_if<LocatedGlyph>(&item))
            return glyph->rect;
    }
    return std::nullopt;
}

} // namespace

TEST(NestedForms, aPageWhoseFormsListEveryOtherFormIsReadInAMoment)
{
    // Expanding every listed form four levels deep made 24^4 trees of
    // forms here, each measuring 16 fonts again: minutes for one page.
    const QByteArray pdf = formLatticePdf(24, 16);
    QElapsedTimer timer;
    timer.start();
    const QList<QRectF> rects = Engine::editableGlyphRects(0, pdf);
    EXPECT_LT(timer.elapsed(), 20000);
    // One "A" per drawn form, four levels of two each: 1 + 2 + 4 + 8.
    EXPECT_EQ(rects.size(), 15);
}

TEST(NestedForms, aFormIsNeverReadInsideItself)
{
    const QByteArray showA = "BT /F1 10 Tf 10 10 Td (A) Tj ET";
    const QByteArray showB = "BT /F1 10 Tf 10 100 Td (B) Tj ET";
    const QByteArray showS = "BT /F1 10 Tf 10 200 Td (S) Tj ET";
    const struct {
        const char* name;
        QByteArray a, b, s;
        QList<QStringList> paths;
    } cases[] = {
        {"a form that draws itself", showA, showB, showS + " 1 0 0 1 5 5 cm /S Do", {{"A"}, {"S"}}},
        {"two forms that draw each other", showA + " /B Do", showB + " 1 0 0 1 5 5 cm /A Do", showS,
         {{"A"}, {"A", "B"}, {"S"}}},
        {"one form drawn twice below another", showA + " /B Do 1 0 0 1 0 50 cm /B Do", showB, showS + " /B Do",
         {{"A"}, {"A", "B"}, {"A", "B"}, {"S"}, {"S", "B"}}},
    };
    for (const auto& c : cases) {
        const QByteArray pdf = threeFormsPdf(c.a, c.b, c.s);
        EXPECT_EQ(pathsOf(locatePage(pdf)), c.paths) << c.name;
        // A renderer paints each of these once as well.
        if (hasTool("mutool")) {
            EXPECT_EQ(mutoolText(pdf, 1).count(QRegularExpression(QStringLiteral("[ABS]"))), c.paths.size()) << c.name;
        }
    }
}

TEST(NestedForms, formsDrawnFromSeveralPlacesKeepTheirPathsAndPositions)
{
    // The page draws /A twice, moved; /A draws /B, which has no resources
    // of its own and so reads /A's (where /F1 is another font object and /B
    // another form than the page's). /Unused shows text but is never drawn,
    // /Missing is listed nowhere.
    const QByteArray narrowFont = "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /FirstChar 65 /LastChar 66 "
                                  "/Widths [250 250] >>";
    const QByteArray pdf = rawObjectsPdf({
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 400 400] /Contents 4 0 R /Resources << /Font << /F1 9 0 R >> "
        "/XObject << /A 5 0 R /B 7 0 R /Unused 8 0 R >> >> >>",
        rawStream("BT /F1 10 Tf 300 300 Td (B) Tj ET q 1 0 0 1 100 0 cm /A Do Q /Missing Do 1 0 0 1 200 0 cm /A Do"),
        rawStream("BT /F1 10 Tf 10 10 Td (AB) Tj ET /B Do",
                  nestedFormEntries + " /Matrix [1 0 0 1 0 20] /Resources << /Font << /F1 10 0 R >> /XObject << /B 6 0 R >> >>"),
        rawStream("BT /F1 10 Tf 10 50 Td (BA) Tj ET", nestedFormEntries),
        rawStream("BT /F1 10 Tf 10 90 Td (X) Tj ET", nestedFormEntries),
        rawStream("BT /F1 10 Tf 10 90 Td (U) Tj ET", nestedFormEntries),
        helvetica,
        narrowFont,
    });
    const std::vector<LocatedRecord> records = locatePage(pdf);
    const QList<QStringList> paths = {{}, {"A"}, {"A", "B"}, {"A"}, {"A", "B"}};
    ASSERT_EQ(pathsOf(records), paths);
    // x of the first glyph and width of the show's first glyph: the page in
    // Helvetica, the forms in the narrow font they inherit, moved by the
    // page's matrix and /A's /Matrix.
    const struct {
        double x, y, width;
    } expected[] = {{300, 298, 6.67}, {110, 28, 2.5}, {110, 68, 2.5}, {210, 28, 2.5}, {210, 68, 2.5}};
    for (size_t i = 0; i < records.size(); ++i) {
        const auto rect = firstGlyphRect(records[i]);
        ASSERT_TRUE(rect) << i;
        EXPECT_NEAR(rect->x(), expected[i].x, 1e-6) << i;
        EXPECT_NEAR(rect->y(), expected[i].y, 1e-6) << i;
        EXPECT_NEAR(rect->width(), expected[i].width, 1e-6) << i;
        EXPECT_TRUE(records[i].op.fontSupported) << i;
    }
}
