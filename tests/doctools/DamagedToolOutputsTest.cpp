// The one-shot tools on damaged files. Protected files every reader has to
// rebuild (a startxref that points at an object, an empty user password):
// each output opens in qpdf, MuPDF, Poppler and pdf.js with the password it
// should have (the input's, or the one the protect tool gave it), and each
// of its pages reads as that reader reads the input's page. A refusal names
// what stopped it. A file written anew for the compressor keeps what
// lenient readers read of its pages and names what nothing could read.
#include "DoctoolsTestSupport.h"

#include "doctools/CompressionEngines.h"
#include "doctools/OverlayEngine.h"
#include "doctools/PageOrganisation.h"
#include "doctools/SecurityEngines.h"
#include "strings/Strings.h"
#include "support/CarriedContentPdf.h"
#include "support/DamagedPdf.h"
#include "support/ExternalTools.h"
#include "support/FailingWrites.h"

#include <cstring>
#include <functional>

namespace davu::test {
namespace {

const char* const protectedDamagedFiles[] = {
    "enc-rc4-startxref-at-obj.pdf",
    "enc-aes128-startxref-at-obj.pdf",
    "enc-aes256-startxref-at-obj.pdf",
};

const QString newPassword = QStringLiteral("walnut-17");

struct DamagedToolCase {
    const char* name;
    std::function<ToolStatus(davu::ToolRun& run, const PdfDocument& input, const QString& path)> run;
    // The input's page each output page shows, output by output.
    QList<QList<int>> pagesOf;
    QString password;  // the outputs': empty for the input's own protection
    bool decorates = false; // the tool puts text of its own on every page
};

// `qpdf --show-encryption` of `path` with `password`, but the line naming
// which password was given; also for a file qpdf warns about.
QByteArray protectionOf(const QString& path, const QString& password)
{
    const ToolRun shown = runTool(findTool(QStringLiteral("qpdf")),
                                  {QStringLiteral("--show-encryption"), QStringLiteral("--password=") + password, path},
                                  {ToolChannels::Separate});
    QList<QByteArray> lines = shown.out.split('\n');
    lines.removeIf([](const QByteArray& line) { return line.startsWith("Supplied password"); });
    return shown.exitCode == 0 || shown.exitCode == 3 ? lines.join('\n') : QByteArray();
}

const DamagedToolCase damagedToolCases[] = {
    {"merge",
     [](davu::ToolRun& run, const PdfDocument& input, const QString&) {
         return mergePDFs(run, {input, input}, QStringLiteral("out"), {});
     },
     {{0, 1, 2, 0, 1, 2}}},
    {"split",
     [](davu::ToolRun& run, const PdfDocument& input, const QString&) {
         return splitPDF(run, input, QStringLiteral("out"), SplitMode{SplitMode::everyPage{}});
     },
     {{0}, {1}, {2}}},
    {"compress",
     [](davu::ToolRun& run, const PdfDocument& input, const QString& path) {
         return compressPDFFile(run, input, path, QStringLiteral("out"), 0);
     },
     {{0, 1, 2}}},
    {"watermark",
     [](davu::ToolRun& run, const PdfDocument& input, const QString& path) {
         const ToolResult<OverlayPath> made =
             addWatermark(run, input, OverlayTarget{path, QStringLiteral("out"), false, watermarkArtifactProperties()},
                          WatermarkStyle{QStringLiteral("DRAFT")});
         return made.ok() ? ToolStatus() : toolFailure(made.error());
     },
     {{0, 1, 2}},
     {},
     true},
    {"protect",
     [](davu::ToolRun& run, const PdfDocument& input, const QString&) {
         return protectPDFToFile(run, input, QStringLiteral("out"), newPassword);
     },
     {{0, 1, 2}},
     newPassword},
};

class ProtectedDamagedToolsTest : public ::testing::TestWithParam<std::tuple<int, int>> {};

TEST_P(ProtectedDamagedToolsTest, EveryReaderReadsTheOutputsPagesAsTheInputs)
{
    DAVU_REQUIRE_TOOLS("qpdf", "mutool", "pdftotext");
    const auto [fileIndex, toolIndex] = GetParam();
    const char* file = protectedDamagedFiles[fileIndex];
    const DamagedToolCase& tool = damagedToolCases[toolIndex];
    SCOPED_TRACE(std::string(tool.name) + " on " + file);
    TempEnvironment env;
    const QString input = QDir(env.root()).filePath(QLatin1String(file));
    ASSERT_TRUE(QFile::copy(QStringLiteral(DAVU_SOURCE_DIR "/tests/platform/damaged/") + QLatin1String(file), input));
    PdfDocument document = openPdfFile(input);
    ASSERT_TRUE(document.isDamaged());
    ASSERT_TRUE(document.isEncrypted());
    const int pages = document.pageCount();
    ASSERT_EQ(pages, 3);
    const QStringList poppler = popplerPageTexts(input, pages);
    const QStringList mutool = mutoolPageTexts(input, pages);
    const std::optional<QList<PdfjsPage>> pdfjs = pdfjsPages(input);
    ASSERT_EQ(poppler, (QStringList{"Page 1", "Page 2", "Page 3"}));

    // As the flows run them: the outputs take the input's own protection,
    // unless the tool gives them a new one.
    davu::ToolRun run(tool.password.isEmpty() ? protectedLike(document) : davu::ToolRun::Options{});
    const ToolStatus status = tool.run(run, document, input);
    ASSERT_TRUE(status.ok()) << status.error().text.toStdString();
    const ToolResult<PublishedOutputs> published = run.publish();
    ASSERT_TRUE(published.ok());
    QStringList outputs = published.value().paths;
    outputs.sort();
    ASSERT_EQ(outputs.size(), tool.pagesOf.size());

    const QByteArray inputProtection = protectionOf(input, {});
    ASSERT_TRUE(inputProtection.contains("R = "));
    for (qsizetype k = 0; k < outputs.size(); ++k) {
        const QString& output = outputs[k];
        const QList<int>& shown = tool.pagesOf[k];
        SCOPED_TRACE(QFileInfo(output).fileName().toStdString());
        EXPECT_EQ(qpdfCheckProblems(output, tool.password), "");
        if (tool.password.isEmpty()) {
            EXPECT_EQ(protectionOf(output, {}), inputProtection);
        } else {
            EXPECT_EQ(requiresPassword(output), std::optional<bool>(true));
            EXPECT_TRUE(protectionOf(output, tool.password).contains("R = 6"));
        }
        const auto expectPages = [&](const QStringList& read, const QStringList& inputRead, const char* reader) {
            ASSERT_EQ(read.size(), shown.size()) << reader;
            for (qsizetype i = 0; i < shown.size(); ++i) {
                const QString& wanted = inputRead[shown[i]];
                if (tool.decorates) {
                    EXPECT_TRUE(read[i].contains(wanted) && read[i].size() > wanted.size())
                        << reader << ", page " << i + 1 << ": " << read[i].toStdString();
                } else {
                    EXPECT_EQ(read[i].toStdString(), wanted.toStdString()) << reader << ", page " << i + 1;
                }
            }
        };
        expectPages(popplerPageTexts(output, int(shown.size()), tool.password), poppler, "Poppler");
        expectPages(mutoolPageTexts(output, int(shown.size()), tool.password), mutool, "MuPDF");
        if (pdfjs) {
            const std::optional<QList<PdfjsPage>> read = pdfjsPages(output, tool.password);
            ASSERT_TRUE(read.has_value());
            QStringList texts;
            QStringList inputTexts;
            for (const PdfjsPage& page : *read)
                texts.append(page.read ? page.text : QStringLiteral("<unread>"));
            for (const PdfjsPage& page : *pdfjs)
                inputTexts.append(page.text);
            expectPages(texts, inputTexts, "pdf.js");
        }
    }
}

INSTANTIATE_TEST_SUITE_P(ThreeProtections, ProtectedDamagedToolsTest,
                         ::testing::Combine(::testing::Range(0, int(std::size(protectedDamagedFiles))),
                                            ::testing::Range(0, int(std::size(damagedToolCases)))),
                         [](const ::testing::TestParamInfo<std::tuple<int, int>>& info) {
                             const std::string file = protectedDamagedFiles[std::get<0>(info.param)];
                             return damagedToolCases[std::get<1>(info.param)].name + std::string("_")
                                    + file.substr(4, file.find('-', 4) - 4);
                         });

// A tool that cannot make its output says what stopped it: the system's
// words where the disk refused the write, the protection where the output
// could not take the one asked for; never the disk for what was not.
TEST(ProtectedDamagedToolsRefusals, ARefusalNamesWhatStoppedIt)
{
    TempEnvironment env;
    const QString input = QDir(env.root()).filePath(QStringLiteral("in.pdf"));
    ASSERT_TRUE(
        QFile::copy(QStringLiteral(DAVU_SOURCE_DIR "/tests/platform/damaged/enc-aes256-startxref-at-obj.pdf"), input));
    const PdfDocument document = openPdfFile(input);
    {
        davu::ToolRun run(protectedLike(document));
        FailingWrites full(FailingWrites::at({WriteFaults::Step::write}, ENOSPC));
        const ToolStatus refused = mergePDFs(run, {document, document}, QStringLiteral("out"), {});
        ASSERT_FALSE(refused.ok());
        EXPECT_EQ(refused.error(), ToolEngineError::platform(QString::fromLocal8Bit(std::strerror(ENOSPC))));
    }
    {
        // An output already protected otherwise than the run asks.
        davu::ToolRun run(protectedWith(newPassword));
        PdfDocument copy = document;
        const ToolStatus refused = rotatePagesToFile(run, copy, QStringLiteral("out"), {0}, 90);
        ASSERT_FALSE(refused.ok());
        EXPECT_EQ(refused.error(), ToolEngineError::message(Strings::toolsErrProtect()));
        EXPECT_TRUE(run.stagedPaths().isEmpty());
    }
}

// Three pages ("Potato", "Salad", "Radish") whose resources are objects of
// their own: pages 1 and 2's in an object stream that zlib reads no further
// than its header (MuPDF loads none of it; lenient readers read on), page
// 3's an object whose "obj" keyword is damaged, which nothing reads. A large
// stream nothing uses leaves compress something to gain.
QByteArray resourcesPastDamagePdf()
{
    QList<QByteArray> bodies{"<< /Type /Catalog /Pages 2 0 R >>",
                             "<< /Type /Pages /Kids [7 0 R 8 0 R 9 0 R] /Count 3 >>",
                             "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"};
    for (const QByteArray word : {"Potato", "Salad", "Radish"})
        bodies.append(rawStream("BT /F1 24 Tf 50 200 Td (" + word + ") Tj ET"));
    for (int n = 0; n < 3; ++n)
        bodies.append("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 400] /Resources "
                      + QByteArray::number(10 + n) + " 0 R /Contents " + QByteArray::number(4 + n) + " 0 R >>");
    for (int n = 0; n < 3; ++n)
        bodies.append("<< /Font << /F1 3 0 R >> >>");
    bodies.append(rawStream(QByteArray(20000, ' ')));
    QByteArray bytes = objectStreamDamagedAfterItsHeader(bodies, {10, 11});
    bytes.replace("\n12 0 obj", "\n12 0 obk");
    return bytes;
}

// Written anew for the compressor, a damaged file's pages keep what lenient
// readers read of them where MuPDF cannot (Poppler, which read page 1's
// text in the input, reads it in the copy), and a page written without what
// nothing could read of it is named.
TEST(CompressDamagedResources, ResourcesPastDamageAreCarriedAndWhatNothingReadsIsNamed)
{
    DAVU_REQUIRE_TOOLS("pdftotext");
    TempEnvironment env;
    const QString input = QDir(env.root()).filePath(QStringLiteral("resources.pdf"));
    QFile file(input);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(resourcesPastDamagePdf());
    file.close();
    const PdfDocument document = openPdfFile(input);
    ASSERT_EQ(document.pageCount(), 3);
    const QStringList before = popplerPageTexts(input, 3);
    ASSERT_EQ(before.value(0), QStringLiteral("Potato"));

    davu::ToolRun run;
    const ToolStatus compressed = compressPDFFile(run, document, input, QStringLiteral("resources"), 0);
    ASSERT_TRUE(compressed.ok()) << compressed.error().text.toStdString();
    const ToolResult<PublishedOutputs> published = run.publish();
    ASSERT_TRUE(published.ok());
    ASSERT_EQ(published.value().paths.size(), 1);
    const QStringList after = popplerPageTexts(published.value().paths.front(), 3);
    for (int page = 0; page < 3; ++page) {
        if (!before[page].isEmpty())
            EXPECT_EQ(after.value(page).toStdString(), before[page].toStdString()) << "page " << page + 1;
    }
    EXPECT_EQ(published.value().notes,
              QStringList{Strings::format(Strings::toolsWrittenWithoutParts(), Strings::pageList({2}))});
}

} // namespace
} // namespace davu::test
