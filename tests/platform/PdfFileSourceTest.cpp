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
#include "support/PdfFixtureBuilder.h"

using namespace davu;
using namespace davu::test;

namespace {

// Bytes this process has read through read(2) and its kin so far.
qint64 bytesReadByProcess()
{
    QFile io(QStringLiteral("/proc/self/io"));
    if (!io.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : io.readAll().split('\n')) {
        if (line.startsWith("rchar:"))
            return line.mid(6).trimmed().toLongLong();
    }
    return -1;
}

// A two-page PDF whose second page's content stream is `filler` bytes of
// white space (a hole in the file, so it costs no disk), with the classic
// cross-reference table at the very end, where readers look first.
bool writeLargePdf(const QString& path, qint64 filler)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QList<qint64> offsets;
    auto object = [&](const QByteArray& body) {
        offsets << file.pos();
        file.write(QByteArray::number(offsets.size()) + " 0 obj\n" + body + "\nendobj\n");
    };
    file.write("%PDF-1.4\n");
    object("<< /Type /Catalog /Pages 2 0 R >>");
    object("<< /Type /Pages /Kids [3 0 R 5 0 R] /Count 2 >>");
    object("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R "
           "/Resources << /Font << /F1 7 0 R >> >> >>");
    const QByteArray text = "BT /F1 48 Tf 72 600 Td (Page one) Tj ET";
    object("<< /Length " + QByteArray::number(text.size()) + " >>\nstream\n" + text + "\nendstream");
    object("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 6 0 R >>");
    offsets << file.pos();
    file.write("6 0 obj\n<< /Length " + QByteArray::number(filler) + " >>\nstream\n");
    if (!file.resize(file.pos() + filler) || !file.seek(file.size()))
        return false;
    file.write("\nendstream\nendobj\n");
    object("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
    const qint64 xref = file.pos();
    QByteArray table = "xref\n0 " + QByteArray::number(offsets.size() + 1) + "\n0000000000 65535 f \n";
    for (qint64 offset : offsets)
        table += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
    file.write(table + "trailer\n<< /Size " + QByteArray::number(offsets.size() + 1) + " /Root 1 0 R >>\nstartxref\n"
               + QByteArray::number(xref) + "\n%%EOF\n");
    return file.error() == QFileDevice::NoError;
}

} // namespace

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
