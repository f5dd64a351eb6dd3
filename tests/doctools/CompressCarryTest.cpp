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
