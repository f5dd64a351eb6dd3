/*
 * Applies edit requests to small handwritten PDFs and checks the bytes, objects and rendered pages
 * that come back. A request can name regions to clear, a cover to paint and a text with its frame;
 * the result is either the whole new PDF or a failure holding an engine error or a parse error.
 * The inputs are built from raw bodies, so their object numbers and stream texts are known, and a
 * rewritten object can be told from a copied one. The last tests ask which glyphs count as
 * editable, given nested forms, render modes and bad input.
 */
#include "pagetext/PDFTextEditEngine.h"
#include "pdfraw/PDFRawFile.h"
#include "platform/pdf/PdfObject.h"

#include "ExternalTools.h"
#include "PageTextFixtures.h"

#include <gtest/gtest.h>

using namespace davu;
using namespace davu::test;
using Engine = PDFTextEditEngine;

namespace {

// "Hello World" at 24 points from (72, 700) in a Helvetica with widths.
QByteArray helloPage()
{
    // The content can select /F1 because pageWithFonts names its fonts from 1 in list order.
    return pageWithFonts({helvetica}, "BT /F1 24 Tf 72 700 Td (Hello World) Tj ET");
}

// "Hello" is 722+556+222+222+556 = 2278 thousandths: 54.672 points at 24.
const QRectF helloRegion(72, 690, 54.6, 30);

// A success or a parse error comes back as cannotNormalize, a value none of the callers expects,
// so their comparison fails instead of std::get throwing.
Engine::EngineError engineError(const Result<QByteArray, Engine::Failure>& r)
{
    EXPECT_FALSE(r.ok());
    if (r.ok() || !std::holds_alternative<Engine::EngineError>(r.error()))
        return Engine::EngineError::cannotNormalize;
    return std::get<Engine::EngineError>(r.error());
}

// Two pages sharing form 7, which draws the nested form 8 holding the
// text; page 1 also draws its own private form 9.
QByteArray sharedFormsPdf()
{
    // The position in the list is the object number, starting at 1: pages 3 and 4, their contents
    // 5 and 6, forms 7 to 9, font 10. A body inserted in the middle would shift the later numbers
    // and break both the references here and the numbers the test expects.
    return rawObjectsPdf({
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 400 400] /Contents 5 0 R /Resources << /XObject << /Sh 7 0 R /Own 9 0 R >> >> >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 400 400] /Contents 6 0 R /Resources << /XObject << /Sh 7 0 R >> >> >>",
        rawStream("/Sh Do /Own Do"),
        rawStream("/Sh Do"),
        rawStream("/In Do", "/Type /XObject /Subtype /Form /BBox [0 0 400 400] /Resources << /XObject << /In 8 0 R >> >>"),
        rawStream("BT /F1 20 Tf 50 300 Td (Shared) Tj ET",
                  "/Type /XObject /Subtype /Form /BBox [0 0 400 400] /Resources << /Font << /F1 10 0 R >> >>"),
        rawStream("BT /F1 20 Tf 50 100 Td (Private) Tj ET",
                  "/Type /XObject /Subtype /Form /BBox [0 0 400 400] /Resources << /Font << /F1 10 0 R >> >>"),
        helvetica,
    });
}

// Gives the object number behind a page's XObject name, or -1 when the PDF does not parse or the
// entry is absent or not a reference. The reference is not followed: its number is what tells a
// copied form from the original. The page counts from 0 and must exist.
int64_t xobjectNumber(const QByteArray& pdf, int page, const char* name)
{
    auto raw = PDFRawFile::parse(pdf);
    if (!raw.ok())
        return -1;
    const auto& dict = raw.value().pages()[size_t(page)].dict;
    if (!dict.count("Resources"))
        return -1;
    const PDFRawObject* x = dict.at("Resources").get("XObject");
    const PDFRawObject* entry = x ? x->get(name) : nullptr;
    return entry && entry->isReference() ? entry->reference().objNum : -1;
}

} // namespace

TEST(PDFTextEditEngine, replacesTextWithOneIncrementalUpdate)
{
    DAVU_REQUIRE_TOOLS("qpdf", "mutool");
    const QByteArray input = helloPage();
    Engine::EditRequest request;
    // The region ends at x 126.6. The o of Hello spans 113.328 to 126.672, so its centre at 120
    // lies inside; the space after it has its centre near 130, outside, so World is not touched.
    request.removeRegions = {helloRegion};
    request.patchText = patchText(QStringLiteral("Goodbye"));
    request.patchFrame = QRectF(72, 690, 120, 30);
    request.cover = Engine::CoverPatch{{QRectF(72, 690, 55, 30)}, QColor(255, 255, 255)};
    auto result = Engine::apply(request, input);
    ASSERT_TRUE(result.ok()) << Engine::description(result.error()).toStdString();
    const QByteArray& out = result.value();
    EXPECT_TRUE(out.startsWith(input));
    // One startxref belongs to the input and one to the update. With the unchanged prefix this
    // shows that a single revision was appended.
    EXPECT_EQ(out.count("startxref"), 2);
    EXPECT_TRUE(qpdfChecks(out));
    const QString text = mutoolText(out, 1);
    EXPECT_FALSE(text.contains("Hello")) << text.toStdString();
    EXPECT_TRUE(text.contains("World")) << text.toStdString();
    EXPECT_TRUE(text.contains("Goodbye")) << text.toStdString();
}

TEST(PDFTextEditEngine, refusesRequestsItCannotCarryOut)
{
    const QByteArray input = helloPage();
    // No regions, no cover and an empty text leave nothing to carry out.
    Engine::EditRequest empty;
    empty.patchText = patchText(QString());
    EXPECT_EQ(engineError(Engine::apply(empty, input)), Engine::EngineError::emptyRequest);

    Engine::EditRequest badPage;
    // Pages count from 0, so 1 is just past the end of this one-page file.
    badPage.pageIndex = 1;
    badPage.removeRegions = {helloRegion};
    EXPECT_EQ(engineError(Engine::apply(badPage, input)), Engine::EngineError::pageNotFound);
    badPage.pageIndex = -1;
    EXPECT_EQ(engineError(Engine::apply(badPage, input)), Engine::EngineError::pageNotFound);

    // Regions over no glyph centre fail even with a cover and text to draw.
    Engine::EditRequest nothing;
    nothing.removeRegions = {QRectF(300, 100, 50, 50)};
    nothing.cover = Engine::CoverPatch{{QRectF(0, 0, 10, 10)}, Qt::white};
    nothing.patchText = patchText(QStringLiteral("x"));
    nothing.patchFrame = QRectF(0, 0, 50, 20);
    EXPECT_EQ(engineError(Engine::apply(nothing, input)), Engine::EngineError::fontUnsupported);

    // The same request gave an EngineError above; bytes that cannot be parsed give the other kind
    // of failure, a PDFRawError.
    auto unparsable = Engine::apply(nothing, QByteArray("not a pdf"));
    ASSERT_FALSE(unparsable.ok());
    EXPECT_TRUE(std::holds_alternative<PDFRawError>(unparsable.error()));
}

TEST(PDFTextEditEngine, coverOnlyRewritesTheWholeContentAndPaintsAfterIt)
{
    const QByteArray input = pageWithFonts({helvetica}, "BT /F1 24 Tf 72 700 Td (Hi) Tj ET");
    Engine::EditRequest request;
    // The second rectangle is only 0.01 wide and has to be missing from the cover stream checked
    // below.
    request.cover = Engine::CoverPatch{{QRectF(10, 20, 30, 40), QRectF(0, 0, 0.01, 5)}, QColor(255, 0, 0)};
    request.patchText = patchText(QStringLiteral("ignored"));
    request.patchFrame = QRectF(0, 0, 1.0, 20); // too narrow: no text, no error
    auto result = Engine::apply(request, input);
    ASSERT_TRUE(result.ok());
    auto raw = PDFRawFile::parse(result.value());
    ASSERT_TRUE(raw.ok());
    const auto& page = raw.value().pages()[0].dict;
    ASSERT_EQ(page.count("Contents"), 1u);
    const PDFRawObject* contents = &page.at("Contents");
    ASSERT_TRUE(contents->isArray());
    // The two streams are the page's own content and the cover. The text was dropped because of
    // its narrow frame, so there is no third one.
    ASSERT_EQ(contents->array().size(), 2u);
    auto cover = raw.value().object(contents->array()[1].reference().objNum);
    ASSERT_TRUE(cover.ok() && cover.value());
    // Colour components are scaled from 0..255 to 0..1, so 255 is written as 1; the rectangle
    // keeps its page coordinates.
    EXPECT_EQ(cover.value()->streamData(), "q 1 0 0 rg\n10 20 30 40 re\nf\nQ\n");
    auto document = PdfDocument::openData(result.value());
    ASSERT_TRUE(document.ok());
    // The old content now stands between q and Q, so the state it sets is undone before the cover
    // paints.
    auto main = PdfObject::pageDictionary(document.value().page(0)).get(u"Contents").at(0).streamData();
    ASSERT_TRUE(main.ok());
    EXPECT_EQ(main.value().data, "q\nBT /F1 24 Tf 72 700 Td (Hi) Tj ET\n\nQ\n");

    // With its only rectangle dropped, the cover still writes its fill operator but no path, and
    // an invalid QColor comes out as white.
    EXPECT_EQ(Engine::coverText({{QRectF(0, 0, 0.01, 9)}, QColor()}), "q 1 1 1 rg\nf\nQ\n");
}

TEST(PDFTextEditEngine, pageContentThatLeavesItsStateChangedIsClosedBeforeTheCover)
{
    // A flipped matrix left in force, as Qt's writer leaves it, and one unclosed q.
    const QByteArray input = pageWithFonts({helvetica}, "1 0 0 -1 0 792 cm q 2 0 0 2 0 0 cm");
    Engine::EditRequest request;
    request.cover = Engine::CoverPatch{{QRectF(100, 600, 50, 50)}, QColor(255, 0, 0)};
    auto result = Engine::apply(request, input);
    ASSERT_TRUE(result.ok());
    auto document = PdfDocument::openData(result.value());
    ASSERT_TRUE(document.ok());
    auto main = PdfObject::pageDictionary(document.value().page(0)).get(u"Contents").at(0).streamData();
    ASSERT_TRUE(main.ok());
    // One Q closes the q left open in the content, the other the q put in front of it. With both
    // matrices still in force, the cover's y of 600 would become 792 - 1200 = -408, off the page.
    EXPECT_EQ(main.value().data, "q\n1 0 0 -1 0 792 cm q 2 0 0 2 0 0 cm\n\nQ\nQ\n");
    // The red square is where the request put it (page y 600..650 is image row 142..192).
    const QImage page = renderPage(result.value(), 0);
    // Image rows run downwards at one pixel per point, so this is the middle of the square: x 125,
    // page y 625, row 167.
    EXPECT_EQ(page.pixelColor(125, 792 - 625), QColor(255, 0, 0));
}

TEST(PDFTextEditEngine, consecutiveEditsKeepEveryReplacementForm)
{
    Engine::EditRequest request;
    request.patchText = patchText(QStringLiteral("One"));
    request.patchFrame = QRectF(100, 100, 80, 20);
    auto first = Engine::apply(request, helloPage());
    ASSERT_TRUE(first.ok());
    request.patchText = patchText(QStringLiteral("Two"));
    // The second edit starts from the first one's output, where the page already has a replacement
    // form whose entry must survive.
    auto second = Engine::apply(request, first.value());
    ASSERT_TRUE(second.ok());
    auto raw = PDFRawFile::parse(second.value());
    ASSERT_TRUE(raw.ok());
    const PDFRawObject* x = raw.value().pages()[0].dict.at("Resources").get("XObject");
    ASSERT_TRUE(x && x->isDictionary());
    int names = 0;
    // A name counts only if it is VxTEP followed by the number of the object it refers to, so two
    // different forms cannot collide on one name.
    for (const auto& [name, value] : x->dictionary())
        names += QString::fromStdString(name).startsWith("VxTEP") && value.isReference()
            && name == "VxTEP" + std::to_string(value.reference().objNum);
    EXPECT_EQ(names, 2);
}

TEST(PDFTextEditEngine, editingSharedFormsNeverChangesAnotherPage)
{
    const QByteArray input = sharedFormsPdf();
    const QImage otherBefore = renderPage(input, 1);
    // Two null images compare equal, so a failed render would otherwise let the comparison below
    // pass.
    ASSERT_FALSE(otherBefore.isNull());
    Engine::EditRequest request;
    // The first region covers Shared, with its baseline at 300, the second Private, at 100. Shared
    // is drawn by form 8 through form 7, so a changed copy of 8 is reached only if 7 is copied
    // too, while page 2 goes on using the originals.
    request.removeRegions = {QRectF(40, 280, 300, 50), QRectF(40, 80, 300, 50)};
    auto result = Engine::apply(request, input);
    ASSERT_TRUE(result.ok()) << Engine::description(result.error()).toStdString();
    EXPECT_EQ(renderPage(result.value(), 1), otherBefore);
    if (hasTool("mutool")) {
        EXPECT_FALSE(mutoolText(result.value(), 1).contains("Shared"));
        EXPECT_FALSE(mutoolText(result.value(), 1).contains("Private"));
        EXPECT_TRUE(mutoolText(result.value(), 2).contains("Shared"));
    }
    // The shared form was copied for the edited page; the private one
    // was rewritten under its own number.
    EXPECT_NE(xobjectNumber(result.value(), 0, "Sh"), 7);
    EXPECT_EQ(xobjectNumber(result.value(), 1, "Sh"), 7);
    EXPECT_EQ(xobjectNumber(result.value(), 0, "Own"), 9);
    if (hasTool("qpdf")) {
        EXPECT_TRUE(qpdfChecks(result.value()));
    }
}

TEST(PDFTextEditEngine, formsDeeperThanFourLevelsAreNotSeen)
{
    QList<QByteArray> bodies = {
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 400 400] /Contents 4 0 R /Resources << /XObject << /L 5 0 R >> /Font << /F1 10 0 R >> >> >>",
        rawStream("/L Do"),
    };
    // Forms 5..8 call the next one; form 9 (fifth level) shows text; form 4 levels deep draws text too.
    for (int n = 5; n <= 8; ++n)
        bodies.append(rawStream(n == 8 ? "BT /F1 10 Tf 10 10 Td (D) Tj ET /L Do" : "/L Do",
                                "/Subtype /Form /BBox [0 0 400 400] /Resources << /Font << /F1 10 0 R >> /XObject << /L "
                                    + QByteArray::number(n + 1) + " 0 R >> >>"));
    // This is object 9, called by form 8 from the fourth level. Its text starts at x 200 and the D
    // of form 8 at x 10, so the position of the one rectangle found tells which of them was seen.
    bodies.append(rawStream("BT /F1 10 Tf 200 200 Td (E) Tj ET", "/Subtype /Form /BBox [0 0 400 400]"));
    bodies.append(helvetica);
    const QList<QRectF> rects = Engine::editableGlyphRects(0, rawObjectsPdf(bodies));
    ASSERT_EQ(rects.size(), 1);
    EXPECT_LT(rects[0].x(), 100);
}

TEST(PDFTextEditEngine, editableGlyphRectsLeaveOutTextThePageDoesNotPaint)
{
    // "Hello World" is 11 glyphs; an invisible text layer (as over a scan) or
    // clip-only text paints nothing, and the render mode lives in the
    // graphics state, so q ... Q gives the visible mode back.
    const struct {
        const char* name;
        QByteArray content;
        // The space counts as a glyph too: 5 + 1 + 5 = 11.
        qsizetype glyphs;
    } cases[] = {
        {"filled", "BT /F1 24 Tf 0 Tr 72 700 Td (Hello World) Tj ET", 11},
        {"stroked", "BT /F1 24 Tf 1 Tr 72 700 Td (Hello World) Tj ET", 11},
        {"invisible", "BT /F1 24 Tf 3 Tr 72 700 Td (Hello World) Tj ET", 0},
        {"clip only", "BT /F1 24 Tf 7 Tr 72 700 Td (Hello World) Tj ET", 0},
        {"invisible inside q Q", "q BT /F1 24 Tf 3 Tr 72 700 Td (Hello) Tj ET Q BT /F1 24 Tf 72 600 Td (World) Tj ET", 5},
    };
    for (const auto& c : cases) {
        const QByteArray pdf = pageWithFonts({helvetica}, c.content);
        EXPECT_EQ(Engine::editableGlyphRects(0, pdf).size(), c.glyphs) << c.name;
        // The overload that takes an open document must agree with the one that takes the bytes.
        EXPECT_EQ(Engine::editableGlyphRects(0, PdfDocument::openData(pdf).value()).size(), c.glyphs) << c.name;
    }
}

TEST(PDFTextEditEngine, editableGlyphRectsIsEmptyOnFailure)
{
    // A valid page comes first: without it, a function that returned an empty list for every input
    // would pass the checks below.
    EXPECT_EQ(Engine::editableGlyphRects(0, helloPage()).size(), 11);
    EXPECT_TRUE(Engine::editableGlyphRects(-1, helloPage()).isEmpty());
    EXPECT_TRUE(Engine::editableGlyphRects(3, helloPage()).isEmpty());
    EXPECT_TRUE(Engine::editableGlyphRects(0, "garbage").isEmpty());
}
