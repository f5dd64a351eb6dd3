// Outputs of protected inputs, whatever the input's encryption (RC4 of 40
// and 128 bits, AES-128, AES-256 with object streams, restrictions only):
// every text string reads as it does in the same tool's output of the plain
// input (title, outline titles, field values, attachment names, page labels,
// page text), and the protection is the input's own, as qpdf shows it with
// the owner password, the user password and none.
#include "DoctoolsTestSupport.h"

#include "CarriedSummary.h"
#include "doctools/FlattenedExport.h"
#include "doctools/ImageConversions.h"
#include "doctools/OverlayEngine.h"
#include "doctools/PageImposition.h"
#include "doctools/PageOrganisation.h"
#include "doctools/SecurityEngines.h"
#include "doctools/ToolPasswords.h"
#include "platform/pdf/PdfOutputProtection.h"
#include "support/ProtectedCopies.h"
#include "support/RichPdf.h"

#include <QTemporaryDir>

#include <functional>
#include <memory>

namespace davu::test {
namespace {

using namespace protected_copies;

// The rich fixture with a blank fifth page (for blank-page removal), and its
// protected copies, made once for every test here.
struct Inputs {
    QTemporaryDir dir;
    QString plain;
    QString protectedCopy[encryptionCount];
    ShownProtection shown[encryptionCount];
    bool ready = false;
};

const Inputs& inputs()
{
    static const std::unique_ptr<Inputs> made = [] {
        auto in = std::make_unique<Inputs>();
        in->plain = in->dir.filePath(QStringLiteral("rich.pdf"));
        QFile file(in->plain);
        if (!file.open(QIODevice::WriteOnly) || file.write(richPdf(1)) <= 0)
            return in;
        file.close();
        for (int i = 0; i < encryptionCount; ++i) {
            in->protectedCopy[i] = in->dir.filePath(QStringLiteral("protected-%1.pdf").arg(i));
            if (!protectCopy(in->plain, in->protectedCopy[i], i))
                return in;
            in->shown[i] = protectionAsShown(in->protectedCopy[i]);
        }
        in->ready = true;
        return in;
    }();
    return *made;
}

// The input as the flows open it: unlocked with what the user typed.
PdfDocument openInput(int encryption)
{
    return encryption < 0 ? openPdfFile(inputs().plain)
                          : openPdfFile(inputs().protectedCopy[encryption], typedPassword(encryption));
}

QString inputPath(int encryption)
{
    return encryption < 0 ? inputs().plain : inputs().protectedCopy[encryption];
}

ToolStatus overlaid(const ToolResult<OverlayPath>& result)
{
    return result.ok() ? ToolStatus() : toolFailure(result.error());
}

// One tool as its flow runs it: on the unlocked input, its outputs published
// with the input's own protection.
struct Tool {
    const char* name;
    std::function<ToolStatus(ToolRun&, PdfDocument&, const QString& path, const QString& typed)> engine;
};

const Tool tools[] = {
    {"reverse", [](ToolRun& r, PdfDocument& d, const QString&, const QString&) { return writeReversedPages(r, d, "Out"); }},
    {"extract", [](ToolRun& r, PdfDocument& d, const QString&, const QString&) { return extractPagesToFile(r, d, "Out", {3, 0}); }},
    {"delete", [](ToolRun& r, PdfDocument& d, const QString&, const QString&) { return writeWithoutPages(r, d, "Out", {1}); }},
    {"split",
     [](ToolRun& r, PdfDocument& d, const QString&, const QString&) {
         return splitPDF(r, d, "Out", {SplitMode::ranges{{{2, 3}, {0, 1}}}});
     }},
    {"remove blank pages", [](ToolRun& r, PdfDocument& d, const QString&, const QString&) { return dropBlankPages(r, d, "Out"); }},
    {"rotate", [](ToolRun& r, PdfDocument& d, const QString&, const QString&) { return rotatePagesToFile(r, d, "Out", {0, 3}, 90); }},
    {"crop",
     [](ToolRun& r, PdfDocument& d, const QString&, const QString&) {
         return cropPages(r, d, "Out", CropMargins{0.05, 0.05, 0.05, 0.05});
     }},
    {"watermark",
     [](ToolRun& r, PdfDocument& d, const QString& path, const QString&) {
         return overlaid(addWatermark(r, d, OverlayTarget{path, "Out", false, watermarkArtifactProperties()},
                                     WatermarkStyle{QStringLiteral("DRAFT")}));
     }},
    {"metadata",
     [](ToolRun& r, PdfDocument& d, const QString&, const QString&) {
         return writeDocumentInfo(r, d, "Out", QStringLiteral("Tïtle ünïcode"), "Ann", "", "a, b");
     }},
    {"remove annotations", [](ToolRun& r, PdfDocument& d, const QString&, const QString&) { return stripAnnotations(r, d, "Out", true); }},
    {"flatten", [](ToolRun& r, PdfDocument& d, const QString&, const QString&) { return flattenPDF(r, d, "Out"); }},
    {"n-up", [](ToolRun& r, PdfDocument& d, const QString&, const QString&) { return nUpPDF(r, d, "Out", 0, false); }},
    {"combine", [](ToolRun& r, PdfDocument& d, const QString&, const QString&) { return combineToSinglePage(r, d, "Out"); }},
    {"fix page size",
     [](ToolRun& r, PdfDocument& d, const QString&, const QString&) { return resizePagesToTarget(r, d, "Out", 2); }},
    {"greyscale",
     [](ToolRun& r, PdfDocument& d, const QString&, const QString&) {
         return recolorPDF(r, d, "Out", RecolorMode::grayscale, "greyscale");
     }},
    {"invert",
     [](ToolRun& r, PdfDocument& d, const QString&, const QString&) {
         return recolorPDF(r, d, "Out", RecolorMode::invert, "inverted");
     }},
    {"rasterize", [](ToolRun& r, PdfDocument& d, const QString&, const QString&) { return rasterizePDF(r, d, "Out", 1); }},
    {"repair", [](ToolRun& r, PdfDocument&, const QString& path, const QString& typed) { return repairPDF(r, path, "Out", typed); }},
};

class OutputProtectionTest : public ::testing::Test {
protected:
    TempEnvironment env;

    void SetUp() override
    {
        if (!hasTool(QStringLiteral("qpdf")))
            GTEST_SKIP() << "qpdf is not installed";
        ASSERT_TRUE(inputs().ready) << "qpdf could not protect the fixture";
    }

    // What a run publishes, with the protection the flows give it.
    QStringList run(const std::function<ToolStatus(ToolRun&)>& engine, PdfOutputProtection protection)
    {
        ToolRun run(ToolRun::Options{QString(), {}, {}, ToolStaging::privateFolder, std::move(protection)});
        const ToolStatus status = engine(run);
        EXPECT_TRUE(status.ok()) << (status.ok() ? std::string() : status.error().text.toStdString());
        if (!status.ok())
            return {};
        auto published = run.publish();
        EXPECT_TRUE(published.ok()) << (published.ok() ? std::string() : published.error().text.toStdString());
        return published.ok() ? published.value().paths : QStringList();
    }
};

TEST_F(OutputProtectionTest, EveryToolKeepsTheTextAndTheProtectionOfItsInput)
{
    for (const Tool& tool : tools) {
        // The same tool on the plain input says what the text must read.
        PdfDocument plain = openInput(-1);
        QList<CarriedSummary> expected;
        for (const QString& out : run([&](ToolRun& r) { return tool.engine(r, plain, inputPath(-1), QString()); }, {}))
            expected.append(carriedSummary(out));
        ASSERT_FALSE(expected.isEmpty()) << tool.name;
        for (int e = 0; e < encryptionCount; ++e) {
            SCOPED_TRACE(std::string(tool.name) + " on " + encryptions[e].name);
            PdfDocument input = openInput(e);
            ASSERT_FALSE(input.isLocked());
            const QStringList outputs = run(
                [&](ToolRun& r) { return tool.engine(r, input, inputPath(e), typedPassword(e)); },
                PdfOutputProtection::like(input));
            ASSERT_EQ(outputs.size(), expected.size());
            for (qsizetype k = 0; k < outputs.size(); ++k) {
                ShowingProtection showing(outputs[k]);
                EXPECT_EQ(carriedSummary(outputs[k], typedPassword(e)), expected[k]) << "output " << k;
                EXPECT_EQ(showing.result(), inputs().shown[e]) << "output " << k;
            }
        }
    }
}

// Merge and mix of plain and protected inputs together: the result takes the
// protection of the first input the shared password opened (else of the
// first protected one) exactly, and every input's strings read right.
TEST_F(OutputProtectionTest, MergedAndMixedInputsOfEveryEncryptionKeepTheirTextAndOneInputsProtection)
{
    using MultiEngine = ToolStatus (*)(ToolRun&, const QList<PdfDocument>&, const QString&, const QStringList&);
    struct Case {
        const char* name;
        MultiEngine engine;
        QList<int> inputs; // encryptions; -1 plain
        int carried;       // whose protection the result has
    };
    const Case cases[] = {
        {"merge of plain, RC4 128-bit and AES-128", &mergePDFs, {-1, 1, 2}, 1},
        {"merge of AES-256 and RC4 40-bit", &mergePDFs, {3, 0}, 3},
        {"mix of AES-128 and plain", &alternateMixPDFs, {2, -1}, 2},
        {"mix of plain and owner-restricted", &alternateMixPDFs, {-1, 4}, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QList<PdfDocument> plain;
        QList<PdfDocument> documents;
        QList<std::optional<QString>> passwords;
        QStringList names;
        for (int e : c.inputs) {
            plain.append(openInput(-1));
            documents.append(openInput(e));
            passwords.append(e >= 0 && encryptions[e].userProtected ? std::optional(userPassword) : std::nullopt);
            names.append(QStringLiteral("In"));
        }
        const QStringList expected = run([&](ToolRun& r) { return c.engine(r, plain, "Out", names); }, {});
        ASSERT_EQ(expected.size(), 1);
        // The flows' rule for the inputs' one shared password.
        const QStringList distinct = distinctPasswords(passwords);
        ASSERT_LE(distinct.size(), 1);
        const PdfDocument carried = protectionToCarry(documents, passwords, distinct.value(0));
        ASSERT_EQ(carried, documents[c.inputs.indexOf(c.carried)]);
        const QStringList outputs =
            run([&](ToolRun& r) { return c.engine(r, documents, "Out", names); }, PdfOutputProtection::like(carried));
        ASSERT_EQ(outputs.size(), 1);
        ShowingProtection showing(outputs[0]);
        EXPECT_EQ(carriedSummary(outputs[0], typedPassword(c.carried)), carriedSummary(expected[0]));
        EXPECT_EQ(showing.result(), inputs().shown[c.carried]);
    }
}

// The flattened copies of the library and of the editor (without annotations
// of the editor's own here) keep the document's text and exact protection.
TEST_F(OutputProtectionTest, FlattenedExportsKeepTheTextAndTheProtectionOfTheDocument)
{
    const auto editorExport = [](const PdfDocument& document, const QString& to) {
        FlattenedExport::Request request;
        request.document = document;
        request.protection = PdfOutputProtection::like(document); // as the editor asks for it
        ToolResult<FlattenedExport::Output> made = FlattenedExport::make(request);
        EXPECT_TRUE(made.ok() && FlattenedExport::write(made.value(), to).ok());
        return to;
    };
    const auto libraryExport = [](const PdfDocument& document, const QString& to) {
        ToolResult<FlattenedExport::Output> made = exportFlattenedCopy(document, QStringLiteral("Rich"));
        EXPECT_TRUE(made.ok() && FlattenedExport::write(made.value(), to).ok());
        return to;
    };
    const std::pair<const char*, std::function<QString(const PdfDocument&, const QString&)>> exports[] = {
        {"editor", editorExport},
        {"library", libraryExport},
    };
    for (const auto& [name, exportCopy] : exports) {
        const CarriedSummary expected = carriedSummary(exportCopy(openInput(-1), env.root() + QStringLiteral("/plain.pdf")));
        ASSERT_FALSE(expected.pages.isEmpty()) << name;
        for (int e = 0; e < encryptionCount; ++e) {
            SCOPED_TRACE(std::string(name) + " on " + encryptions[e].name);
            const QString out = exportCopy(openInput(e), env.root() + QStringLiteral("/flat-%1.pdf").arg(e));
            ShowingProtection showing(out);
            EXPECT_EQ(carriedSummary(out, typedPassword(e)), expected);
            EXPECT_EQ(showing.result(), inputs().shown[e]);
        }
    }
}

} // namespace
} // namespace davu::test
