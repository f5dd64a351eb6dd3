// Documents opened from a file read it on demand: the whole file is never
// read to show the first page, and saving still works from what stays on disk.
#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "PdfTestTools.h"
#include "platform/pdf/PdfAnnotation.h"
#include "platform/pdf/PdfDocument.h"
#include "platform/pdf/PdfPage.h"
#include "support/LargePdf.h"
#include "support/PdfFixtureBuilder.h"

using namespace davu;
using namespace davu::test;

TEST(PdfFileSource, OpeningALargeFileReadsOnlyWhatTheFirstPageNeeds)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("large.pdf"));
    constexpr qint64 filler = 200LL * 1024 * 1024;
    ASSERT_TRUE(writeLargePdf(path, filler));
    ASSERT_GT(QFileInfo(path).size(), filler);

    const qint64 before = bytesReadByProcess();
    ASSERT_GE(before, 0) << "no /proc/self/io";
    PdfResult<PdfDocument> opened = PdfDocument::openFile(path);
    ASSERT_TRUE(opened.ok()) << opened.error().message.toStdString();
    PdfDocument doc = opened.value();
    ASSERT_EQ(doc.pageCount(), 2);
    PdfResult<QImage> first = doc.page(0).render(QRectF(), 1.0);
    ASSERT_TRUE(first.ok());
    const qint64 read = bytesReadByProcess() - before;
    EXPECT_LT(read, 5LL * 1024 * 1024);

    // The page was really drawn from what was read: its text is there.
    const QImage& image = first.value();
    int dark = 0;
    for (int y = 150; y < 210; ++y)
        for (int x = 72; x < 300; ++x)
            dark += qGray(image.pixel(x, y)) < 100;
    EXPECT_GT(dark, 500);
}

// A save passes over the file a few times (copied, compared with what it
// appends to, written collected), each pass in large reads: MuPDF's seek
// before every small read must not make each one a fresh read of its own.
TEST(PdfFileSource, SavingALargeFileReadsItAFewTimesOver)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("large.pdf"));
    ASSERT_TRUE(writeLargePdf(path, 24LL * 1024 * 1024));
    const qint64 size = QFileInfo(path).size();

    PdfResult<PdfDocument> opened = PdfDocument::openFile(path);
    ASSERT_TRUE(opened.ok());
    PdfDocument doc = opened.value();
    ASSERT_TRUE(doc.page(0).addAnnotation(PdfAnnotation::create(QStringLiteral("Square"), QRectF(10, 10, 50, 50))).ok());
    const qint64 before = bytesReadByProcess();
    ASSERT_GE(before, 0) << "no /proc/self/io";
    const QString out = dir.filePath(QStringLiteral("saved.pdf"));
    ASSERT_TRUE(doc.writeToFile(out).ok());
    EXPECT_LT(bytesReadByProcess() - before, 6 * size);

    PdfResult<PdfDocument> saved = PdfDocument::openFile(out);
    ASSERT_TRUE(saved.ok());
    EXPECT_EQ(saved.value().pageCount(), 2);
    EXPECT_EQ(saved.value().page(0).annotations().size(), 1);
}

// Saving a document opened from a file reads the rest of it then, from the
// file as it was opened: a save that renamed a new file over it changes
// nothing, while bytes written into the same file are refused rather than
// mixed into the output.
TEST(PdfFileSource, WritesComeFromTheFileAsItWasOpened)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("doc.pdf"));
    const QByteArray original = PdfFixtureBuilder().addPages(2).build();
    ASSERT_TRUE(writeFile(path, original));

    PdfResult<PdfDocument> opened = PdfDocument::openFile(path);
    ASSERT_TRUE(opened.ok());
    PdfDocument doc = opened.value();
    ASSERT_TRUE(doc.page(1).addAnnotation(PdfAnnotation::create(QStringLiteral("Square"), QRectF(10, 10, 50, 50))).ok());

    // Another file renamed over the name, as every save here does.
    const QString other = dir.filePath(QStringLiteral("other.pdf"));
    ASSERT_TRUE(writeFile(other, PdfFixtureBuilder().addPages(5).build()));
    ASSERT_TRUE(QFile::remove(path) && QFile::rename(other, path));

    for (bool incremental : {true, false}) {
        SCOPED_TRACE(incremental ? "appended" : "whole");
        PdfWriteOptions options;
        options.incremental = incremental;
        PdfResult<QByteArray> bytes = doc.writeToData(options);
        ASSERT_TRUE(bytes.ok()) << bytes.error().message.toStdString();
        if (incremental) {
            EXPECT_TRUE(bytes.value().startsWith(original));
        }
        PdfDocument back = openPdf(bytes.value());
        EXPECT_EQ(back.pageCount(), 2);
        EXPECT_EQ(back.page(1).annotations().size(), 1);
    }

    // Written into in place: nothing more is written from it.
    PdfResult<PdfDocument> again = PdfDocument::openFile(path);
    ASSERT_TRUE(again.ok());
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite | QIODevice::Append));
        file.write("\n% appended by another program\n");
    }
    PdfResult<QByteArray> refused = again.value().writeToData();
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error().code, PdfErrorCode::WriteFailed);
}
