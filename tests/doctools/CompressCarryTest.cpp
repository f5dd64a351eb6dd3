// Compress on damaged files: pages the program cannot read but other readers
// read go into the compressed copy as the file holds them, and a file whose
// object streams hold each other still gives a copy.
#include "DoctoolsTestSupport.h"

#include "doctools/CompressionEngines.h"
#include "platform/pdf/PdfCarriedPageObjects.h"
#include "platform/pdf/PdfObject.h"
#include "strings/Strings.h"
#include "support/ExternalTools.h"

namespace davu::test {
namespace {

QString copiedInto(const TempEnvironment& env, const QString& source)
{
    const QString path = QDir(env.root()).filePath(QFileInfo(source).fileName());
    return QFile::copy(source, path) ? path : QString();
}

// The one output a run published, or an empty path where it made nothing
// smaller.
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

QByteArray pageObject(int num, int contents, const QByteArray& afterHeader = "\n",
                      const QByteArray& resources = "<< /Font << /F1 3 0 R >> >>")
{
    return QByteArray::number(num) + " 0 obj" + afterHeader
           + "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 400] /Resources " + resources + " /Contents "
           + QByteArray::number(contents) + " 0 R >>\nendobj";
}

// Four pages, Walnut, Hazel, Almond and Pecan, under one node listing
// `kids` of objects 4 to 7 (a page object's header ending in `headerEnd`
// where given). The page contents carry plenty a compressed copy can do
// without. `more` are objects 12 and on; the first two pages take their
// resources from `sharedResources` where given.
QByteArray fourPagePdf(const QByteArray& kids, int count, int oddHeader = 0, const QByteArray& headerEnd = "\n",
                       const QList<QByteArray>& more = {}, const QByteArray& sharedResources = {})
{
    QList<QByteArray> objects{"1 0 obj\n<< /Type /Catalog /Pages 2 0 R >>\nendobj",
                              "2 0 obj\n<< /Type /Pages /Kids " + kids + " /Count " + QByteArray::number(count)
                                  + " >>\nendobj",
                              "3 0 obj\n<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>\nendobj"};
    for (int num = 4; num <= 7; ++num) {
        const QByteArray end = num == oddHeader ? headerEnd : QByteArray("\n");
        objects.append(num <= 5 && !sharedResources.isEmpty() ? pageObject(num, num + 4, end, sharedResources)
                                                              : pageObject(num, num + 4, end));
    }
    const char* words[] = {"Walnut", "Hazel", "Almond", "Pecan"};
    for (int i = 0; i < 4; ++i)
        objects.append(contentObject(8 + i, words[i], 300));
    objects.append(more);
    return classicFile(objects, "/Root 1 0 R");
}

// Two nodes under the root, the first counting a page more than it lists:
// the root counts five pages and holds four.
const QList<QByteArray> nodesCountingOneMore{
    "12 0 obj\n<< /Type /Pages /Parent 2 0 R /Kids [4 0 R 5 0 R] /Count 3 >>\nendobj",
    "13 0 obj\n<< /Type /Pages /Parent 2 0 R /Kids [6 0 R 7 0 R] /Count 2 >>\nendobj"};

// Poppler's text of every page it reads text on, as a sorted list: it
// numbers the pages of such inputs otherwise than the program does.
QStringList popplerTextsRead(const QString& path, int pages)
{
    QStringList read = popplerPageTexts(path, pages);
    read.removeAll(QString());
    read.sort();
    return read;
}

struct UnreadPageCase {
    const char* name;
    QByteArray pdf;
    QList<int> unread;   // the pages (0-based) the program cannot read
    QStringList written; // the copy's pages as the program reads them; none: refused
};

// Pages the program cannot read but the file holds go into the copy as the
// file holds them, named, and whatever Poppler read of the input it reads
// of the copy. Where the file holds nothing of a page, the tool makes
// nothing and names the pages.
TEST(CompressCarry, PagesTheFileHoldsAreCarriedAndNamed)
{
    DAVU_REQUIRE_TOOLS("pdftotext");
    const QStringList all{"Walnut", "Hazel", "Almond", "Pecan"};
    const UnreadPageCase cases[] = {
        // A vertical tab, no white space of PDF's, ends the first page's
        // object header: read leniently, it is the first page.
        {"header", fourPagePdf("[4 0 R 5 0 R 6 0 R 7 0 R]", 4, 4, "\v"), {0}, all},
        // "0R" ends the kids: the pages after it are in no list, and take
        // the places the count leaves in the order of their numbers.
        {"kids in order", fourPagePdf("[4 0 R 5 0 R 6 0R ]", 4), {2, 3}, all},
        // Numbered before the pages the tree lists: they are not read
        // again into places, but carried as the file holds them.
        {"kids out of order", fourPagePdf("[6 0 R 7 0 R 4 0R ]", 4), {2, 3}, {"Almond", "Pecan", "", ""}},
        // A place the count claims that no page fills: other readers read
        // the four pages in the tree's order.
        {"count past its kids", fourPagePdf("[12 0 R 13 0 R]", 5, 0, "\n", nodesCountingOneMore), {2},
         {"Walnut", "Hazel", "", "Almond", "Pecan"}},
        // The same, the first two pages' resources a dictionary with a key
        // that is no name, which the program reads leniently: the pages
        // keep their font for every reader.
        {"resources read leniently", fourPagePdf("[12 0 R 13 0 R]", 5, 0, "\n",
                                                 nodesCountingOneMore + QList<QByteArray>{
                                                     "14 0 obj\n<< /Font << /F1 3 0 R /F2 15\x01" "0 R >> >>\nendobj"},
                                                 "14 0 R"),
         {2}, {"Walnut", "Hazel", "", "Almond", "Pecan"}},
        // The tree lists a page the file holds nothing of: no reader reads
        // anything there, and nothing can be carried.
        {"a page the file lacks", fourPagePdf("[4 0 R 5 0 R 6 0 R 7 0 R 40 0 R]", 5), {4}, {}},
    };
    for (const UnreadPageCase& c : cases) {
        SCOPED_TRACE(c.name);
        TempEnvironment env;
        const QString input = QDir(env.root()).filePath(QStringLiteral("in.pdf"));
        {
            QFile file(input);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(c.pdf);
        }
        const PdfDocument document = openPdfFile(input);
        ASSERT_EQ(document.unreadablePages(), c.unread);
        const int pages = document.pageCount();

        davu::ToolRun run;
        const ToolStatus status = compressPDFFile(run, document, input, QStringLiteral("in"), 0);
        if (c.written.isEmpty()) {
            ASSERT_FALSE(status.ok());
            EXPECT_EQ(status.error(),
                      ToolEngineError::message(Strings::format(Strings::toolsErrCompressUnreadable(),
                                                               QStringLiteral("in"), Strings::pageList(c.unread))));
            EXPECT_TRUE(run.stagedPaths().isEmpty());
            continue;
        }
        ASSERT_TRUE(status.ok()) << status.error().text.toStdString();
        const ToolResult<PublishedOutputs> published = run.publish();
        ASSERT_TRUE(published.ok());
        ASSERT_EQ(published.value().paths.size(), 1);
        const QString output = published.value().paths.front();
        EXPECT_EQ(published.value().notes,
                  QStringList{Strings::format(Strings::toolsKeptUnreadable(), Strings::pageList(c.unread))});
        EXPECT_LT(QFileInfo(output).size(), QFileInfo(input).size());
        EXPECT_EQ(pageTexts(openPdfFile(output)), c.written);
        const QStringList after = popplerTextsRead(output, pages);
        for (const QString& text : popplerTextsRead(input, pages))
            EXPECT_TRUE(after.contains(text)) << text.toStdString();
        // The document the user has open is as it was.
        EXPECT_EQ(document.unreadablePages(), c.unread);
    }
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
    ASSERT_FALSE(output->isEmpty()) << "the copy is smaller";
    EXPECT_EQ(pageTexts(openPdfFile(*output)), pageTexts(document));
    // Page 14's stream ends at its /Length, at an "endstream" with a byte
    // changed: MuPDF and pdf.js read the input's on through page 15's
    // objects; the copy holds the stream by its length, as Poppler reads it.
    const auto byItsLength = [](QStringList read) {
        if (read.size() > 13)
            read[13] = QStringLiteral("Potato 13");
        return read;
    };
    // MuPDF's own tool reads two pages of the input empty that the program
    // reads: the copy may give it more, never less.
    if (hasTool(QStringLiteral("mutool"))) {
        SCOPED_TRACE("mutool");
        expectEachPageHolds(byItsLength(mutoolPageTexts(input, pages)), mutoolPageTexts(*output, pages));
    }
    if (const auto before = pdfjsPages(input)) {
        SCOPED_TRACE("pdf.js");
        const auto after = pdfjsPages(*output);
        ASSERT_TRUE(after.has_value());
        expectEachPageHolds(byItsLength(texts(*before)), texts(*after));
    }
}

// Pages in an object stream whose data a flipped bit breaks part way: the
// objects past the break and the stream go along as the file holds them,
// and Poppler reads every page of the copy as it reads the file's. Such a
// file gains nothing from Compress, so the carrying is asked of alone.
TEST(CompressCarry, PagesOfADamagedObjectStreamReadAsInTheFile)
{
    DAVU_REQUIRE_TOOLS("pdftotext");
    const QString fixture =
        QStringLiteral(DAVU_SOURCE_DIR "/../shared/fixtures/damaged-rints-page-69-given-another-page.pdf");
    if (!QFile::exists(fixture))
        GTEST_SKIP() << "no shared fixture";
    TempEnvironment env;
    const QString input = copiedInto(env, fixture);
    ASSERT_FALSE(input.isEmpty());
    const PdfDocument document = openPdfFile(input);
    ASSERT_FALSE(document.unreadablePages().isEmpty());
    QFile file(input);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray source = file.readAll();

    PdfWriteOptions numbered;
    numbered.layout = PdfLayout::Classic;
    numbered.keepObjectNumbers = true;
    const PdfResult<QByteArray> written = document.writeToData(numbered);
    ASSERT_TRUE(written.ok());
    QList<int> read;
    for (const PdfPage& page : document.pages()) {
        if (!page.isNull())
            read.append(PdfObject::pageDictionary(page).objectNumber());
    }
    const std::optional<QByteArray> carried = withUnreadPagesCarried(source, written.value(), read);
    ASSERT_TRUE(carried.has_value());
    const QString output = QDir(env.root()).filePath(QStringLiteral("carried.pdf"));
    {
        QFile out(output);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(*carried);
    }
    const int pages = document.pageCount();
    expectEachPageHolds(popplerPageTexts(input, pages), popplerPageTexts(output, pages));
    // The program reads as many pages (more of their fonts than in the
    // file, where the damage left some out).
    EXPECT_EQ(openPdfFile(output).pageCount(), pages);
}

} // namespace
} // namespace davu::test
