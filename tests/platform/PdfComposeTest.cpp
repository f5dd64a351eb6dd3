#include <gtest/gtest.h>

#include <QPainter>
#include <QTemporaryDir>

#include "PdfTestTools.h"
#include "platform/pdf/PdfAnnotation.h"
#include "platform/pdf/PdfDocument.h"
#include "platform/pdf/PdfPage.h"
#include "support/PdfFixtureBuilder.h"
#include "support/RawObjectsPdf.h"

using namespace davu;
using namespace davu::test;

namespace {

bool closeTo(const QColor& c, int r, int g, int b)
{
    return std::abs(c.red() - r) < 50 && std::abs(c.green() - g) < 50 && std::abs(c.blue() - b) < 50;
}

} // namespace

// Pages drawn into a page being composed stay vectors: content, annotation
// appearances and our own drawing.
TEST(PdfCompose, PlacesPagesAndDrawingsAsVectors)
{
    FixturePage p;
    p.mediaBox = QRectF(100, 100, 200, 200);
    p.extraContent = "0 0 0 rg 100 100 100 100 re f\n"; // lower-left quarter black
    PdfResult<PdfDocument> opened = PdfDocument::openData(PdfFixtureBuilder().addPage(p).build());
    ASSERT_TRUE(opened.ok());
    PdfDocument source = opened.value();
    PdfAnnotation mark = PdfAnnotation::create(QStringLiteral("Square"), QRectF(200, 200, 100, 100)); // upper right
    mark.setAppearanceDrawer([](QPainter& painter, const QSizeF& size) {
        painter.fillRect(QRectF(QPointF(0, 0), size), QColor(0, 0, 255));
    });
    ASSERT_TRUE(source.page(0).addAnnotation(mark).ok());
    ASSERT_TRUE(mark.updateAppearance().ok());

    PdfDocument out = PdfDocument::create();
    PdfResult<PdfPage> blank = out.insertBlankPage(QRectF(0, 0, 200, 100), 0);
    ASSERT_TRUE(blank.ok()) << blank.error().message.toStdString();
    PdfPage page = blank.value();
    // Source page at half size into the left half: (100,100)-(300,300) → (0,0)-(100,100).
    const QTransform halve = QTransform::fromTranslate(-100, -100) * QTransform::fromScale(0.5, 0.5);
    ASSERT_TRUE(page.placePage(source.page(0), halve, source.page(0).cropBox(), true).ok());
    ASSERT_TRUE(page.drawOver(QRectF(150, 25, 40, 50), [](QPainter& painter, const QSizeF& size) {
                        painter.fillRect(QRectF(QPointF(0, 0), size), QColor(255, 0, 0));
                    }).ok());

    PdfResult<QByteArray> bytes = out.writeToData();
    ASSERT_TRUE(bytes.ok());
    EXPECT_FALSE(bytes.value().contains("/Image")); // nothing rasterised
    PdfResult<PdfDocument> back = PdfDocument::openData(bytes.value());
    ASSERT_TRUE(back.ok());
    PdfResult<QImage> image = back.value().page(0).render(QRectF(), 1);
    ASSERT_TRUE(image.ok());
    const QImage& shot = image.value();
    EXPECT_TRUE(closeTo(shot.pixelColor(25, 75), 0, 0, 0));       // black quarter, bottom left
    EXPECT_TRUE(closeTo(shot.pixelColor(75, 25), 0, 0, 255));     // the annotation, top right
    EXPECT_TRUE(closeTo(shot.pixelColor(75, 75), 255, 255, 255));
    EXPECT_TRUE(closeTo(shot.pixelColor(170, 50), 255, 0, 0));    // our drawing
    EXPECT_TRUE(closeTo(shot.pixelColor(120, 50), 255, 255, 255));

    if (haveTool(QStringLiteral("qpdf"))) {
        QTemporaryDir dir;
        ASSERT_TRUE(writeFile(dir.filePath("composed.pdf"), bytes.value()));
        ToolRun check = runTool(QStringLiteral("qpdf"), {QStringLiteral("--check"), dir.filePath("composed.pdf")});
        EXPECT_EQ(check.exitCode, 0) << check.out.toStdString();
    }
    EXPECT_FALSE(out.insertBlankPage(QRectF(0, 0, 0, 10), 0).ok());
}

// A page's one content stream is carried as it is stored, whatever filters
// it names, and still draws; several are joined.
TEST(PdfCompose, ContentIsCarriedAsStored)
{
    const QByteArray square = "0 0 0 rg 0 0 50 50 re f";
    // Deflated without compressing (qCompress puts the length first): no
    // writer would encode it so again.
    const QByteArray deflated = qCompress(square, 0).mid(4);
    const QByteArray hex = square.toHex() + ">";
    struct Case {
        const char* name;
        QByteArray contents; // the page's /Contents entry
        QList<QByteArray> streams;
        QByteArray stored; // found as it is in the written copy, when set
    };
    const Case cases[] = {
        {"plain", "4 0 R", {rawStream(square)}, {}},
        {"deflated", "4 0 R", {rawStream(deflated, "/Filter /FlateDecode")}, deflated},
        {"abbreviated", "4 0 R", {rawStream(hex, "/F /AHx")}, hex},
        // The writer itself takes the text encoding off.
        {"hex over deflated", "4 0 R", {rawStream(deflated.toHex() + ">", "/Filter [/ASCIIHexDecode /FlateDecode]")},
         deflated},
        {"two streams", "[4 0 R 5 0 R]", {rawStream("0 0 0 rg"), rawStream(hex, "/Filter /ASCIIHexDecode")}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QList<QByteArray> objects{"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                                  "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 100] /Contents " + c.contents + " >>"};
        objects += c.streams;
        const PdfDocument source = openPdf(rawObjectsPdf(objects));
        PdfDocument out = PdfDocument::create();
        PdfResult<PdfPage> sheet = out.insertBlankPage(QRectF(0, 0, 100, 100), 0);
        ASSERT_TRUE(sheet.ok());
        ASSERT_TRUE(sheet.value().placePage(source.page(0), QTransform(), QRectF(), false).ok());
        PdfResult<QByteArray> bytes = out.writeToData();
        ASSERT_TRUE(bytes.ok());
        if (!c.stored.isEmpty())
            EXPECT_TRUE(bytes.value().contains(c.stored));
        PdfResult<QImage> shot = openPdf(bytes.value()).page(0).render(QRectF(), 1);
        ASSERT_TRUE(shot.ok());
        EXPECT_TRUE(closeTo(shot.value().pixelColor(25, 75), 0, 0, 0));
        EXPECT_TRUE(closeTo(shot.value().pixelColor(75, 25), 255, 255, 255));
    }
}

// A drawing placed with a blend mode mixes with what the page holds under
// it: multiplied, yellow over black leaves black and over white yellow;
// normal, it covers. A name that is not a blend mode's is refused and
// nothing is placed.
TEST(PdfCompose, PlacedDrawingsBlendAsAsked)
{
    const PdfDocument yellow =
        openPdf(rawObjectsPdf({"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                               "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 100] /Contents 4 0 R >>",
                               rawStream("1 1 0 rg 0 0 100 50 re f")}));
    const struct {
        const char* mode;
        bool placed;
        QColor overBlack; // where the page was black
    } cases[] = {
        {"Multiply", true, QColor(0, 0, 0)},
        {"Normal", true, QColor(255, 255, 0)},
        {"Multiply /Luminosity", false, QColor(0, 0, 0)},
        {"", false, QColor(0, 0, 0)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        PdfDocument out = PdfDocument::create();
        PdfResult<PdfPage> sheet = out.insertBlankPage(QRectF(0, 0, 100, 100), 0);
        ASSERT_TRUE(sheet.ok());
        // Black on the left half of the page.
        ASSERT_TRUE(sheet.value()
                        .drawOver(QRectF(0, 0, 50, 100),
                                  [](QPainter& painter, const QSizeF& size) {
                                      painter.fillRect(QRectF(QPointF(0, 0), size), Qt::black);
                                  })
                        .ok());
        EXPECT_EQ(sheet.value().placeBlended(yellow.page(0), QTransform(), QString::fromLatin1(c.mode)).ok(), c.placed);
        PdfResult<QByteArray> bytes = out.writeToData();
        ASSERT_TRUE(bytes.ok());
        PdfResult<QImage> shot = openPdf(bytes.value()).page(0).render(QRectF(), 1);
        ASSERT_TRUE(shot.ok());
        // The yellow lies over the bottom half (y 50 to 100 in the picture).
        const QColor overWhite = shot.value().pixelColor(75, 75);
        const QColor overBlack = shot.value().pixelColor(25, 75);
        EXPECT_TRUE(closeTo(overBlack, c.overBlack.red(), c.overBlack.green(), c.overBlack.blue()))
            << overBlack.name().toStdString();
        const QColor whiteBecomes = c.placed ? QColor(255, 255, 0) : QColor(255, 255, 255);
        EXPECT_TRUE(closeTo(overWhite, whiteBecomes.red(), whiteBecomes.green(), whiteBecomes.blue()))
            << overWhite.name().toStdString();
    }
}
