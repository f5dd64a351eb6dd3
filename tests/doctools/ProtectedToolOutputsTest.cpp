// Tool outputs of protected inputs: the input's protection comes back exactly
// (revision, permissions, owner password), what the document carries stays,
// and the encrypted output reads clean in qpdf.
#include "DoctoolsTestSupport.h"

#include "doctools/CompressionEngines.h"
#include "doctools/OverlayEngine.h"
#include "doctools/SecurityEngines.h"
#include "platform/pdf/PdfAnnotation.h"
#include "support/CarriedContentPdf.h"

#include <functional>

namespace davu::test {
namespace {

struct ToolCase {
    const char* name;
    // Runs the tool on the unlocked input; the run publishes afterwards.
    std::function<ToolStatus(ToolRun& run, PdfDocument& input, const QString& inputPath, const QString& typed)> run;
    bool keepsEverything; // false: a tool that takes some of it away by design
};

ToolStatus overlayStatus(const ToolResult<OverlayPath>& result)
{
    if (!result.ok())
        return toolFailure(result.error());
    // A protected input is merged, never redrawn.
    EXPECT_EQ(result.value(), OverlayPath::merged);
    return {};
}

const ToolCase toolCases[] = {
    {"watermark",
     [](ToolRun& run, PdfDocument& input, const QString& path, const QString&) {
         return overlayStatus(addWatermark(run, input, OverlayTarget{path, "out", false, watermarkArtifactProperties()},
                                           WatermarkStyle{QStringLiteral("DRAFT")}));
     },
     true},
    {"page numbers",
     [](ToolRun& run, PdfDocument& input, const QString& path, const QString&) {
         return overlayStatus(addPageNumbers(run, input, OverlayTarget{path, "out", false, pageNumberArtifactProperties(4)},
                                             PageNumberStyle::ofTotal, 11, input.pageCount(), 4));
     },
     true},
    {"background",
     [](ToolRun& run, PdfDocument& input, const QString& path, const QString&) {
         return overlayStatus(addBackgroundColor(run, input, OverlayTarget{path, "out", true, backgroundArtifactProperties()},
                                                 QColor(255, 250, 220)));
     },
     true},
    {"document info",
     [](ToolRun& run, PdfDocument& input, const QString&, const QString&) {
         return writeDocumentInfo(run, input, "out", QStringLiteral("Carried content"), "Ann", "Sub", "a, b");
     },
     true},
    {"remove annotations",
     [](ToolRun& run, PdfDocument& input, const QString&, const QString&) { return stripAnnotations(run, input, "out", true); }, false},
    {"repair",
     [](ToolRun& run, PdfDocument&, const QString& path, const QString& typed) {
         // Repair opens the file itself, with the password that opened the input.
         return repairPDF(run, path, "out", typed);
     },
     false},
    {"flatten", [](ToolRun& run, PdfDocument& input, const QString&, const QString&) { return flattenPDF(run, input, "out"); }, false},
    {"compress",
     [](ToolRun& run, PdfDocument& input, const QString& path, const QString&) {
         // Compressing always gives a smaller file here: a large unused
         // stream of spaces is dropped on the way.
         return compressPDFFile(run, input, path, "out", 1);
     },
     false},
    {"a new document protected like the input",
     [](ToolRun& run, PdfDocument& input, const QString&, const QString&) {
         // A plain new file: the run's protection, which every single-document
         // flow gives its runs, protects it as it is published.
         return unlockPDF(run, input, "out");
     },
     false},
};

class ProtectedToolOutputsTest : public ::testing::TestWithParam<std::tuple<Protection, int>> {
protected:
    TempEnvironment env;

    QString makeInput(Protection protection)
    {
        const QString plain = QDir(env.root()).filePath(QStringLiteral("plain.pdf"));
        QFile file(plain);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(carriedContentPdf());
        file.close();
        const QString protectedPath = QDir(env.root()).filePath(QStringLiteral("protected.pdf"));
        EXPECT_TRUE(protectWithQpdf(plain, protectedPath, protection));
        return protectedPath;
    }
};

TEST_P(ProtectedToolOutputsTest, OutputKeepsTheInputsProtectionAndContent)
{
    if (!hasTool(QStringLiteral("qpdf")))
        GTEST_SKIP() << "qpdf is not installed";
    const auto [protection, index] = GetParam();
    const ToolCase& tool = toolCases[index];
    SCOPED_TRACE(std::string(tool.name) + " on " + protectionName(protection));
    const QString input = makeInput(protection);
    const QString typed = typedPassword(protection);
    const QString owner = QString::fromLatin1(carriedOwnerPassword);
    PdfDocument document = openPdfFile(input, typed);
    ASSERT_FALSE(document.isLocked());

    // As the flows run it: the outputs take the input's own protection.
    ToolRun run(protectedLike(document));
    ASSERT_TRUE(tool.run(run, document, input, typed).ok());
    auto published = run.publish();
    ASSERT_TRUE(published.ok());
    ASSERT_EQ(published.value().paths.size(), 1);
    const QString output = published.value().paths.front();

    const QByteArray expected = encryptionOf(input, typed);
    ASSERT_FALSE(expected.isEmpty());
    EXPECT_EQ(encryptionOf(output, typed), expected);
    EXPECT_TRUE(ownerPasswordOpens(output, owner));
    EXPECT_EQ(qpdfCheckProblems(output, typed), "");
    if (tool.keepsEverything) {
        EXPECT_EQ(missingCarriedContent(qpdfJson(output, typed)), QStringList());
    }
}

INSTANTIATE_TEST_SUITE_P(AllTools, ProtectedToolOutputsTest,
                         ::testing::Combine(::testing::Values(Protection::R4, Protection::R6ObjectStreams,
                                                              Protection::OwnerRestricted),
                                            ::testing::Range(0, int(std::size(toolCases)))));

// Removing annotations keeps the link that was asked to stay and drops the
// rest; the decorations leave every annotation where it was.
TEST(ProtectedToolOutputsContentTest, AnnotationsOfAProtectedInputAreKeptOrRemovedAsAsked)
{
    if (!hasTool(QStringLiteral("qpdf")))
        GTEST_SKIP() << "qpdf is not installed";
    TempEnvironment env;
    const QString plain = QDir(env.root()).filePath(QStringLiteral("plain.pdf"));
    QFile file(plain);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(carriedContentPdf());
    file.close();
    const QString input = QDir(env.root()).filePath(QStringLiteral("r6.pdf"));
    ASSERT_TRUE(protectWithQpdf(plain, input, Protection::R6ObjectStreams));
    const QString typed = typedPassword(Protection::R6ObjectStreams);

    const auto typesOnFirstPage = [&](const QString& path) {
        PdfDocument doc = openPdfFile(path, typed);
        QStringList types;
        for (const PdfAnnotation& a : doc.page(0).annotations())
            types.append(a.type());
        return types;
    };
    {
        PdfDocument doc = openPdfFile(input, typed);
        ToolRun run(protectedLike(doc));
        ASSERT_TRUE(stripAnnotations(run, doc, "stripped", true).ok());
        auto published = run.publish();
        ASSERT_TRUE(published.ok());
        EXPECT_EQ(typesOnFirstPage(published.value().paths.front()), QStringList{QStringLiteral("Link")});
    }
    {
        PdfDocument doc = openPdfFile(input, typed);
        ToolRun run(protectedLike(doc));
        ASSERT_TRUE(addWatermark(run, doc, OverlayTarget{input, "marked", false, watermarkArtifactProperties()},
                                 WatermarkStyle{QStringLiteral("DRAFT")})
                        .ok());
        auto published = run.publish();
        ASSERT_TRUE(published.ok());
        const QString out = published.value().paths.front();
        EXPECT_EQ(typesOnFirstPage(out),
                  (QStringList{QStringLiteral("Widget"), QStringLiteral("Text"), QStringLiteral("Link")}));
        const QString text = openPdfFile(out, typed).page(0).string();
        EXPECT_TRUE(text.contains(QStringLiteral("First page")));
        EXPECT_TRUE(text.contains(QStringLiteral("DRAFT")));
    }
}

} // namespace
} // namespace davu::test
