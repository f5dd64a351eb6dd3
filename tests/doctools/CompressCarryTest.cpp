// Compress on damaged files: pages the program cannot read but other readers
// read go into the compressed copy as the file holds them, and a file whose
// object streams hold each other still gives a copy.
#include "DoctoolsTestSupport.h"

#include "doctools/CompressionEngines.h"
#include "strings/Strings.h"
#include "support/ExternalTools.h"

namespace davu::test {
namespace {

QString copiedInto(const TempEnvironment& env, const QString& source)
{
    const QString path = QDir(env.root()).filePath(QFileInfo(source).fileName());
    return QFile::copy(source, path) ? path : QString();
}

// The one output a run published, or none where it made nothing smaller.
std::optional<QString> publishedOutput(davu::ToolRun& run)
{
    const ToolResult<PublishedOutputs> published = run.publish();
    EXPECT_TRUE(published.ok());
    if (!published.ok() || published.value().paths.size() > 1) {
        ADD_FAILURE() << "at most one output expected";
        return std::nullopt;
    }
    if (published.value().paths.isEmpty())
        return QString();
    return published.value().paths.front();
}

QStringList texts(const QList<PdfjsPage>& pages)
{
    QStringList read;
    for (const PdfjsPage& page : pages)
        read.append(page.text);
    return read;
}

// Each page of `after` reads at least what the same page of `before` reads.
void expectEachPageHolds(const QStringList& before, const QStringList& after)
{
    ASSERT_EQ(after.size(), before.size());
    for (qsizetype i = 0; i < before.size(); ++i)
        EXPECT_TRUE(after[i].contains(before[i].trimmed()))
            << "page " << i + 1 << ": " << before[i].toStdString() << " -> " << after[i].toStdString();
}

// Objects laid out one after another under a classic table, `trailer`
// inside its trailer dictionary; `objects[i]` is the text of object i + 1,
// header and all.
QByteArray classicFile(const QList<QByteArray>& objects, const QByteArray& trailer)
{
    QByteArray file = "%PDF-1.7\n";
    QList<qsizetype> offsets;
    for (const QByteArray& object : objects) {
        offsets.append(file.size());
        file += object + "\n";
    }
    const qsizetype table = file.size();
    file += "xref\n0 " + QByteArray::number(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (qsizetype offset : offsets)
        file += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
    file += "trailer\n<< /Size " + QByteArray::number(objects.size() + 1) + " " + trailer + " >>\nstartxref\n"
            + QByteArray::number(table) + "\n%%EOF\n";
    return file;
}

QByteArray contentObject(int num, const QByteArray& word, int commentLines)
{
    QByteArray data = "BT /F1 24 Tf 50 200 Td (" + word + ") Tj ET\n";
    for (int i = 0; i < commentLines; ++i)
        data += "% a comment line that the compressed copy need not keep as it stands\n";
    return QByteArray::number(num) + " 0 obj\n<< /Length " + QByteArray::number(data.size()) + " >>\nstream\n" + data
           + "endstream\nendobj";
}

QByteArray pageObject(int num, int contents, const QByteArray& afterHeader = "\n")
{
    return QByteArray::number(num) + " 0 obj" + afterHeader
           + "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 400] /Resources << /Font << /F1 3 0 R >> >> /Contents "
           + QByteArray::number(contents) + " 0 R >>\nendobj";
}

// Three pages whose first page object's header ends in a vertical tab, no
// white space of PDF's: the program cannot read that page, Poppler reads
// the other two in its first two places, and the file read leniently holds
// it. The page contents carry plenty a compressed copy can do without.
QByteArray firstPageUnreadPdf()
{
    return classicFile({"1 0 obj\n<< /Type /Catalog /Pages 2 0 R >>\nendobj",
                        "2 0 obj\n<< /Type /Pages /Kids [7 0 R 8 0 R 9 0 R] /Count 3 >>\nendobj",
                        "3 0 obj\n<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>\nendobj",
                        contentObject(4, "Walnut", 400), contentObject(5, "Hazel", 400), contentObject(6, "Almond", 400),
                        pageObject(7, 4, "\v"), pageObject(8, 5), pageObject(9, 6)},
                       "/Root 1 0 R");
}

// Poppler's text of every page it reads text on, as a sorted list: it
// numbers the pages of the input past the one it cannot place.
QStringList popplerTextsRead(const QString& path, int pages)
{
    QStringList read = popplerPageTexts(path, pages);
    read.removeAll(QString());
    read.sort();
    return read;
}

// A page the program cannot read but the file holds goes into the copy as
// the file holds it, named; whatever Poppler read of the input it reads of
// the copy.
TEST(CompressCarry, APageTheFileHoldsIsCarriedAndNamed)
{
    DAVU_REQUIRE_TOOLS("pdftotext");
    TempEnvironment env;
    const QString input = QDir(env.root()).filePath(QStringLiteral("in.pdf"));
    {
        QFile file(input);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(firstPageUnreadPdf());
    }
    const PdfDocument document = openPdfFile(input);
    ASSERT_EQ(document.unreadablePages(), QList<int>{0});
    const int pages = document.pageCount();
    const QStringList before = popplerTextsRead(input, pages);
    ASSERT_FALSE(before.isEmpty());

    davu::ToolRun run;
    const ToolStatus status = compressPDFFile(run, document, input, QStringLiteral("in"), 0);
    ASSERT_TRUE(status.ok()) << status.error().text.toStdString();
    const ToolResult<PublishedOutputs> published = run.publish();
    ASSERT_TRUE(published.ok());
    ASSERT_EQ(published.value().paths.size(), 1);
    const QString output = published.value().paths.front();
    EXPECT_EQ(published.value().notes,
              QStringList{Strings::format(Strings::toolsKeptUnreadable(), Strings::pageList({0}))});
    EXPECT_LT(QFileInfo(output).size(), QFileInfo(input).size());
    const PdfDocument written = openPdfFile(output);
    EXPECT_EQ(pageTexts(written), (QStringList{"Walnut", "Hazel", "Almond"}));
    const QStringList after = popplerTextsRead(output, pages);
    for (const QString& text : before)
        EXPECT_TRUE(after.contains(text)) << text.toStdString();
    // The document the user has open is as it was.
    EXPECT_EQ(document.unreadablePages(), QList<int>{0});
}

// Object streams that hold each other: the objects in them are read by no
// reader, and the copy is made all the same, every page reading as before.
TEST(CompressCarry, ObjectStreamsHoldingEachOtherStillGiveACopy)
{
    const QString fixture =
        QStringLiteral(DAVU_SOURCE_DIR "/../shared/fixtures/qpdf-xref-compressed-in-compressed.pdf");
    if (!QFile::exists(fixture))
        GTEST_SKIP() << "no shared fixture";
    TempEnvironment env;
    const QString input = copiedInto(env, fixture);
    ASSERT_FALSE(input.isEmpty());
    const PdfDocument document = openPdfFile(input);
    const int pages = document.pageCount();
    ASSERT_GT(pages, 0);
    davu::ToolRun run;
    const ToolStatus status = compressPDFFile(run, document, input, QStringLiteral("in"), 0);
    ASSERT_TRUE(status.ok()) << status.error().text.toStdString();
    const std::optional<QString> output = publishedOutput(run);
    ASSERT_TRUE(output.has_value());
    if (output->isEmpty())
        return; // nothing smaller, and nothing lost
    EXPECT_EQ(pageTexts(openPdfFile(*output)), pageTexts(document));
    // MuPDF's own tool reads two pages of the input empty that the program
    // reads: the copy may give it more, never less.
    if (hasTool(QStringLiteral("mutool"))) {
        SCOPED_TRACE("mutool");
        expectEachPageHolds(mutoolPageTexts(input, pages), mutoolPageTexts(*output, pages));
    }
    if (const auto before = pdfjsPages(input)) {
        SCOPED_TRACE("pdf.js");
        const auto after = pdfjsPages(*output);
        ASSERT_TRUE(after.has_value());
        expectEachPageHolds(texts(*before), texts(*after));
    }
}

} // namespace
} // namespace davu::test
