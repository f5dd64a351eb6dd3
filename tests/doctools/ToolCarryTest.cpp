// What document tools keep of what their input carries, and how they meet
// damaged inputs: every page kept, or refused in words, never fewer pages.
#include "DoctoolsTestSupport.h"

#include "doctools/ImageConversions.h"
#include "doctools/OverlayEngine.h"
#include "doctools/PageImposition.h"
#include "doctools/PageOrganisation.h"
#include "doctools/SecurityEngines.h"
#include "CarriedSummary.h"
#include "support/RichPdf.h"

#include <QRegularExpression>

#include <functional>

namespace davu::test {
namespace {

class ToolCarryTest : public ::testing::Test {
protected:
    TempEnvironment env;

    QString writeInput(const QByteArray& bytes, const QString& name)
    {
        const QString path = QDir(env.root()).filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }
};

// The input of a run: the file and its document, opened as the flows open it.
struct Input {
    QString path;
    PdfDocument document;
};

using Engine = std::function<ToolStatus(davu::ToolRun&, Input&)>;

ToolStatus overlay(const ToolResult<OverlayPath>& result)
{
    return result.ok() ? ToolStatus() : toolFailure(result.error());
}

OverlayTarget overlayTarget(const Input& in)
{
    return OverlayTarget{in.path, QStringLiteral("Out"), false, watermarkArtifactProperties()};
}

TEST_F(ToolCarryTest, ToolsOnOneDocumentKeepWhatItCarries)
{
    if (!hasTool(QStringLiteral("qpdf")))
        GTEST_SKIP() << "qpdf is not installed";
    const QString richPath = writeInput(richPdf(), QStringLiteral("Rich.pdf"));
    const CarriedSummary rich = carriedSummary(richPath);
    // The fixture reads as it was written, so the comparisons below mean something.
    ASSERT_EQ(rich.pages.size(), 4);
    EXPECT_EQ(rich.pages[0].links, (QStringList{QStringLiteral("https://example.com/"), QStringLiteral("page 4")}));
    EXPECT_EQ(rich.pages[0].fields, QStringList{QStringLiteral("name=u:Ada")});
    EXPECT_EQ(rich.pages[1].annotations, (QStringList{QStringLiteral("Popup"), QStringLiteral("Text")}));
    EXPECT_EQ(rich.pages[2].annotations, QStringList{QStringLiteral("FileAttachment+file")});
    EXPECT_EQ(rich.pages[3].label, QStringLiteral("/D A- 2"));
    EXPECT_EQ(rich.pages[3].outline, QStringList{QStringLiteral("Four")});
    EXPECT_EQ(rich.attachments, QStringList{QStringLiteral("data.txt")});
    EXPECT_EQ(rich.title, QStringLiteral("Rich fixture"));
    EXPECT_EQ(rich.language, QStringLiteral("en-GB"));
    EXPECT_TRUE(rich.xmp);
    EXPECT_TRUE(rich.viewerPreferences);

    const auto lockedInput = [&] {
        PdfWriteOptions options;
        options.encryption = PdfEncryption::Aes256;
        options.userPassword = options.ownerPassword = QStringLiteral("pw12");
        const QString path = writeInput(openPdf(richPdf()).writeToData(options).value(), QStringLiteral("Locked.pdf"));
        return path;
    };
    struct Case {
        const char* tool;
        Engine engine;
        QList<QList<int>> outputs; // the input pages each output holds
        std::function<void(CarriedSummary&)> byDesign = {}; // what the tool changes on purpose
        QString inputPath = {};
        QString password = {};
    };
    const auto noTexts = [](CarriedSummary& s) {
        for (CarriedPage& p : s.pages)
            p.text.clear();
    };
    const std::vector<Case> cases{
        {"unlock", [](ToolRun& run, Input& in) { return unlockPDF(run, in.document, "Out"); }, {{0, 1, 2, 3}}, {},
         lockedInput(), QStringLiteral("pw12")},
        {"protect",
         [](ToolRun& run, Input& in) { return protectPDFToFile(run, in.document, "Out", QStringLiteral("new-pw")); },
         {{0, 1, 2, 3}}},
        {"repair", [](ToolRun& run, Input& in) { return repairPDF(run, in.path, "Out"); }, {{0, 1, 2, 3}}},
        {"rotate", [](ToolRun& run, Input& in) { return rotatePagesToFile(run, in.document, "Out", {0, 3}, 90); },
         {{0, 1, 2, 3}}},
        {"crop", [](ToolRun& run, Input& in) { return cropPages(run, in.document, "Out", CropMargins{0.1, 0.1, 0.1, 0.1}); },
         {{0, 1, 2, 3}}, noTexts},
        {"metadata",
         [](ToolRun& run, Input& in) { return writeDocumentInfo(run, in.document, "Out", "New title", "", "", ""); },
         {{0, 1, 2, 3}}, [](CarriedSummary& s) { s.title = QStringLiteral("New title"); }},
        {"remove metadata", [](ToolRun& run, Input& in) { return stripDocumentInfo(run, in.document, "Out"); },
         {{0, 1, 2, 3}}, [](CarriedSummary& s) { s.title.clear(); }},
        {"remove annotations", [](ToolRun& run, Input& in) { return stripAnnotations(run, in.document, "Out", true); },
         {{0, 1, 2, 3}},
         [](CarriedSummary& s) {
             for (CarriedPage& p : s.pages) {
                 p.annotations.clear();
                 p.fields.clear();
             }
         }},
        {"delete", [](ToolRun& run, Input& in) { return writeWithoutPages(run, in.document, "Out", {1}); }, {{0, 2, 3}}},
        {"reverse", [](ToolRun& run, Input& in) { return writeReversedPages(run, in.document, "Out"); }, {{3, 2, 1, 0}}},
        {"extract", [](ToolRun& run, Input& in) { return extractPagesToFile(run, in.document, "Out", {3, 0}); },
         {{0, 3}}},
        {"split",
         [](ToolRun& run, Input& in) { return splitPDF(run, in.document, "Out", {SplitMode::ranges{{{2, 3}, {1}}}}); },
         {{2, 3}, {1}}},
        {"blank pages", [](ToolRun& run, Input& in) { return dropBlankPages(run, in.document, "Out"); }, {{0, 1, 2, 3}},
         {}, writeInput(richPdf(2), QStringLiteral("Blanks.pdf"))},
        {"watermark",
         [](ToolRun& run, Input& in) { return overlay(addWatermark(run, in.document, overlayTarget(in), WatermarkStyle{QStringLiteral("DRAFT")})); },
         {{0, 1, 2, 3}}, noTexts},
        {"page numbers",
         [](ToolRun& run, Input& in) {
             return overlay(addPageNumbers(run, in.document, overlayTarget(in), PageNumberStyle::plain, 12, 4, 4));
         },
         {{0, 1, 2, 3}}, noTexts},
        {"header and footer",
         [](ToolRun& run, Input& in) {
             return overlay(addHeaderFooter(run, in.document, overlayTarget(in), 1, 12, QStringLiteral("H"), QStringLiteral("F")));
         },
         {{0, 1, 2, 3}}, noTexts},
        {"background",
         [](ToolRun& run, Input& in) { return overlay(addBackgroundColor(run, in.document, overlayTarget(in), Qt::yellow)); },
         {{0, 1, 2, 3}}, noTexts},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tool);
        TempEnvironment fresh;
        const QString path = c.inputPath.isEmpty() ? richPath : c.inputPath;
        Input input{path, openPdfFile(path, c.password)};
        ToolRun run;
        const ToolStatus status = c.engine(run, input);
        ASSERT_TRUE(status.ok()) << status.error().text.toStdString();
        auto published = run.publish();
        ASSERT_TRUE(published.ok());
        ASSERT_EQ(published.value().paths.size(), c.outputs.size());
        for (qsizetype k = 0; k < c.outputs.size(); ++k) {
            const QString password = c.tool == std::string("protect") ? QStringLiteral("new-pw") : QString();
            expectSoundPdf(published.value().paths[k], password);
            CarriedSummary expected = carriedAfter(rich, c.outputs[k]);
            CarriedSummary found = carriedSummary(published.value().paths[k], password);
            if (c.byDesign) {
                c.byDesign(expected);
                c.byDesign(found);
            }
            EXPECT_EQ(found, expected) << "output " << k;
        }
    }
}

TEST_F(ToolCarryTest, MergeAndMixKeepFormsLinksOutlinesAndLabels)
{
    if (!hasTool(QStringLiteral("qpdf")))
        GTEST_SKIP() << "qpdf is not installed";
    const QString richPath = writeInput(richPdf(), QStringLiteral("Rich.pdf"));
    const QString plainPath = writeInput(labelledPdf(2), QStringLiteral("Plain.pdf"));
    const CarriedSummary rich = carriedSummary(richPath);
    const CarriedSummary plain = carriedSummary(plainPath);
    // A page of input `d` at `index`, with its links pointing where they land.
    const auto pageOf = [](const QList<const CarriedSummary*>& inputs, const QList<std::pair<int, int>>& order, int at) {
        const auto [d, index] = order[at];
        CarriedPage page = inputs[d]->pages[index];
        QStringList links;
        for (const QString& link : page.links) {
            if (!link.startsWith(QStringLiteral("page ")))
                links.append(link);
            else
                links.append(QStringLiteral("page %1").arg(order.indexOf({d, link.mid(5).toInt() - 1}) + 1));
        }
        links.sort();
        page.links = links;
        // Without labels of its own, an input's pages are numbered 1, 2, … as it had them.
        if (page.label.isEmpty())
            page.label = QStringLiteral("/D %1").arg(index + 1);
        // A file that came before keeps its field names; the same fields of a
        // later copy are renamed as qpdf renames them ("name+1"), so the two
        // stay apart.
        const qsizetype copiesBefore = inputs.mid(0, d).count(inputs[d]);
        if (copiesBefore > 0) {
            for (QString& field : page.fields) {
                const qsizetype end = field.indexOf(QRegularExpression(QStringLiteral("[.=]")));
                field.insert(end, QStringLiteral("+%1").arg(copiesBefore));
            }
            page.fields.sort();
        }
        return page;
    };
    struct Case {
        const char* tool;
        std::function<ToolStatus(davu::ToolRun&, const QList<PdfDocument>&)> engine;
        QStringList inputs;
        QList<const CarriedSummary*> summaries;
        QList<std::pair<int, int>> order;
    };
    const std::vector<Case> cases{
        {"merge", [](ToolRun& run, const QList<PdfDocument>& d) { return mergePDFs(run, d, "Out"); },
         {richPath, richPath}, {&rich, &rich},
         {{0, 0}, {0, 1}, {0, 2}, {0, 3}, {1, 0}, {1, 1}, {1, 2}, {1, 3}}},
        {"mix", [](ToolRun& run, const QList<PdfDocument>& d) { return alternateMixPDFs(run, d, "Out"); },
         {richPath, plainPath}, {&rich, &plain},
         {{0, 0}, {1, 0}, {0, 1}, {1, 1}, {0, 2}, {0, 3}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tool);
        TempEnvironment fresh;
        QList<PdfDocument> documents;
        for (const QString& path : c.inputs)
            documents.append(openPdfFile(path));
        ToolRun run;
        ASSERT_TRUE(c.engine(run, documents).ok());
        auto published = run.publish();
        ASSERT_TRUE(published.ok());
        ASSERT_EQ(published.value().paths.size(), 1);
        expectSoundPdf(published.value().paths[0]);
        const CarriedSummary found = carriedSummary(published.value().paths[0]);
        ASSERT_EQ(found.pages.size(), c.order.size());
        for (qsizetype k = 0; k < c.order.size(); ++k)
            EXPECT_EQ(found.pages[k], pageOf(c.summaries, c.order, int(k))) << "page " << k + 1;
        // The inputs' own attachments, language and XMP are not merged.
        EXPECT_TRUE(found.attachments.isEmpty());
    }
}

TEST_F(ToolCarryTest, DamagedInputsAreRefusedInWordsOrKeptWhole)
{
    struct Tool {
        const char* name;
        Engine engine;
        int pagesOut; // pages the outputs hold together when the input's 3 are kept
    };
    const auto single = [](const char* name, Engine engine) { return Tool{name, std::move(engine), 3}; };
    const QString goodPath = writeInput(labelledPdf(2), QStringLiteral("Good.pdf"));
    const std::vector<Tool> tools{
        single("rotate", [](ToolRun& run, Input& in) { return rotatePagesToFile(run, in.document, "Out", {0, 1, 2}, 90); }),
        single("unlock", [](ToolRun& run, Input& in) { return unlockPDF(run, in.document, "Out"); }),
        single("protect", [](ToolRun& run, Input& in) { return protectPDFToFile(run, in.document, "Out", "pw12"); }),
        single("flatten", [](ToolRun& run, Input& in) { return flattenPDF(run, in.document, "Out"); }),
        single("resize", [](ToolRun& run, Input& in) { return resizePagesToTarget(run, in.document, "Out", 0); }),
        single("crop", [](ToolRun& run, Input& in) { return cropPages(run, in.document, "Out", CropMargins{0.1, 0, 0, 0}); }),
        single("remove annotations", [](ToolRun& run, Input& in) { return stripAnnotations(run, in.document, "Out", false); }),
        single("metadata", [](ToolRun& run, Input& in) { return writeDocumentInfo(run, in.document, "Out", "T", "", "", ""); }),
        single("remove metadata", [](ToolRun& run, Input& in) { return stripDocumentInfo(run, in.document, "Out"); }),
        single("watermark",
               [](ToolRun& run, Input& in) {
                   return overlay(addWatermark(run, in.document, overlayTarget(in), WatermarkStyle{QStringLiteral("X")}));
               }),
        single("page numbers",
               [](ToolRun& run, Input& in) {
                   return overlay(addPageNumbers(run, in.document, overlayTarget(in), PageNumberStyle::plain, 12, 3, 4));
               }),
        single("header and footer",
               [](ToolRun& run, Input& in) {
                   return overlay(addHeaderFooter(run, in.document, overlayTarget(in), 0, 12, QStringLiteral("H"), {}));
               }),
        single("background",
               [](ToolRun& run, Input& in) { return overlay(addBackgroundColor(run, in.document, overlayTarget(in), Qt::cyan)); }),
        single("reverse", [](ToolRun& run, Input& in) { return writeReversedPages(run, in.document, "Out"); }),
        single("split", [](ToolRun& run, Input& in) { return splitPDF(run, in.document, "Out", {SplitMode::everyPage{}}); }),
        {"extract", [](ToolRun& run, Input& in) { return extractPagesToFile(run, in.document, "Out", {0, 1}); }, 2},
        {"delete", [](ToolRun& run, Input& in) { return writeWithoutPages(run, in.document, "Out", {2}); }, 2},
        {"merge",
         [goodPath](ToolRun& run, Input& in) { return mergePDFs(run, {in.document, openPdfFile(goodPath)}, "Out"); }, 5},
        {"mix",
         [goodPath](ToolRun& run, Input& in) { return alternateMixPDFs(run, {openPdfFile(goodPath), in.document}, "Out"); },
         5},
    };
    for (const DamagedPdf& damaged : damagedPdfs()) {
        const QString path = writeInput(damaged.bytes, QString::fromLatin1(damaged.name) + QStringLiteral(".pdf"));
        for (const Tool& tool : tools) {
            SCOPED_TRACE(std::string(damaged.name) + " / " + tool.name);
            TempEnvironment fresh;
            auto opened = PdfDocument::openFile(path);
            ASSERT_TRUE(opened.ok());
            Input input{path, opened.value()};
            ToolRun run;
            const ToolStatus status = tool.engine(run, input);
            if (!status.ok()) {
                EXPECT_FALSE(status.error().isCancelled());
                EXPECT_FALSE(status.error().text.isEmpty());
                EXPECT_TRUE(run.stagedPaths().isEmpty());
                continue;
            }
            auto published = run.publish();
            ASSERT_TRUE(published.ok());
            int pages = 0;
            for (const QString& out : published.value().paths) {
                const PdfDocument written = openPdfFile(out, tool.name == std::string("protect") ? QStringLiteral("pw12") : QString());
                EXPECT_GT(written.pageCount(), 0) << out.toStdString();
                EXPECT_TRUE(written.unreadablePages().isEmpty()) << out.toStdString();
                pages += written.pageCount();
            }
            EXPECT_EQ(pages, tool.pagesOut);
        }
    }
}

} // namespace
} // namespace davu::test
