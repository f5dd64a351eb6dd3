/*
 * Checks the export of pages to PDF and PNG: output names, the written PDF, picture sizes and file
 * copying. The PDF and PNG tests first edit a PageManagerModel, then pass its source and items on,
 * so page order and turns come from the items. Outputs are read back, with qpdf as an outside
 * check on PDFs.
 */
#include "pages/PageExport.h"
#include "platform/pdf/PdfAnnotation.h"
#include "pages/PageManagerModel.h"
#include "PagesTestSupport.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace davu;
using namespace davu::test;

namespace {

TEST(PageExportTest, NamesAreTimeStampedAndNeverReused)
{
    const QDateTime when(QDate(2025, 3, 14), QTime(9, 30, 5));
    EXPECT_EQ(PageExport::baseName(when), QStringLiteral("Trang_xuat_20250314_093005"));
    EXPECT_EQ(PageExport::imageName(1), QStringLiteral("trang_001.png"));
    EXPECT_EQ(PageExport::imageName(1000), QStringLiteral("trang_1000.png"));

    QTemporaryDir dir;
    const QString base = PageExport::baseName(when);
    struct Case {
        const char* suffix;
        const char* expected;
    };
    // The order matters: each pass creates the path it was given, so the next one with the same
    // suffix collides and gets _1, then _2. The bare name is still free after three .pdf files.
    const QList<Case> cases{{".pdf", "Trang_xuat_20250314_093005.pdf"}, {".pdf", "Trang_xuat_20250314_093005_1.pdf"},
                            {".pdf", "Trang_xuat_20250314_093005_2.pdf"}, {"", "Trang_xuat_20250314_093005"},
                            {"", "Trang_xuat_20250314_093005_1"}};
    for (const Case& c : cases) {
        const QString path = PageExport::uniquePath(dir.path(), base, QString::fromLatin1(c.suffix));
        EXPECT_EQ(QFileInfo(path).fileName(), QString::fromLatin1(c.expected));
        if (*c.suffix)
            QFile(path).open(QIODevice::WriteOnly);
        else
            QDir().mkpath(path);
    }
}

TEST(PageExportTest, PdfKeepsOrderTurnsAnnotationsAndPassword)
{
    PageManagerModel model(numberedDocument(3), {shapeOn(2)});
    // Puts page 3, which carries the shape, in front; dropping the last item then leaves pages 3
    // and 1, so the shape must turn up on output page 0.
    model.moveItems({2}, 0);
    QList<PageItem> items = model.items();
    items.removeLast();
    auto file = PageExport::writeExportPDF(model.source(), items, nullptr, PdfOutputProtection::withPassword(QStringLiteral("secret")),
                                           QStringLiteral("secret"));
    ASSERT_TRUE(file);
    const QString path = file->fileName();
    EXPECT_TRUE(runTool(QStringLiteral("qpdf"), {QStringLiteral("--check"), QStringLiteral("--password=secret"), path})
                    .has_value());
    // Tries the wrong password on a separately opened document, so the failed attempt cannot
    // affect the one read below.
    EXPECT_FALSE(PdfDocument::openFile(path).value().unlock(QStringLiteral("wrong")));
    auto opened = PdfDocument::openFile(path);
    ASSERT_TRUE(opened.ok());
    ASSERT_TRUE(opened.value().unlock(QStringLiteral("secret")));
    EXPECT_EQ(opened.value().pageCount(), 2);
    EXPECT_TRUE(opened.value().page(0).string().contains(QStringLiteral("Page 3")));
    EXPECT_FALSE(opened.value().page(0).annotations().isEmpty());
    EXPECT_TRUE(opened.value().page(1).annotations().isEmpty());

    // The returned object owns the file on disk, so the path is good only while it lives.
    file.reset();
    EXPECT_FALSE(QFile::exists(path));
}

TEST(PageExportTest, PngsAre2000OnTheLongSide)
{
    PdfFixtureBuilder builder;
    builder.addPage({.size = {612, 792}, .lines = {QStringLiteral("tall")}});
    builder.addPage({.size = {842, 595}, .lines = {QStringLiteral("wide")}});
    builder.addPage({.mediaBox = QRectF(0, 0, 0, 300)});
    builder.addPage({.size = {300, 300}});
    PageManagerModel model(PdfDocument::openData(builder.build()).value(), {});
    model.toggleSelection(model.items()[0].id);
    model.rotateSelected();

    const QList<QByteArray> pngs = PageExport::renderPNGImages(model.source(), model.items(), nullptr);
    // The page with a zero-width box may yield a picture or none, so only a minimum count is
    // required and the square page is looked up as the last one.
    ASSERT_GE(pngs.size(), 3);
    // The turned 612 by 792 page is wider than tall, so its height is 2000 * 612 / 792, about
    // 1545; the second gives 2000 * 595 / 842, about 1413.
    const QList<QSize> expected{{2000, 1545}, {2000, 1413}};
    for (int i = 0; i < expected.size(); ++i) {
        const QImage image = QImage::fromData(pngs[i], "PNG");
        EXPECT_EQ(image.width(), expected[i].width()) << i;
        EXPECT_NEAR(image.height(), expected[i].height(), 1) << i;
    }
    EXPECT_EQ(QImage::fromData(pngs.last(), "PNG").size(), QSize(2000, 2000));

    QTemporaryDir dir;
    QFile old(QDir(dir.path()).filePath(QStringLiteral("trang_001.png")));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old");
    old.close();
    EXPECT_EQ(PageExport::writePngs(dir.path(), pngs), pngs.size());
    // The old file held three bytes, so a larger size shows it was overwritten.
    EXPECT_GT(QFileInfo(old.fileName()).size(), 3);
}

TEST(PageExportTest, CopyReplacesOnlyWhenItSucceeds)
{
    QTemporaryDir dir;
    const QString target = QDir(dir.path()).filePath(QStringLiteral("target.pdf"));
    QFile t(target);
    ASSERT_TRUE(t.open(QIODevice::WriteOnly));
    t.write("precious");
    t.close();
    EXPECT_FALSE(PageExport::copyFile(QDir(dir.path()).filePath(QStringLiteral("gone.pdf")), target));
    ASSERT_TRUE(t.open(QIODevice::ReadOnly));
    EXPECT_EQ(t.readAll(), QByteArray("precious"));
    t.close();

    const QString source = QDir(dir.path()).filePath(QStringLiteral("source.pdf"));
    ASSERT_TRUE(numberedDocument(1).writeToFile(source).ok());
    EXPECT_TRUE(PageExport::copyFile(source, target));
    // qpdf would reject the old text, so passing its check shows the target was replaced.
    EXPECT_TRUE(runTool(QStringLiteral("qpdf"), {QStringLiteral("--check"), target}).has_value());
}

} // namespace
