// The bytes of a packed file, read by MuPDF and checked by qpdf: objects in
// object streams of at most 200, a stream and an object of another
// generation on their own, a free number, and the cross-reference stream.
#include <gtest/gtest.h>

#include <QMap>
#include <QTemporaryDir>
#include <QThreadPool>

#include "platform/PdfTestTools.h"
#include "platform/core/Dispatch.h"
#include "platform/pdf/base/PdfObjectStreamWriter.h"
#include "platform/pdf/PdfPage.h"

using namespace davu;
using namespace davu::test;

namespace {

// qpdf's cross-reference entries by "number/generation".
QMap<QString, QString> xrefEntries(const QString& path)
{
    QByteArray out;
    EXPECT_EQ(runProgram(QStringLiteral("qpdf"), {QStringLiteral("--show-xref"), path}, &out), 0);
    QMap<QString, QString> entries;
    for (const QString& line : QString::fromLatin1(out).split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        entries.insert(line.section(QStringLiteral(": "), 0, 0), line.section(QStringLiteral(": "), 1));
    return entries;
}

} // namespace

TEST(PdfObjectStreamWriter, WritesAFileReadersTakeAsPacked)
{
    DAVU_REQUIRE_TOOLS("qpdf");
    QByteArray bytes;
    const auto sink = [&bytes](const char* data, qsizetype size) {
        bytes.append(data, size);
        return true;
    };
    // 1-3 catalog, pages, page; 4 its content; 5-254 filler, more than an
    // object stream holds; 255 free; 256 the font, of generation 1.
    PdfObjectStreamWriter writer(sink, 257);
    ASSERT_TRUE(writer.begin(14));
    ASSERT_TRUE(writer.addPacked(1, "<</Type/Catalog/Pages 2 0 R>>"));
    ASSERT_TRUE(writer.addPacked(2, "<</Type/Pages/Kids[3 0 R]/Count 1>>"));
    ASSERT_TRUE(writer.addPacked(3, "<</Type/Page/Parent 2 0 R/MediaBox[0 0 200 200]/Contents 4 0 R"
                                    "/Resources<</Font<</F1 256 1 R>>>>>>"));
    const QByteArray content = "BT /F1 12 Tf 20 100 Td (Packed) Tj ET";
    ASSERT_TRUE(writer.addObject(4, 0, "<</Length " + QByteArray::number(content.size()) + ">>", &content));
    for (int num = 5; num <= 254; ++num)
        ASSERT_TRUE(writer.addPacked(num, QByteArray::number(num))); // numbers must not run together
    writer.addFree(255, 1);
    ASSERT_TRUE(writer.addObject(256, 1, "<</Type/Font/Subtype/Type1/BaseFont/Helvetica>>", nullptr));
    ASSERT_TRUE(writer.finish("/Root 1 0 R/ID[<01020304><01020304>]"));
    EXPECT_EQ(writer.position(), bytes.size());

    EXPECT_TRUE(bytes.startsWith("%PDF-1.5\n")) << "object streams need PDF 1.5";
    EXPECT_EQ(writer.entries().size(), size_t(260)); // two object streams and the cross-reference stream added
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("packed.pdf"));
    ASSERT_TRUE(writeFile(path, bytes));
    QByteArray checked;
    EXPECT_EQ(runProgram(QStringLiteral("qpdf"), {QStringLiteral("--check"), path}, &checked), 0) << checked.constData();
    EXPECT_FALSE(checked.contains("WARNING")) << checked.constData();

    const QMap<QString, QString> entries = xrefEntries(path);
    EXPECT_EQ(entries.value(QStringLiteral("1/0")), QStringLiteral("compressed; stream = 257, index = 0"));
    EXPECT_EQ(entries.value(QStringLiteral("204/0")), QStringLiteral("compressed; stream = 258, index = 2"));
    for (const char* direct : {"4/0", "256/1", "257/0", "258/0", "259/0"})
        EXPECT_TRUE(entries.value(QString::fromLatin1(direct)).startsWith(QStringLiteral("uncompressed"))) << direct;
    EXPECT_FALSE(entries.contains(QStringLiteral("255/0")) || entries.contains(QStringLiteral("255/1"))); // free
    QByteArray shown;
    EXPECT_EQ(runProgram(QStringLiteral("qpdf"), {QStringLiteral("--show-object=254"), path}, &shown), 0);
    EXPECT_EQ(shown.trimmed(), "254");

    PdfDocument doc = openPdf(bytes);
    ASSERT_EQ(doc.pageCount(), 1);
    EXPECT_EQ(doc.page(0).plainText().trimmed(), QStringLiteral("Packed"));
}

// Full object streams are compressed a batch at a time on the pool: the file
// is the same whether one thread or several do it, and every object, in the
// first batch or the last part-filled stream, reads back as it went in.
TEST(PdfObjectStreamWriter, APackedFileIsTheSameWhateverThePoolsSize)
{
    DAVU_REQUIRE_TOOLS("qpdf");
    // More than two batches of full streams and a stream left part-filled.
    const int fillers = (2 * PdfObjectStreamWriter::streamsPerBatch + 1) * PdfObjectStreamWriter::objectsPerStream + 57;
    const auto packedFile = [] {
        QByteArray bytes;
        PdfObjectStreamWriter writer(
            [&bytes](const char* data, qsizetype size) {
                bytes.append(data, size);
                return true;
            },
            4 + fillers);
        EXPECT_TRUE(writer.begin(17));
        EXPECT_TRUE(writer.addPacked(1, "<</Type/Catalog/Pages 2 0 R>>", PdfObjectStreamWriter::Group::pageTree));
        EXPECT_TRUE(writer.addPacked(2, "<</Type/Pages/Kids[3 0 R]/Count 1>>", PdfObjectStreamWriter::Group::pageTree));
        EXPECT_TRUE(writer.addPacked(3, "<</Type/Page/Parent 2 0 R/MediaBox[0 0 200 200]>>",
                                     PdfObjectStreamWriter::Group::pageTree));
        for (int num = 4; num < 4 + fillers; ++num)
            EXPECT_TRUE(writer.addPacked(num, "(filler " + QByteArray::number(num) + ")"));
        EXPECT_TRUE(writer.finish("/Root 1 0 R"));
        return bytes;
    };
    QThreadPool& pool = Dispatch::backgroundPool();
    const int threads = pool.maxThreadCount();
    pool.setMaxThreadCount(1);
    const QByteArray alone = packedFile();
    pool.setMaxThreadCount(8);
    const QByteArray shared = packedFile();
    pool.setMaxThreadCount(threads);
    EXPECT_EQ(alone, shared);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("packed.pdf"));
    ASSERT_TRUE(writeFile(path, shared));
    QByteArray checked;
    EXPECT_EQ(runProgram(QStringLiteral("qpdf"), {QStringLiteral("--check"), path}, &checked), 0)
        << checked.constData();
    EXPECT_FALSE(checked.contains("WARNING")) << checked.constData();
    for (int num : {4, 4 + 16 * PdfObjectStreamWriter::objectsPerStream, 3 + fillers}) {
        QByteArray shown;
        EXPECT_EQ(
            runProgram(QStringLiteral("qpdf"), {QStringLiteral("--show-object=") + QString::number(num), path}, &shown),
            0);
        EXPECT_EQ(shown.trimmed(), "(filler " + QByteArray::number(num) + ")");
    }
}
