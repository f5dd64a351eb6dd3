// Writing without a document's encryption, and appearances that multiply.
#include <gtest/gtest.h>

#include <QPainter>
#include <QTemporaryDir>

#include "PdfTestTools.h"
#include "platform/pdf/PdfAnnotation.h"
#include "platform/pdf/PdfDocument.h"
#include "platform/pdf/PdfPage.h"
#include "support/PdfFixtureBuilder.h"

using namespace davu;
using namespace davu::test;

TEST(PdfWriteOptions, NoEncryptionTakesAnOpenedPasswordOff)
{
    PdfDocument plain = openPdf(PdfFixtureBuilder().addPages(2).setInfo(QStringLiteral("Kept")).build());
    PdfWriteOptions protect;
    protect.encryption = PdfEncryption::Aes256;
    protect.userPassword = protect.ownerPassword = QStringLiteral("pw");
    PdfDocument locked = openPdf(plain.writeToData(protect).valueOr({}));
    ASSERT_TRUE(locked.isLocked());
    ASSERT_TRUE(locked.unlock(QStringLiteral("pw")));

    // Keeping is the default: the password stays.
    EXPECT_TRUE(openPdf(locked.writeToData().valueOr({})).isLocked());

    PdfWriteOptions none;
    none.encryption = PdfEncryption::None;
    PdfResult<QByteArray> bytes = locked.writeToData(none);
    ASSERT_TRUE(bytes.ok());
    PdfDocument open = openPdf(bytes.value());
    EXPECT_FALSE(open.isLocked());
    EXPECT_FALSE(open.isEncrypted());
    EXPECT_EQ(open.pageCount(), 2);
    EXPECT_EQ(open.attributes().value(QStringLiteral("Title")).toString(), QStringLiteral("Kept"));

    none.incremental = true;
    EXPECT_FALSE(locked.writeToData(none).ok());
}

TEST(PdfWriteOptions, MultiplyingAppearancesCarryTheBlendMode)
{
    DAVU_REQUIRE_TOOLS("mutool");
    PdfDocument doc = openPdf(PdfFixtureBuilder().addPages(1).build());
    for (bool multiply : {true, false}) {
        PdfAnnotation a = PdfAnnotation::create(QStringLiteral("Highlight"), QRectF(10, 10, 50, 20));
        a.setAppearanceDrawer([](QPainter& p, const QSizeF& s) { p.fillRect(QRectF(QPointF(), s), Qt::yellow); });
        a.setAppearanceMultiplies(multiply);
        ASSERT_TRUE(doc.page(0).addAnnotation(a).ok());
        QTemporaryDir dir;
        ASSERT_TRUE(doc.writeToFile(dir.filePath("m.pdf")).ok());
        const QByteArray objects =
            runTool(QStringLiteral("mutool"), {QStringLiteral("show"), dir.filePath("m.pdf"), QStringLiteral("grep")}).out;
        EXPECT_EQ(objects.contains("/BM/Multiply"), multiply) << objects.toStdString();
        ASSERT_TRUE(doc.page(0).removeAnnotation(a).ok());
    }
}

// A translucent appearance drawn with opaque paint is laid on the page as one
// group: where a fill and a stroke overlap it is no darker than elsewhere,
// and other readers (Poppler here) draw it at that opacity too.
TEST(PdfWriteOptions, TranslucentAppearancesAreOneGroup)
{
    DAVU_REQUIRE_TOOLS("pdftoppm");
    PdfDocument doc = openPdf(PdfFixtureBuilder().addPages(1, {200, 200}).build());
    for (double opacity : {1.0, 0.5, 0.25}) {
        PdfAnnotation a = PdfAnnotation::create(QStringLiteral("Square"), QRectF(50, 50, 100, 100));
        a.setAppearanceDrawer([](QPainter& p, const QSizeF& s) {
            p.fillRect(QRectF(QPointF(), s), Qt::blue);
            p.setPen(QPen(Qt::blue, 40));
            p.drawLine(QPointF(0, 50), QPointF(100, 50)); // over the fill
        });
        a.setAppearanceOpacity(opacity);
        ASSERT_TRUE(doc.page(0).addAnnotation(a).ok());
        QTemporaryDir dir;
        ASSERT_TRUE(doc.writeToFile(dir.filePath("t.pdf")).ok());
        ASSERT_TRUE(doc.page(0).removeAnnotation(a).ok());
        ToolRun shot = runTool(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("72"), QStringLiteral("-png"),
                                                           QStringLiteral("-singlefile"), dir.filePath("t.pdf"),
                                                           dir.filePath("shot")});
        ASSERT_EQ(shot.exitCode, 0);
        const QImage image(dir.filePath("shot.png"));
        ASSERT_FALSE(image.isNull());
        // Blue over white at opacity o keeps red and green at 255 * (1 - o).
        const int expected = qRound(255 * (1 - opacity));
        const QColor onlyFill = image.pixelColor(100, 70);  // 20 points above the line
        const QColor overlap = image.pixelColor(100, 100); // under the line, on the fill
        EXPECT_NEAR(onlyFill.red(), expected, 6) << opacity;
        EXPECT_NEAR(overlap.red(), expected, 6) << opacity;
        EXPECT_EQ(onlyFill.blue(), 255) << opacity;
    }
}
