/*
 * Checks text extraction, hit testing, selection, search and text runs on small PDFs built in
 * memory. Three tests share one three-page document, so their character indices and hit counts
 * depend on its exact wording, while the tests of page content alone and of runs build their own.
 * Indices count into the string of one page, where the break between two lines takes one place.
 * Boxes and points are in page space, where y grows upwards.
 */
#include <gtest/gtest.h>

#include "platform/pdf/PdfDocument.h"
#include "platform/pdf/PdfPage.h"
#include "platform/pdf/PdfSelection.h"
#include "support/PdfFixtureBuilder.h"
#include "support/RawObjectsPdf.h"

using namespace davu;
using namespace davu::test;

namespace {

// Page 0 has two lines, page 1 a single line with an accented letter, and page 2 no text. The
// media box of page 0 starts at (50, 100) rather than at zero, so a result that forgets the box's
// origin misses the expected coordinates. Only page 0 takes the rotation. If opening fails, the
// failure is recorded and an empty document returned.
PdfDocument textDocument(int rotate = 0)
{
    FixturePage first;
    first.mediaBox = QRectF(50, 100, 612, 792);
    first.rotate = rotate;
    first.lines = {QStringLiteral("Hello brave world"), QStringLiteral("Second line here")};
    FixturePage second;
    second.lines = {QString::fromUtf8("Caf\xC3\xA9 HELLO again")}; // Latin-1 é through WinAnsi
    FixturePage blank;
    PdfResult<PdfDocument> doc = PdfDocument::openData(PdfFixtureBuilder().addPage(first).addPage(second).addPage(blank).build());
    EXPECT_TRUE(doc.ok());
    return doc.valueOr(PdfDocument());
}

} // namespace

TEST(PdfText, StringHasLinesAndCharacterBoxesInPageSpace)
{
    // The same numbers are expected at 0 and 90 degrees: character boxes do not turn with the
    // page.
    for (int rotate : {0, 90}) {
        PdfDocument doc = textDocument(rotate);
        PdfPage page = doc.page(0);
        EXPECT_EQ(page.string(), QStringLiteral("Hello brave world\nSecond line here")) << rotate;
        // 17 characters, one line break and 16 characters make 34, so the second line starts at
        // index 18.
        EXPECT_EQ(page.numberOfCharacters(), 34);
        // The fixture sets text 72 pt in from the media box's top left, 12 pt Helvetica.
        const QRectF h = page.characterBounds(0);
        EXPECT_NEAR(h.left(), 50 + 72, 1.0) << rotate;
        // QRectF calls the larger y bottom(), which in page space is the upper edge of the glyph.
        // The text starts at y = 100 + 792 - 72 = 820, and the box has to reach from below that to
        // above 819.
        EXPECT_GT(h.bottom(), 100 + 792 - 72 - 1) << rotate;
        EXPECT_LT(h.top(), 100 + 792 - 72) << rotate;
        EXPECT_TRUE(page.characterBounds(17).isNull()); // the line break we add
        const QRectF s = page.characterBounds(18);
        EXPECT_LT(s.bottom(), h.bottom() - 10); // next line is lower in page space
        EXPECT_EQ(page.characterIndexAt(h.center()), 0);
    }
    EXPECT_TRUE(textDocument().page(2).string().isEmpty());
    // A point that hits no character gives -1, not the nearest index.
    EXPECT_EQ(textDocument().page(2).characterIndexAt(QPointF(10, 10)), -1);
}

TEST(PdfText, PlainTextIsTheStringOfEveryPage)
{
    for (int rotate : {0, 90}) {
        PdfDocument doc = textDocument(rotate);
        for (int i = 0; i < doc.pageCount(); ++i)
            EXPECT_EQ(doc.page(i).plainText(), doc.page(i).string()) << rotate << " page " << i;
    }
}

// Plain text runs the page's content without loading the page: resources
// inherited from the page tree, a crop box and a rotation apply as they do
// for the full text, annotations (inline and indirect, without appearances,
// and links) neither add text nor are touched, and a page taken out of its
// document has no text.
TEST(PdfText, PlainTextRunsThePageContentAlone)
{
    // Objects are numbered by their place in this list, starting at 1, so inserting or moving an
    // entry breaks the references between them.
    const QByteArray pdf = rawObjectsPdf({
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R 6 0 R] /Count 2 /Resources << /Font << /F1 4 0 R >> >> >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /CropBox [36 36 576 756] /Rotate 90 /Contents 5 0 R "
        "/Annots [ << /Type /Annot /Subtype /FreeText /Rect [100 100 300 130] /DA (/Helv 12 Tf 0 g) "
        "/Contents (inline note) >> 7 0 R << /Type /Annot /Subtype /Link /Rect [72 690 200 710] /Dest [6 0 R /Fit] >> "
        "] >>",
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>",
        rawStream("BT /F1 12 Tf 72 700 Td (Inherited font) Tj 0 -20 Td (second line) Tj ET"),
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 8 0 R >>",
        "<< /Type /Annot /Subtype /FreeText /Rect [100 200 300 230] /DA (/Helv 12 Tf 0 g) /Contents (indirect note) >>",
        rawStream("BT /F1 12 Tf 72 700 Td (Second page) Tj ET"),
    });
    PdfResult<PdfDocument> opened = PdfDocument::openData(pdf);
    ASSERT_TRUE(opened.ok());
    PdfDocument doc = opened.value();
    // Taken before the first text read, so the comparison below covers the reads of both pages.
    const QByteArray before = doc.writeToData().valueOr({});
    PdfPage first = doc.page(0);
    EXPECT_EQ(first.plainText(), QStringLiteral("Inherited font\nsecond line"));
    EXPECT_EQ(doc.page(1).plainText(), QStringLiteral("Second page"));
    EXPECT_EQ(doc.writeToData().valueOr({}), before); // reading changed nothing
    // The full text comes from a second document, which leaves this one without a call to string()
    // before its pages are read.
    EXPECT_EQ(first.plainText(), PdfDocument::openData(pdf).value().page(0).string());

    // The handle to the removed page outlives the removal and reads as empty, while the second
    // page moves up to index 0.
    ASSERT_TRUE(doc.removePage(0).ok());
    EXPECT_TRUE(first.plainText().isEmpty());
    EXPECT_EQ(doc.page(0).plainText(), QStringLiteral("Second page"));
}

TEST(PdfText, SelectionsByRangeRectPointsAndLine)
{
    PdfDocument doc = textDocument();
    PdfPage page = doc.page(0);
    EXPECT_EQ(page.selection(6, 5).string(), QStringLiteral("brave"));
    // A start past the 34 characters gives an empty selection rather than a failure.
    EXPECT_TRUE(page.selection(100, 5).isEmpty());
    EXPECT_TRUE(page.selection(5, 1).isEmpty()); // a lone space is no text

    const QRectF brave = page.selection(6, 5).bounds(page);
    EXPECT_EQ(page.selection(brave.adjusted(-1, -1, 1, 1)).string(), QStringLiteral("brave"));
    // This rectangle lies wholly outside the media box, which starts at (50, 100).
    EXPECT_TRUE(page.selection(QRectF(0, 0, 20, 20)).isEmpty());

    const QPointF inWorld = page.characterBounds(13).center();     // "o" of world
    const QPointF inSecond = page.characterBounds(19).center();    // "e" of Second
    // Both end characters are included, and the order of the two points makes no difference.
    EXPECT_EQ(page.selection(inWorld, inSecond).string(), QStringLiteral("orld\nSe"));
    EXPECT_EQ(page.selection(inSecond, inWorld).string(), QStringLiteral("orld\nSe"));

    // Ten characters from index 12 are "world", the line break and "Seco"; the break belongs to
    // neither line's selection.
    const QList<PdfSelection> lines = page.selection(12, 10).selectionsByLine();
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0].string(), QStringLiteral("world"));
    EXPECT_EQ(lines[1].string(), QStringLiteral("Seco"));
    EXPECT_GT(lines[0].bounds(page).bottom(), lines[1].bounds(page).bottom());
    EXPECT_EQ(lines[0].pages(), QList<PdfPage>{page});
}

TEST(PdfText, FindHonoursCaseAndDiacritics)
{
    PdfDocument doc = textDocument();
    // The first option ignores case, the second diacritics. "hello" has two hits, one on each page
    // with text, and case folding also covers the accented letter. A line break in the needle
    // matches the one between lines, and an empty needle finds nothing.
    const struct {
        const char* needle;
        PdfFindOptions options;
        int hits;
    } cases[] = {
        {"hello", {true, false}, 2},
        {"hello", {false, false}, 0},
        {"Hello", {false, false}, 1},
        {"cafe", {true, false}, 0},
        {"cafe", {true, true}, 1},
        {"CAF\xC3\x89", {true, false}, 1},
        {"line here", {true, false}, 1},
        {"world\nsecond", {true, false}, 1},
        {"", {true, true}, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(doc.findString(QString::fromUtf8(c.needle), c.options).size(), c.hits) << c.needle;
    // The match keeps the document's own spelling, accent included, not that of the needle.
    const QList<PdfSelection> cafe = doc.findString(QStringLiteral("cafe"), {true, true});
    ASSERT_EQ(cafe.size(), 1);
    EXPECT_EQ(cafe[0].string(), QString::fromUtf8("Caf\xC3\xA9"));
    EXPECT_EQ(cafe[0].pages(), QList<PdfPage>{doc.page(1)});
}

TEST(PdfText, RunsCarryFontSizeAndColour)
{
    FixturePage p;
    p.lines = {QStringLiteral("Plain words")};
    p.extraContent = "BT /F1 20 Tf 1 0 0 rg 72 100 Td (Red) Tj ET\n";
    PdfResult<PdfDocument> doc = PdfDocument::openData(PdfFixtureBuilder().addPage(p).build());
    ASSERT_TRUE(doc.ok());
    PdfPage page = doc.value().page(0);
    ASSERT_EQ(page.string(), QStringLiteral("Plain words\nRed"));
    const QList<PdfTextRun> runs = page.selection(0, page.numberOfCharacters()).runs();
    ASSERT_EQ(runs.size(), 2);
    // "Plain words" fills indices 0 to 10, the line break is index 11 and in neither run, and
    // "Red" starts at 12.
    EXPECT_EQ(runs[0].range, (PdfTextRange{0, 11}));
    EXPECT_EQ(runs[0].fontName, QStringLiteral("Helvetica"));
    EXPECT_EQ(runs[0].fontSize, 12);
    EXPECT_EQ(runs[0].color, QColor(0, 0, 0));
    EXPECT_EQ(runs[1].range, (PdfTextRange{12, 3}));
    EXPECT_EQ(runs[1].fontSize, 20);
    EXPECT_EQ(runs[1].color, QColor(255, 0, 0));
}
