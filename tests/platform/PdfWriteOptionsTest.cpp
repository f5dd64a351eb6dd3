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
    if (!haveTool(QStringLiteral("mutool")))
        GTEST_SKIP() << "mutool not installed";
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
