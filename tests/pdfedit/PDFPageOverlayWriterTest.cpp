/*
 * Checks that the pages of one PDF are merged onto the matching pages of another, above or below
 * their content, with the drawing placed for the page's rotation. The helpers build an overlay
 * file and a target file in memory, merge takes both with one frame per page, and the result is
 * parsed again for its dictionaries or rendered for its pixels. Object numbers are written out by
 * hand in the page bodies, so they depend on the order in which the helpers list the objects.
 */
#include "pdfedit/PDFPageOverlayWriter.h"
#include "pdfraw/PDFRawFile.h"
#include "platform/pdf/PdfDocument.h"

#include "EditTestSupport.h"

namespace davu {
namespace {

using test::rawObjectsPdf;
using test::rawStream;
using Frame = PDFPageOverlayWriter::PageFrame;

// Overlay pages, each drawing a red 20 x 10 box at its lower-left corner.
QByteArray overlayPdf(const QList<QSizeF>& sizes, const QByteArray& drawing = "1 0 0 rg 0 0 20 10 re f")
{
    QByteArray kids;
    QList<QByteArray> pages;
    for (qsizetype i = 0; i < sizes.size(); ++i) {
        // Objects 1 and 2 are the catalog and the page tree, so page i is 3 + 2i and its content
        // follows it: the second page is 5 with content 6.
        const int num = 3 + int(i) * 2;
        kids += QByteArray::number(num) + " 0 R ";
        pages.append("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + QByteArray::number(sizes[i].width()) + " "
                     + QByteArray::number(sizes[i].height()) + "] /Resources << >> /Contents "
                     + QByteArray::number(num + 1) + " 0 R >>");
        pages.append(rawStream(drawing));
    }
    return rawObjectsPdf(QList<QByteArray>{"<< /Type /Catalog /Pages 2 0 R >>",
                                           "<< /Type /Pages /Kids [" + kids + "] /Count "
                                               + QByteArray::number(sizes.size()) + " >>"}
                         + pages);
}

// Targets: 1 catalog, 2 pages (with inheritable resources), 3.. the page
// bodies given, then `extra` objects.
QByteArray targetPdf(const QList<QByteArray>& pages, const QList<QByteArray>& extra = {})
{
    // The extras follow the pages directly, so their numbers depend on the page count: the first
    // is 5 after two pages and 6 after three. Page bodies have to use these numbers in their own
    // references. The /Old entry serves only as a marker for inherited resources and is not drawn.
    QByteArray kids;
    for (qsizetype i = 0; i < pages.size(); ++i)
        kids += QByteArray::number(3 + i) + " 0 R ";
    return rawObjectsPdf(QList<QByteArray>{"<< /Type /Catalog /Pages 2 0 R >>",
                                           "<< /Type /Pages /Kids [" + kids + "] /Count " + QByteArray::number(pages.size())
                                               + " /Resources << /XObject << /Old 1 0 R >> >> >>"}
                         + pages + extra);
}

// The false selects drawing above the page content; the test that needs an overlay below calls
// merge itself with true.
Result<QByteArray, PDFPageOverlayWriter::Error> mergeAbove(const QByteArray& overlay, const std::vector<Frame>& frames,
                                                           const QByteArray& target)
{
    return PDFPageOverlayWriter::merge(overlay, false, "<</Type /Pagination /Subtype /Watermark>>", frames, target);
}

// Returns a copy, so the result outlives the parsed file. A parse failure is recorded and gives an
// empty dictionary; an index past the last page gives the same without recording anything.
PDFRawDictionary pageDict(const QByteArray& pdf, size_t index)
{
    auto file = PDFRawFile::parse(pdf);
    EXPECT_TRUE(file.ok());
    return file.ok() && index < file.value().pages().size() ? file.value().pages()[index].dict : PDFRawDictionary{};
}

TEST(PDFPageOverlayWriter, PlacementFollowsTheDisplayedOrientation)
{
    const QRectF crop(10, 20, 200, 100);
    struct Case {
        int rotation;
        QTransform expected;
    };
    // The offset is the crop corner that becomes the displayed lower left: (10, 20) for 0, (210,
    // 20) for 90, (210, 120) for 180 and (10, 120) for 270. Angles outside one turn wrap around,
    // so -90 equals 270 and 450 equals 90. An angle that is no multiple of 90, such as 45, is
    // treated as no rotation.
    const QList<Case> cases{
        {0, QTransform(1, 0, 0, 1, 10, 20)},       {90, QTransform(0, 1, -1, 0, 210, 20)},
        {180, QTransform(-1, 0, 0, -1, 210, 120)}, {270, QTransform(0, -1, 1, 0, 10, 120)},
        {-90, QTransform(0, -1, 1, 0, 10, 120)},   {450, QTransform(0, 1, -1, 0, 210, 20)},
        {45, QTransform(1, 0, 0, 1, 10, 20)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PDFPageOverlayWriter::placementMatrix({crop, c.rotation}), c.expected) << c.rotation;
    }
    // A point (x, y) of a 90° overlay lands at (X+W−y, Y+x).
    EXPECT_EQ(PDFPageOverlayWriter::placementMatrix({crop, 90}).map(QPointF(5, 7)), QPointF(203, 25));
}

TEST(PDFPageOverlayWriter, OverlayLandsAtTheDisplayedCornerOfRotatedPages)
{
    DAVU_REQUIRE_TOOLS("pdftoppm", "qpdf");
    // Both pages share content object 5, a blue box in the upper right corner. Shown with /Rotate
    // 90 that corner becomes the lower right, which is where the turned render is probed for blue.
    const QByteArray target = targetPdf({
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 100] /Contents 5 0 R >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 100] /Rotate 90 /Contents 5 0 R >>",
    }, {rawStream("0 0 1 rg 150 60 50 40 re f")});
    const std::vector<Frame> frames{{QRectF(0, 0, 200, 100), 0}, {QRectF(0, 0, 200, 100), 90}};
    // The second overlay page is 100 x 200 because an overlay is laid out for the page as
    // displayed, with the sides swapped, and not for its unrotated /MediaBox.
    auto merged = mergeAbove(overlayPdf({QSizeF(200, 100), QSizeF(100, 200)}), frames, target);
    ASSERT_TRUE(merged.ok());
    ASSERT_TRUE(merged.value().startsWith(target));
    EXPECT_TRUE(test::qpdfCheckPasses(merged.value()));

    const QImage upright = test::renderPage(merged.value(), 0);
    ASSERT_EQ(upright.size(), QSize(200, 100));
    EXPECT_TRUE(test::isRed(test::probe(upright, 5, 5)));
    EXPECT_TRUE(test::isBlue(test::probe(upright, 180, 90))); // the page's own content stays
    // Rendered turned: 100 wide, 200 high; the box sits at the displayed lower left.
    const QImage turned = test::renderPage(merged.value(), 1);
    ASSERT_EQ(turned.size(), QSize(100, 200));
    // Reads pixels directly, with y counted down from the top, so 195 of 200 is 5 above the bottom
    // edge. The red box is 20 wide, so x = 5 lies inside it and x = 50 lies between it and the
    // blue box.
    EXPECT_TRUE(test::isRed(turned.pixelColor(5, 195)));
    EXPECT_TRUE(test::isWhite(turned.pixelColor(50, 195)));
    EXPECT_TRUE(test::isBlue(turned.pixelColor(95, 195))); // the page content, turned with the page
}

TEST(PDFPageOverlayWriter, ResourceNamesAndContentLists)
{
    // With three pages the extras are 6, the Form behind the names already taken, 7, the array of
    // contents, and 8, the one stream that the array names twice.
    const QByteArray target = targetPdf({
        // Holds VxOv1 and VxOv2 already; contents through a reference to an array.
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 100] /Resources << /XObject << /VxOv1 6 0 R /VxOv2 6 0 R >> >> "
        "/Contents 7 0 R >>",
        // Inherits its resources; no contents.
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 100] >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 100] /Contents 8 0 R >>",
    }, {rawStream("", "/Subtype /Form /BBox [0 0 1 1]"), "[8 0 R 8 0 R]", rawStream("0 g")});
    const std::vector<Frame> frames(3, Frame{QRectF(0, 0, 100, 100), 0});
    const QByteArray overlay = overlayPdf({QSizeF(100, 100), QSizeF(100, 100), QSizeF(100, 100)});
    auto above = mergeAbove(overlay, frames, target);
    ASSERT_TRUE(above.ok());

    const PDFRawDictionary first = pageDict(above.value(), 0);
    const PDFRawDictionary& xo1 = first.at("Resources").get("XObject")->dictionary();
    // VxOv1 and VxOv2 are taken on this page, so the next free number is used. Reusing one would
    // change what the page's own content draws by that name.
    EXPECT_TRUE(xo1.count("VxOv3"));
    ASSERT_EQ(first.at("Contents").array().size(), 5u); // q, the two array entries, Q, drawing
    // The referenced array has been opened up and its entries placed between q and Q. Nesting the
    // array itself would not do, as /Contents may only hold streams.
    EXPECT_EQ(first.at("Contents").array()[1].reference().objNum, 8);

    // A /Resources entry on the page hides the inherited one completely. The parent's entries
    // therefore have to be copied along with the new name, or the page would lose them.
    const PDFRawDictionary second = pageDict(above.value(), 1);
    const PDFRawDictionary& xo2 = second.at("Resources").get("XObject")->dictionary();
    EXPECT_TRUE(xo2.count("Old")); // the inherited dictionary plus the new entry
    EXPECT_TRUE(xo2.count("VxOv1"));
    // The same wrapping as on the first page, five entries less its two streams: q, Q and the
    // drawing are written even for a page with no content.
    EXPECT_EQ(second.at("Contents").array().size(), 3u);
    // Identical overlay pages share one Form.
    EXPECT_EQ(xo2.at("VxOv1").reference(), xo1.at("VxOv3").reference());
    EXPECT_EQ(pageDict(above.value(), 2).at("Resources").get("XObject")->dictionary().at("VxOv1").reference(),
              xo1.at("VxOv3").reference());

    // Takes the first merge's output as its target, so it also shows that a file with appended
    // objects can be merged into again. The background uses a name series of its own, starting at
    // VxBg1, and leaves VxOv1 in place.
    auto belowThenAgain = PDFPageOverlayWriter::merge(overlay, true, "<</Type /Background>>", frames, above.value());
    ASSERT_TRUE(belowThenAgain.ok());
    const PDFRawDictionary second2 = pageDict(belowThenAgain.value(), 1);
    EXPECT_TRUE(second2.at("Resources").get("XObject")->dictionary().count("VxBg1"));
    EXPECT_TRUE(second2.at("Resources").get("XObject")->dictionary().count("VxOv1"));
    EXPECT_EQ(second2.at("Contents").array().size(), 4u); // drawing below, then the three before
    if (test::haveTools({"qpdf"})) {
        EXPECT_TRUE(test::qpdfCheckPasses(belowThenAgain.value()));
    }
}

TEST(PDFPageOverlayWriter, PageCountsMustAgree)
{
    const QByteArray target = targetPdf({"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 100] >>",
                                         "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 100] >>"});
    const std::vector<Frame> two(2, Frame{QRectF(0, 0, 100, 100), 0});
    // The target has two pages both times. First the overlay is one page short, then the list of
    // frames is, so either disagreement has to be refused on its own.
    for (const auto& [overlay, frames] : {std::pair{overlayPdf({QSizeF(100, 100)}), two},
                                          std::pair{overlayPdf({QSizeF(100, 100), QSizeF(100, 100)}),
                                                    std::vector<Frame>(1, two[0])}}) {
        auto r = mergeAbove(overlay, frames, target);
        ASSERT_FALSE(r.ok());
        EXPECT_EQ(std::get<PDFPageOverlayWriter::WriterError>(r.error()),
                  PDFPageOverlayWriter::WriterError::pageCountMismatch);
    }
}

TEST(PDFPageOverlayWriter, SourceDataPrefersTheFile)
{
    const QByteArray target = targetPdf({"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 100] >>"});
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("t.pdf"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(target);
    // Closing writes out what QFile still holds in its buffer; without it sourceData could read a
    // shortened file.
    f.close();
    auto doc = PdfDocument::openData(target);
    ASSERT_TRUE(doc.ok());
    const auto fromFile = PDFPageOverlayWriter::sourceData(doc.value(), path);
    ASSERT_TRUE(fromFile);
    EXPECT_TRUE(fromFile->fromFile);
    EXPECT_EQ(fromFile->bytes, target);
    // No file exists at this path, so the bytes have to come from the open document, and fromFile
    // tells the caller which source was used.
    const auto fromData = PDFPageOverlayWriter::sourceData(doc.value(), dir.filePath(QStringLiteral("missing.pdf")));
    ASSERT_TRUE(fromData);
    EXPECT_FALSE(fromData->fromFile);
}

} // namespace
} // namespace davu
