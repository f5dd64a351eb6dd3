// Reading a page's forms for Edit Text: only what the page draws is read,
// each form and font once, four levels deep at most and never a form
// inside itself.

#include "pagetext/PDFTextEditEngine.h"
#include "platform/pdf/PdfDocument.h"

#include "ExternalTools.h"
#include "PageTextFixtures.h"
#include "support/ProcessorTime.h"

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

int formsIn(const LocatableStream& stream)
{
    int count = 0;
    for (const auto& [name, child] : stream.children)
        count += 1 + formsIn(*child);
    return count;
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

// Each record's form path as "A/B" ("" for the page), in drawing order.
std::vector<std::string> pathsOf(const std::vector<LocatedRecord>& records)
{
    std::vector<std::string> paths;
    for (const LocatedRecord& record : records)
        paths.push_back(record.path.join('/').toStdString());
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
    // Expanding every listed form four levels deep grew 8 + 8^2 + 8^3 + 8^4
    // forms here; with 24 forms and 16 fonts it filled the memory within a
    // minute. Only the forms drawn are read.
    auto small = PdfDocument::openData(formLatticePdf(8, 4));
    ASSERT_TRUE(small.ok());
    auto tree = Engine::readPageForEditing(small.value(), 0);
    ASSERT_TRUE(tree.ok());
    // Four levels of two drawn forms each: 1 + 2 + 4 + 8.
    ASSERT_EQ(formsIn(*tree.value()), 15);

    const QByteArray large = formLatticePdf(24, 16);
    // Counted in processor time, which other work on the machine does not stretch.
    const qint64 spent = test::processorMs();
    const QList<QRectF> rects = Engine::editableGlyphRects(0, large);
    EXPECT_LT(test::processorMs() - spent, 20000);
    // One "A" in each drawn form.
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
        std::vector<std::string> paths;
    } cases[] = {
        {"a form that draws itself", showA, showB, showS + " 1 0 0 1 5 5 cm /S Do", {"A", "S"}},
        {"two forms that draw each other", showA + " /B Do", showB + " 1 0 0 1 5 5 cm /A Do", showS,
         {"A", "A/B", "S"}},
        {"one form drawn twice below another", showA + " /B Do 1 0 0 1 0 50 cm /B Do", showB, showS + " /B Do",
         {"A", "A/B", "A/B", "S", "S/B"}},
    };
    for (const auto& c : cases) {
        const QByteArray pdf = threeFormsPdf(c.a, c.b, c.s);
        EXPECT_EQ(pathsOf(locatePage(pdf)), c.paths) << c.name;
        // A renderer paints each of these once as well.
        if (hasTool("mutool")) {
            EXPECT_EQ(size_t(mutoolText(pdf, 1).count(QRegularExpression(QStringLiteral("[ABS]")))), c.paths.size())
                << c.name;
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
    ASSERT_EQ(pathsOf(records), (std::vector<std::string>{"", "A", "A/B", "A", "A/B"}));
    // Each show's first glyph: the page's in Helvetica, the forms' in the
    // narrow font of /A's resources (which /B reads too), moved by the
    // page's matrices and /A's /Matrix.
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
