/*
 * Runs compressPDFData on whole documents and inspects the result by parsing it again, rendering
 * it and passing it to qpdf. The first group uses a small hand-made file, Fixture turned into
 * bytes by compressFixture, whose fixed object numbers let objectOf fetch a given stream before
 * and after. These tests pin down image sizes, the choice of streams to change, the
 * cross-reference table, the header and the refusals. The second group takes documents written by
 * other programs and requires text pages to render pixel for pixel the same and a photo page
 * nearly so.
 */
#include "pdfedit/PDFCompressor.h"
#include "pdfedit/PDFImageEditEngine.h"
#include "pdfraw/FlateEncoder.h"
#include "pdfraw/PDFRawFile.h"
#include "platform/pdf/PdfDocument.h"

#include "EditTestSupport.h"

#include <QBuffer>
#include <QImageWriter>
#include <QPainter>
#include <QPdfWriter>

namespace davu {
namespace {

using test::rawObjectsPdf;
using test::rawStream;

// Left half red, right half blue: smooth areas that JPEG keeps recognisable.
QByteArray twoColourPixels(int w, int h, int components = 3)
{
    // One component gives the grey levels 40 and 220. Any other count gives three bytes per pixel,
    // so only 1 and 3 yield data that fits the count.
    QByteArray out;
    out.reserve(w * h * components);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            if (components == 1)
                out += char(x < w / 2 ? 40 : 220);
            else
                out += x < w / 2 ? QByteArray("\xE0\x10\x10", 3) : QByteArray("\x10\x10\xE0", 3);
        }
    }
    return out;
}

// The defaults draw a 300 by 300 pixel image on a 72 point square whose lower left corner is at
// 50, 50. A test overrides just the parts it is about. Width, height and bit depth are fixed in
// compressFixture, so imageData has to match them.
struct Fixture {
    QByteArray imageEntries = "/ColorSpace /DeviceRGB";
    QByteArray imageData = twoColourPixels(300, 300);
    QByteArray content = "q 72 0 0 72 50 50 cm /Im1 Do Q";
    QList<QByteArray> extra; // objects from 6
    QByteArray pageExtra;
};

// 1 catalog, 2 pages, 3 page, 4 content, 5 image, then `extra`.
QByteArray compressFixture(const Fixture& f)
{
    // This builds the uncompressed input; compressing it is left to the caller. Object numbers
    // follow from the position in this list, so a body inserted before the end would break
    // references such as 5 0 R and the numbers used in the tests.
    QList<QByteArray> bodies{
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Resources << /XObject << /Im1 5 0 R >> >> "
        "/Contents 4 0 R " + f.pageExtra + " >>",
        rawStream(f.content),
        rawStream(f.imageData, "/Type /XObject /Subtype /Image /Width 300 /Height 300 /BitsPerComponent 8 " + f.imageEntries),
    };
    return rawObjectsPdf(bodies + f.extra);
}

// Parses the whole file on each call. A file that cannot be parsed fails the test, whereas an
// object that is missing quietly gives a default object, so callers should check what they get
// from it.
PDFRawObject objectOf(const QByteArray& pdf, int64_t num)
{
    auto file = PDFRawFile::parse(pdf);
    EXPECT_TRUE(file.ok());
    if (!file.ok())
        return {};
    auto obj = file.value().object(num);
    return obj.ok() && obj.value() ? *obj.value() : PDFRawObject();
}

TEST(PDFCompressor, ImageResampledToItsDisplaySizeAndRendersAlike)
{
    DAVU_REQUIRE_TOOLS("pdftoppm", "qpdf");
    const QByteArray pdf = compressFixture({});
    std::vector<double> steps;
    // The callback collects the progress values, which must start at 0.1, not go backwards, and
    // end at exactly 1.0.
    const CompressionResult result = compressPDFData(pdf, 110, 0.65, [&](double v) { steps.push_back(v); });
    ASSERT_TRUE(result.ok());
    const CompressionReport& report = result.value();
    EXPECT_EQ(report.imageCount, 1);
    EXPECT_EQ(report.reencodedImages, 1);
    // The raw pixels alone take 300 × 300 × 3 = 270000 bytes, so a tenth is easily met once the
    // image is a JPEG of 110 by 110.
    EXPECT_LT(report.data.size(), pdf.size() / 10);
    EXPECT_TRUE(test::qpdfCheckPasses(report.data));
    ASSERT_FALSE(steps.empty());
    EXPECT_EQ(steps.front(), 0.1);
    EXPECT_EQ(steps.back(), 1.0);
    EXPECT_TRUE(std::is_sorted(steps.begin(), steps.end()));

    // 300 px shown on 72 pt at 110 ppi: r = (101.82 / 72 × 110) / 424.26, so 110 px.
    const PDFRawObject image = objectOf(report.data, 5);
    EXPECT_EQ(image.get("Width")->intValue(), 110);
    EXPECT_EQ(image.get("Height")->intValue(), 110);
    EXPECT_EQ(image.get("Filter")->name(), "DCTDecode");
    EXPECT_EQ(image.get("ColorSpace")->name(), "DeviceRGB");

    const QImage before = test::renderPage(pdf, 0), after = test::renderPage(report.data, 0);
    ASSERT_FALSE(after.isNull());
    // The image covers 50 to 122 on both axes and changes colour at x 86. The points therefore
    // fall in the red half, the blue half and the bare page. JPEG is lossy, so a summed channel
    // difference below 40 is allowed.
    for (const QPointF p : {QPointF(60, 80), QPointF(110, 80), QPointF(20, 20)}) {
        const QColor a = test::probe(before, p.x(), p.y()), b = test::probe(after, p.x(), p.y());
        EXPECT_LT(std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue()), 40)
            << p.x();
    }
}

TEST(PDFCompressor, ImageDrawnAtSeveralSizesIsSizedForTheLargest)
{
    Fixture f;
    // At 72 pixels per inch one point needs one pixel. The 72 point drawing alone would lead to a
    // width of 72, the 144 point one to 144, and the larger must win or it would look coarse.
    f.content = "q 72 0 0 72 0 0 cm /Im1 Do Q q 144 0 0 144 50 50 cm /Im1 Do Q";
    const CompressionResult result = compressPDFData(compressFixture(f), 72, 0.5);
    ASSERT_TRUE(result.ok());
    const CompressionReport& report = result.value();
    EXPECT_EQ(objectOf(report.data, 5).get("Width")->intValue(), 144);
}

TEST(PDFCompressor, WhichStreamsChange)
{
    const QByteArray text = QByteArray("BT /F1 12 Tf (hello) Tj ET\n").repeated(100);
    Fixture f;
    f.imageEntries = "/ColorSpace /DeviceRGB /SMask 6 0 R";
    // These become objects 6 to 10: the soft mask, a metadata stream, plain text, the same text
    // already deflated, and a CMYK image.
    f.extra = {
        rawStream(twoColourPixels(300, 300, 1), "/Type /XObject /Subtype /Image /Width 300 /Height 300 "
                                                 "/BitsPerComponent 8 /ColorSpace /DeviceGray"),
        rawStream(text, "/Type /Metadata /Subtype /XML"),
        rawStream(text),
        rawStream(zlibCompress(text).value(), "/Filter /FlateDecode"),
        rawStream(twoColourPixels(300, 300).left(300 * 300 * 4 / 3), "/Type /XObject /Subtype /Image /Width 300 "
                                                                    "/Height 300 /BitsPerComponent 8 /ColorSpace /DeviceCMYK"),
    };
    const QByteArray pdf = compressFixture(f);
    const CompressionResult result = compressPDFData(pdf, 110, 0.65);
    ASSERT_TRUE(result.ok());
    const CompressionReport& report = result.value();
    // Objects 5, 6 and 10 are images, the soft mask included. Only 5 becomes a JPEG; the other two
    // are merely deflated, which loses nothing.
    EXPECT_EQ(report.imageCount, 3);
    EXPECT_EQ(report.reencodedImages, 1);
    struct Expect {
        int64_t num;
        const char* filter; // "" when unfiltered
    };
    // The metadata in object 7 must stay without a filter although it would deflate as well as the
    // same text in object 8.
    for (const Expect e : {Expect{5, "DCTDecode"}, Expect{6, "FlateDecode"}, Expect{7, ""}, Expect{8, "FlateDecode"},
                           Expect{9, "FlateDecode"}, Expect{10, "FlateDecode"}}) {
        const PDFRawObject obj = objectOf(report.data, e.num);
        const PDFRawObject* filter = obj.get("Filter");
        // A missing filter is turned into an empty string so that it compares equal to the "" in
        // the table.
        EXPECT_EQ(filter ? filter->name() : std::string(), e.filter) << e.num;
    }
    // The already filtered stream is copied as it was.
    EXPECT_EQ(objectOf(report.data, 9).streamData(), objectOf(pdf, 9).streamData());
    EXPECT_EQ(report.recompressedStreams, 3); // the soft mask, the plain stream and the CMYK image
}

TEST(PDFCompressor, FreeNumbersChainedAndLinearizationDropped)
{
    Fixture f;
    // This is object 6. It is left out of the output because of its /Linearized key, so its number
    // becomes free.
    f.extra = {"<< /Linearized 1 /L 1000 >>"};
    QByteArray pdf = compressFixture(f);
    // Object 7 does not exist: the table lists up to 7 via /Size.
    pdf.replace("/Size 7", "/Size 8");
    const CompressionResult result = compressPDFData(pdf, 110, 0.65);
    ASSERT_TRUE(result.ok());
    const CompressionReport& report = result.value();
    const QByteArray& out = report.data;
    const qsizetype xref = out.lastIndexOf("xref\n0 8\n");
    ASSERT_GE(xref, 0);
    // The searched text is 9 bytes long and classic table entries are 20 bytes each, so entry n
    // starts at n × 20 in this slice.
    const QByteArray table = out.mid(xref + 9, 8 * 20);
    // Each free entry names the next free number: 0 points to 6, 6 to 7, and 7 back to 0, which
    // closes the chain.
    EXPECT_EQ(table.mid(0, 20), QByteArray("0000000006 65535 f \n"));
    EXPECT_EQ(table.mid(6 * 20, 20), QByteArray("0000000007 00000 f \n"));
    EXPECT_EQ(table.mid(7 * 20, 20), QByteArray("0000000000 00000 f \n"));
    EXPECT_TRUE(out.startsWith("%PDF-1.7\n%\xE2\xE3\xCF\xD3\n"));
    EXPECT_FALSE(out.contains("/Linearized"));
    // The checks above need no outside program, so this test still runs where qpdf is not
    // installed and only skips this part.
    if (test::haveTools({"qpdf"})) {
        EXPECT_TRUE(test::qpdfCheckPasses(out));
    }
}

TEST(PDFCompressor, HeaderOfTheSourceKeptOrReplaced)
{
    QByteArray pdf = compressFixture({});
    // Both headers are 8 bytes long, so the offsets in the cross-reference table still hold.
    pdf.replace(0, 8, "%PDF-1.4");
    auto kept = compressPDFData(pdf, 110, 0.65);
    ASSERT_TRUE(kept.ok());
    // Object 1 must follow directly after the version line and the binary comment line.
    EXPECT_TRUE(kept.value().data.startsWith("%PDF-1.4\n%\xE2\xE3\xCF\xD3\n1 0 obj"));
}

TEST(PDFCompressor, RefusedInputs)
{
    QByteArray encrypted = compressFixture({});
    // The trailer comes after the objects and the table, so making it longer leaves the recorded
    // offsets right. The file is then refused for the added key and not for being damaged.
    encrypted.replace("/Root 1 0 R", "/Root 1 0 R /Encrypt << /Filter /Standard >>");
    QByteArray hybrid = compressFixture({});
    // /XRefStm marks a hybrid file, whose classic table is accompanied by a cross-reference
    // stream.
    hybrid.replace("/Root 1 0 R", "/Root 1 0 R /XRefStm 5");
    const std::pair<QByteArray, CompressionError> cases[] = {
        {encrypted, CompressionError::encrypted},
        {hybrid, CompressionError::unsupportedLayout},
        {QByteArray("not a pdf"), CompressionError::unreadable},
    };
    for (const auto& [bad, reason] : cases) {
        const CompressionResult r = compressPDFData(bad, 110, 0.65);
        ASSERT_FALSE(r.ok());
        EXPECT_EQ(r.error(), reason);
    }
}


// False if the file cannot be opened or is written only in part. The file is closed on return, so
// a program started afterwards reads all of it.
bool writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// Text documents as other producers write them: Ghostscript from PostScript
// (Type 1 fonts), Qt's PDF writer (embedded TrueType subsets) and cairo
// re-writing Qt's file. Two pages each, several faces and sizes, some rules.
QByteArray fromGhostscript(const QTemporaryDir& dir)
{
    const QString ps = dir.filePath(QStringLiteral("text.ps"));
    // The page procedure takes the body face from the stack, and the last line calls it twice,
    // giving the two pages that the test expects. Line i sits at 715 - 13 × i: the first at 702,
    // the 48th at 91, clear of the footer at 60.
    writeBytes(ps, R"(%!PS
/page { /face exch def
  /Times-Bold findfont 20 scalefont setfont 72 740 moveto (Quarterly report) show
  72 730 moveto 540 730 lineto 1 setlinewidth stroke
  face findfont 11 scalefont setfont
  1 1 48 { /i exch def 72 715 i 13 mul sub moveto
    (The quick brown fox jumps over the lazy dog; pack my box with five dozen jugs, line ) show i 3 string cvs show } for
  /Courier findfont 9 scalefont setfont 72 60 moveto (page footer 0123456789) show showpage } def
/Times-Roman page /Helvetica page
)");
    const QString pdf = dir.filePath(QStringLiteral("gs.pdf"));
    // Without -dNOPAUSE and -dBATCH Ghostscript would wait for input between pages and after the
    // last one, and the test would hang.
    const int exit = test::runProgram(QStringLiteral("gs"), {QStringLiteral("-q"), QStringLiteral("-dNOPAUSE"),
                                                             QStringLiteral("-dBATCH"), QStringLiteral("-dSAFER"),
                                                             QStringLiteral("-sDEVICE=pdfwrite"),
                                                             QStringLiteral("-sOutputFile=") + pdf, ps});
    QFile f(pdf);
    return exit == 0 && f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QByteArray fromQt()
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setPageSize(QPageSize(QPageSize::Letter));
    // At 72 units per inch one painter unit is one point, so pixel sizes and positions here can be
    // read as points.
    writer.setResolution(72);
    QPainter painter(&writer);
    for (int page = 0; page < 2; ++page) {
        // The writer starts with a page already open; a call before the first page would leave a
        // blank one and make three.
        if (page > 0)
            writer.newPage();
        QFont title(QStringLiteral("DejaVu Serif"));
        title.setPixelSize(22);
        title.setBold(true);
        painter.setFont(title);
        painter.drawText(QPointF(72, 80), QStringLiteral("Minutes of the meeting, part %1").arg(page + 1));
        painter.drawLine(QPointF(72, 90), QPointF(540, 90));
        QFont body(page == 0 ? QStringLiteral("DejaVu Sans") : QStringLiteral("Liberation Serif"));
        body.setPixelSize(11);
        painter.setFont(body);
        for (int line = 0; line < 45; ++line)
            painter.drawText(QPointF(72, 110 + 14 * line),
                             QStringLiteral("Item %1: sphinx of black quartz, judge my vow; 24 × 7 = 168, 3.5%").arg(line));
    }
    // Ending the painter completes the PDF. Reading the buffer earlier would return a file without
    // its closing parts.
    painter.end();
    return buffer.data();
}

QByteArray fromCairo(const QTemporaryDir& dir, const QByteArray& pdf)
{
    const QString in = dir.filePath(QStringLiteral("cairo-in.pdf"));
    const QString out = dir.filePath(QStringLiteral("cairo.pdf"));
    // The conversion is only tried once its input has been written in full. An empty array stands
    // for failure.
    if (!writeBytes(in, pdf) || test::runProgram(QStringLiteral("pdftocairo"), {QStringLiteral("-pdf"), in, out}) != 0)
        return {};
    QFile f(out);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Each re-saved by the platform with classic cross-references (the raw layer
// reads no other kind), then compressed: text pages allow lossless changes only.
TEST(PDFCompressorRealFiles, OutputChecksRendersAlikeAndIsNoLarger)
{
    DAVU_REQUIRE_TOOLS("qpdf", "pdftoppm", "gs", "pdftocairo");
    QTemporaryDir dir;
    const QByteArray qt = fromQt();
    const struct {
        const char* producer;
        QByteArray pdf;
    } documents[] = {{"Ghostscript", fromGhostscript(dir)}, {"Qt", qt}, {"cairo", fromCairo(dir, qt)}};
    for (const auto& document : documents) {
        SCOPED_TRACE(document.producer);
        auto doc = PdfDocument::openData(document.pdf);
        ASSERT_TRUE(doc.ok());
        ASSERT_EQ(doc.value().pageCount(), 2);
        // The comparison below is made against this re-saved file, not the producer's own, so that
        // changes made by the platform's writer are not blamed on the compressor.
        auto saved = doc.value().writeToData();
        ASSERT_TRUE(saved.ok());
        const QByteArray source = saved.value();
        const CompressionResult result = compressPDFData(source, 110, 0.65);
        ASSERT_TRUE(result.ok());
        const CompressionReport& report = result.value();
        EXPECT_LE(report.data.size(), source.size());
        QByteArray log;
        EXPECT_TRUE(test::qpdfCheckPasses(report.data, &log)) << log.constData();
        auto reopened = PdfDocument::openData(report.data);
        ASSERT_TRUE(reopened.ok());
        EXPECT_EQ(reopened.value().pageCount(), doc.value().pageCount());
        for (int page = 0; page < 2; ++page) {
            const QImage a = test::renderPage(source, page), b = test::renderPage(report.data, page);
            // Two failed renders would both be null, have equal sizes and show no differing pixel,
            // so the first has to be ruled out here.
            ASSERT_FALSE(a.isNull());
            ASSERT_EQ(a.size(), b.size());
            int differing = 0;
            // Every seventh pixel in both directions is compared, which on a 612 by 792 render
            // makes 88 × 114 = 10032 samples. They must be identical, since nothing lossy may
            // happen to a text page.
            for (int y = 0; y < a.height(); y += 7)
                for (int x = 0; x < a.width(); x += 7)
                    differing += a.pixel(x, y) != b.pixel(x, y);
            EXPECT_EQ(differing, 0) << "page " << page;
        }
    }
}

// A photo page made by img2pdf (another producer): the image is located over
// the whole page and re-encoded for 110 pixels per inch.
TEST(PDFCompressorRealFiles, Img2pdfPhotoPage)
{
    DAVU_REQUIRE_TOOLS("img2pdf", "qpdf", "pdftoppm");
    QTemporaryDir dir;
    // A smooth gradient, so that scaling down and JPEG coding change the colours only slightly.
    // The products are formed before the integer division, which would otherwise give 0
    // throughout.
    QImage photo(1200, 900, QImage::Format_RGB32);
    for (int y = 0; y < photo.height(); ++y)
        for (int x = 0; x < photo.width(); ++x)
            photo.setPixel(x, y, qRgb(x * 200 / 1200 + 30, y * 200 / 900 + 20, 120));
    photo.setDotsPerMeterX(11811); // 300 per inch
    photo.setDotsPerMeterY(11811);
    const QString jpeg = dir.filePath(QStringLiteral("photo.jpg"));
    ASSERT_TRUE(QImageWriter(jpeg, "jpeg").write(photo));
    const QString pdfPath = dir.filePath(QStringLiteral("photo.pdf"));
    ASSERT_EQ(test::runProgram(QStringLiteral("img2pdf"), {jpeg, QStringLiteral("-o"), pdfPath}), 0);
    QFile f(pdfPath);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray pdf = f.readAll();

    auto located = PDFImageEditEngine::locateImages(0, pdf);
    ASSERT_TRUE(located.ok());
    ASSERT_EQ(located.value().size(), 1u);
    // 1200 pixels at 300 per inch are 4 inches or 288 points, and 900 pixels are 3 inches or 216
    // points.
    EXPECT_NEAR(located.value()[0].rect.width(), 288, 0.01);
    EXPECT_NEAR(located.value()[0].rect.height(), 216, 0.01);

    const CompressionResult result = compressPDFData(pdf, 110, 0.65);
    ASSERT_TRUE(result.ok());
    const CompressionReport& report = result.value();
    EXPECT_EQ(report.reencodedImages, 1);
    EXPECT_LT(report.data.size(), pdf.size());
    EXPECT_TRUE(test::qpdfCheckPasses(report.data));
    // The number found in the source is used on the output, so this also relies on compression
    // keeping object numbers.
    const PDFRawObject image = objectOf(report.data, located.value()[0].objNum);
    // 360 / 72 × 110 = 550 pixels for a diagonal of 1500 gives a factor of 0.3667, so 1200 becomes
    // 440 and 900 becomes 330.
    EXPECT_EQ(image.get("Width")->intValue(), 440); // 360 pt diagonal at 110 ppi over 1500 px
    EXPECT_EQ(image.get("Height")->intValue(), 330);
    const QImage a = test::renderPage(pdf, 0), b = test::renderPage(report.data, 0);
    ASSERT_EQ(a.size(), b.size());
    // These are render pixels with y downwards, and they lie inside the 288 by 216 page that the
    // photo fills.
    for (const QPoint p : {QPoint(20, 20), QPoint(144, 108), QPoint(270, 200)}) {
        const QColor ca = a.pixelColor(p), cb = b.pixelColor(p);
        EXPECT_LT(std::abs(ca.red() - cb.red()) + std::abs(ca.green() - cb.green()) + std::abs(ca.blue() - cb.blue()), 30);
    }
}

} // namespace
} // namespace davu
