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

// The blend mode asked for is written as named; none, "Normal" and a name
// that is not one word write no graphics state.
TEST(PdfWriteOptions, BlendedAppearancesCarryTheBlendMode)
{
    DAVU_REQUIRE_TOOLS("mutool");
    PdfDocument doc = openPdf(PdfFixtureBuilder().addPages(1).build());
    const std::pair<QString, QByteArray> cases[] = {{QStringLiteral("Multiply"), "/BM/Multiply"},
                                                    {QStringLiteral("Screen"), "/BM/Screen"},
                                                    {QString(), QByteArray()},
                                                    {QStringLiteral("Normal"), QByteArray()},
                                                    {QStringLiteral("Multiply/Evil"), QByteArray()}};
    for (const auto& [name, written] : cases) {
        SCOPED_TRACE(name.toStdString());
        PdfAnnotation a = PdfAnnotation::create(QStringLiteral("Highlight"), QRectF(10, 10, 50, 20));
        a.setAppearanceDrawer([](QPainter& p, const QSizeF& s) { p.fillRect(QRectF(QPointF(), s), Qt::yellow); });
        a.setAppearanceBlendMode(name);
        ASSERT_TRUE(doc.page(0).addAnnotation(a).ok());
        QTemporaryDir dir;
        ASSERT_TRUE(doc.writeToFile(dir.filePath("m.pdf")).ok());
        const QByteArray objects =
            runTool(QStringLiteral("mutool"), {QStringLiteral("show"), dir.filePath("m.pdf"), QStringLiteral("grep")}).out;
        if (written.isEmpty())
            EXPECT_FALSE(objects.contains("/BM")) << objects.toStdString();
        else
            EXPECT_TRUE(objects.contains(written)) << objects.toStdString();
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

// Appearances are compact: every stream is compressed, the resources the
// drawings share are written once, and an opaque drawing placed twice (the
// same stamp or signature) is one form, each copy still where it belongs.
TEST(PdfWriteOptions, AppearancesShareResourcesAndEqualDrawings)
{
    PdfDocument doc = openPdf(PdfFixtureBuilder().addPages(1, {400, 400}).build());
    const auto star = [](QPainter& p, const QSizeF& s) {
        p.setBrush(Qt::red);
        p.setPen(QPen(Qt::darkRed, 2));
        p.drawEllipse(QRectF(QPointF(), s).adjusted(4, 4, -4, -4));
    };
    const QList<QRectF> places{QRectF(20, 20, 60, 60), QRectF(300, 300, 60, 60), QRectF(150, 20, 80, 40),
                               QRectF(20, 300, 60, 60), QRectF(160, 160, 60, 60)};
    // Held until the write, as a save holds what it adds: drawn together then.
    QList<PdfAnnotation> held;
    for (const QRectF& r : places) {
        PdfAnnotation a = PdfAnnotation::create(QStringLiteral("Square"), r);
        a.setAppearanceDrawer(star);
        ASSERT_TRUE(doc.page(0).addAnnotation(a).ok());
        held.append(a);
    }
    PdfResult<QByteArray> written = doc.writeToData();
    ASSERT_TRUE(written.ok());
    const QByteArray& bytes = written.value();
    // Streams without a filter would be stored plain.
    static const QRegularExpression plainStream(QStringLiteral("<<(?:(?!/Filter)[^>]|>(?!>))*>>\\s*stream"));
    EXPECT_FALSE(QString::fromLatin1(bytes).contains(plainStream));
    // One resource dictionary for all, and equal drawings reused: a reused
    // one is named by a small wrapper that moves it.
    EXPECT_EQ(bytes.count("/ColorSpace"), 1);
    EXPECT_GE(bytes.count("/Fm0"), 1);
    EXPECT_LT(bytes.count("/Subtype/Form") - bytes.count("/Fm0"), places.size());
    PdfDocument back = openPdf(bytes);
    for (const QRectF& r : places) {
        PdfResult<QImage> shot = back.page(0).render(QRectF(r.center().x() - 2, 400 - r.center().y() - 2, 4, 4), 1);
        ASSERT_TRUE(shot.ok());
        EXPECT_EQ(QColor(shot.value().pixel(2, 2)), QColor(Qt::red)) << r.x();
    }
}
