// Split and Extract on a damaged file whose page tree node lists a page as
// "5 0R": this program reads a number and a null there, and cannot read
// the page at its place, where Poppler reads 5 0 R and the page's text.
// The part holds that page as Poppler reads it in the input (its font from
// the node it inherits it from), names it, and leaves out, naming them,
// the places a /Count claims past the kids, where no reader reads a page.
#include "DoctoolsTestSupport.h"

#include "doctools/PageOrganisation.h"
#include "strings/Strings.h"
#include "support/ExternalTools.h"

namespace davu::test {
namespace {

// Pages 4 ("Potato") and 5 ("Salad") under node 3, which gives both their
// box and font; the catalog and trailer hold no table, so every reader
// reads the file by scanning it. `count` is node 3's and the root's /Count.
QByteArray nodeWithDamagedKid(int count)
{
    const QByteArray n = QByteArray::number(count);
    return "%PDF-1.4\n"
           "1 0 obj\n<< /Type /Catalog /Pages 2 0 R >>\nendobj\n"
           "2 0 obj\n<< /Type /Pages /Kids [3 0 R] /Count "
           + n
           + " >>\nendobj\n"
             "3 0 obj\n<< /Type /Pages /Parent 2 0 R /Kids [4 0 R 5 0R] /Count "
           + n
           + "\n"
             "   /MediaBox [0 0 300 400] /Resources << /Font << /F1 8 0 R >> >> >>\nendobj\n"
             "4 0 obj\n<< /Type /Page /Parent 3 0 R /Contents 6 0 R >>\nendobj\n"
             "5 0 obj\n<< /Type /Page /Parent 3 0 R /Contents 7 0 R >>\nendobj\n"
             "6 0 obj\n<< /Length 37 >>\nstream\nBT /F1 24 Tf 40 300 Td (Potato) Tj ET\nendstream\nendobj\n"
             "7 0 obj\n<< /Length 36 >>\nstream\nBT /F1 24 Tf 40 300 Td (Salad) Tj ET\nendstream\nendobj\n"
             "8 0 obj\n<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>\nendobj\n"
             "trailer\n<< /Root 1 0 R /Size 9 >>\n%%EOF\n";
}

struct SplitCarryCase {
    const char* name;
    int count;          // node 3's /Count
    QList<int> extract; // the pages Extract takes; none: Split into single pages
    QStringList texts;  // Poppler's text of each output page, outputs in turn
    QList<int> leftOut; // places named as left out
};

const SplitCarryCase splitCarryCases[] = {
    {"split", 2, {}, {"Potato", "Salad"}, {}},
    {"extract", 2, {1}, {"Salad"}, {}},
    // A third place the counts claim: nothing stands there for any reader.
    {"split_count_past_the_kids", 3, {}, {"Potato", "Salad"}, {2}},
    {"extract_count_past_the_kids", 3, {1, 2}, {"Salad"}, {2}},
};

class SplitCarryTest : public ::testing::TestWithParam<SplitCarryCase> {};

TEST_P(SplitCarryTest, ThePageOtherReadersReadIsCarriedAndNamed)
{
    DAVU_REQUIRE_TOOLS("pdftotext", "pdfinfo");
    const SplitCarryCase& c = GetParam();
    TempEnvironment env;
    const QString input = QDir(env.root()).filePath(QStringLiteral("in.pdf"));
    {
        QFile file(input);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(nodeWithDamagedKid(c.count));
    }
    // What Poppler reads of the input's page 2, which this program cannot read.
    ASSERT_EQ(popplerPageTexts(input, 2).value(1).simplified(), QStringLiteral("Salad"));
    PdfDocument document = openPdfFile(input);
    ASSERT_TRUE(document.unreadablePages().contains(1));
    davu::ToolRun run;
    const ToolStatus status = !c.extract.isEmpty()
                                  ? extractPagesToFile(run, document, QStringLiteral("in"), c.extract)
                                  : splitPDF(run, document, QStringLiteral("in"), SplitMode{SplitMode::everyPage{}});
    ASSERT_TRUE(status.ok()) << status.error().text.toStdString();
    const ToolResult<PublishedOutputs> published = run.publish();
    ASSERT_TRUE(published.ok());
    QStringList texts;
    for (const QString& output : published.value().paths) {
        const PdfDocument written = openPdfFile(output);
        EXPECT_TRUE(written.unreadablePages().isEmpty()) << output.toStdString();
        for (const QString& text : popplerPageTexts(output, written.pageCount()))
            texts.append(text.simplified());
    }
    EXPECT_EQ(texts, c.texts);
    QStringList notes{Strings::format(Strings::toolsKeptUnreadable(), Strings::pageList({1}))};
    if (!c.leftOut.isEmpty())
        notes.append(Strings::format(Strings::toolsLeftOutUnreadable(), Strings::pageList(c.leftOut)));
    EXPECT_EQ(published.value().notes, notes);
}

INSTANTIATE_TEST_SUITE_P(DamagedKid, SplitCarryTest, ::testing::ValuesIn(splitCarryCases),
                         [](const ::testing::TestParamInfo<SplitCarryCase>& info) { return info.param.name; });

// A file whose every place but the first holds no page for any reader: the
// parts of those places are not written, and named; the first is.
TEST(SplitCarryLeftOut, PartsOfPlacesNoReaderReadsAreNamedNotWritten)
{
    TempEnvironment env;
    const QString input = QDir(env.root()).filePath(QStringLiteral("in.pdf"));
    QFile::copy(QStringLiteral(DAVU_SOURCE_DIR "/tests/platform/damaged/count-10-over-one-page-objstm.pdf"), input);
    PdfDocument document = openPdfFile(input);
    ASSERT_EQ(document.pageCount(), 10);
    davu::ToolRun run;
    const ToolStatus status = splitPDF(run, document, QStringLiteral("in"), SplitMode{SplitMode::chunks{2}});
    ASSERT_TRUE(status.ok()) << status.error().text.toStdString();
    const ToolResult<PublishedOutputs> published = run.publish();
    ASSERT_TRUE(published.ok());
    ASSERT_EQ(published.value().paths.size(), 1);
    EXPECT_EQ(openPdfFile(published.value().paths.front()).pageCount(), 1);
    EXPECT_EQ(published.value().notes, QStringList{Strings::format(Strings::toolsLeftOutUnreadable(),
                                                                   Strings::pageList({1, 2, 3, 4, 5, 6, 7, 8, 9}))});
}

} // namespace
} // namespace davu::test
