/*
 * Exercises the tools that merge, split, delete, extract, reverse, rotate and mix whole pages. The
 * fixture's doc builds inputs whose page texts name their origin, such as A2, so the order of the
 * texts read back from the published file proves where each page went. Tools only stage files in a
 * ToolRun, and publish then moves the result on and hands back the paths. RecordingRun is used
 * where the progress values matter. Refused and cancelled runs are checked for leaving nothing in
 * the documents folder.
 */
#include "DoctoolsTestSupport.h"

#include "doctools/PagePlacement.h"
#include "doctools/PageOrganisation.h"

namespace davu::test {
namespace {

class PageOrganisationTest : public ::testing::Test {
protected:
    TempEnvironment env;

    // Page texts are the prefix and a 1-based number, so doc(2, "A") reads A1, A2. Zero pages
    // takes a separate route and yields a newly created document without pages, which the tests
    // use as the empty input.
    static PdfDocument doc(int pages, const QString& prefix = QStringLiteral("P"), int rotate = 0)
    {
        return pages == 0 ? PdfDocument::create() : openPdf(labelledPdf(pages, {612, 792}, rotate, prefix));
    }

    // Publishes the run and checks every output with the other programs.
    QStringList publish(ToolRun& run)
    {
        auto published = run.publish();
        // An ASSERT macro cannot stand in a function that returns a value, so the failure is
        // recorded here and the early return below keeps value() from being read on a failed
        // result.
        EXPECT_TRUE(published.ok());
        if (!published.ok())
            return {};
        for (const QString& path : published.value().paths)
            expectSoundPdf(path);
        return published.value().paths;
    }
};

TEST_F(PageOrganisationTest, MergeKeepsOrderAndReportsProgress)
{
    RecordingRun r;
    // The empty document in the middle adds no page but still counts as an input for progress:
    // three inputs share the first half, so each is worth 1/6.
    ASSERT_TRUE(mergePDFs(r.run, {doc(2, "A"), doc(0), doc(3, "C")}, QStringLiteral("Report")).ok());
    // Half the run reads the inputs, one report each; the copy and the write end it.
    EXPECT_EQ(r.reports, (std::vector<double>{1.0 / 6, 2.0 / 6, 3.0 / 6, 0.9, 1.0}));
    const QStringList out = publish(r.run);
    ASSERT_EQ(fileNames(out), QStringList{QStringLiteral("Report \u2013 merged.pdf")});
    EXPECT_EQ(pageTexts(openPdfFile(out[0])),
              (QStringList{"A1", "A2", "C1", "C2", "C3"}));

    // A second run takes the next free name.
    ToolRun again;
    // This run shares the environment with the first one, whose published file is still there, and
    // that is what makes the name move on to (2).
    ASSERT_TRUE(mergePDFs(again, {doc(1)}, QStringLiteral("Report")).ok());
    EXPECT_EQ(fileNames(publish(again)), QStringList{QStringLiteral("Report \u2013 merged (2).pdf")});
}

TEST_F(PageOrganisationTest, EnginesRefuseWithTheirMessages)
{
    struct Case {
        const char* name;
        std::function<ToolStatus(ToolRun&)> call;
        const char* message;
    };
    // The lambdas below hold this document by reference, so it has to be declared before the table
    // and outlive it.
    PdfDocument three = doc(3);
    const std::vector<Case> cases{
        {"merge of empty documents", [](ToolRun& run) { return mergePDFs(run, {doc(0), doc(0)}, "R"); },
         "Could not open this PDF file."},
        {"split of no page", [](ToolRun& run) { return splitPDF(run, doc(0), "R", {SplitMode::everyPage{}}); },
         "Could not open this PDF file."},
        {"split with no group", [&](ToolRun& run) { return splitPDF(run, three, "R", {SplitMode::ranges{}}); },
         "Invalid page range."},
        {"delete nothing", [&](ToolRun& run) { return writeWithoutPages(run, three, "R", {}); },
         "Invalid page range."},
        {"delete every page", [&](ToolRun& run) { return writeWithoutPages(run, three, "R", {0, 1, 2}); },
         "Cannot delete every page of the document."},
        {"reverse no page", [](ToolRun& run) { return writeReversedPages(run, doc(0), "R"); },
         "Could not open this PDF file."},
        {"mix one document", [&](ToolRun& run) { return alternateMixPDFs(run, {three}, "R"); },
         "Pick at least 2 PDF files."},
        {"mix of empty documents", [](ToolRun& run) { return alternateMixPDFs(run, {doc(0), doc(0)}, "R"); },
         "Could not open this PDF file."},
        {"extract nothing", [&](ToolRun& run) { return extractPagesToFile(run, three, "R", {}); },
         "Invalid page range."},
        {"rotate nothing", [&](ToolRun& run) { return rotatePagesToFile(run, three, "R", {}, 90); },
         "Invalid page range."},
    };
    for (const Case& c : cases) {
        // Each case gets its own run, so a staged file seen below can only come from that case.
        ToolRun run;
        const ToolStatus status = c.call(run);
        ASSERT_FALSE(status.ok()) << c.name;
        EXPECT_EQ(status.error().text, QString::fromUtf8(c.message)) << c.name;
        // A refusal has to come before any output is staged, not be tidied up afterwards.
        EXPECT_TRUE(run.stagedPaths().isEmpty()) << c.name;
    }
    EXPECT_TRUE(documentsEntries(env).isEmpty());
}

TEST_F(PageOrganisationTest, SplitNamesPartsAndFollowsGroups)
{
    struct Case {
        SplitMode mode;
        // The expected page texts, one inner list for each published part, in part order.
        QList<QStringList> files;
        // Left empty where the progress is not compared.
        std::vector<double> reports;
    };
    // Seven pages in chunks of 3 leave a last part of one page. A chunk size of 0 acts as 1
    // instead of failing or looping. Range indexes are 0-based and keep the order given, so {4, 0}
    // yields P5 before P1.
    const std::vector<Case> cases{
        {{SplitMode::chunks{3}}, {{"P1", "P2", "P3"}, {"P4", "P5", "P6"}, {"P7"}}, {1.0 / 3, 2.0 / 3, 1.0}},
        {{SplitMode::chunks{0}}, {{"P1"}, {"P2"}, {"P3"}, {"P4"}, {"P5"}, {"P6"}, {"P7"}}, {}},
        {{SplitMode::ranges{{{4, 0}, {1}}}}, {{"P5", "P1"}, {"P2"}}, {0.5, 1.0}},
        {{SplitMode::everyPage{}}, {{"P1"}, {"P2"}, {"P3"}, {"P4"}, {"P5"}, {"P6"}, {"P7"}}, {}},
    };
    for (const Case& c : cases) {
        // A fresh environment for each case, because the cases publish the same part names and a
        // name already taken would get a number added.
        TempEnvironment fresh;
        RecordingRun r;
        ASSERT_TRUE(splitPDF(r.run, doc(7), QStringLiteral("Report"), c.mode).ok());
        const QStringList out = publish(r.run);
        // This has to stop the test on a mismatch, since the loop indexes c.files by the position
        // of the output.
        ASSERT_EQ(out.size(), c.files.size());
        for (qsizetype k = 0; k < out.size(); ++k) {
            EXPECT_EQ(QFileInfo(out[k]).fileName(), QStringLiteral("Report \u2013 part %1.pdf").arg(k + 1));
            EXPECT_EQ(pageTexts(openPdfFile(out[k])), c.files[k]);
        }
        if (!c.reports.empty()) {
            EXPECT_EQ(r.reports, c.reports);
        }
    }
}

TEST_F(PageOrganisationTest, DeleteExtractReverseAndRotate)
{
    PdfDocument three = doc(3);
    {
        ToolRun run;
        ASSERT_TRUE(writeWithoutPages(run, three, "Report", {1}).ok());
        const QStringList out = publish(run);
        EXPECT_EQ(fileNames(out), QStringList{QStringLiteral("Report \u2013 pages removed.pdf")});
        EXPECT_EQ(pageTexts(openPdfFile(out[0])), (QStringList{"P1", "P3"}));
    }
    {
        ToolRun run;
        // Extraction follows document order, not the order asked for: {4, 0, 1} comes out as P1,
        // P2, P5. Split ranges behave differently and keep the order they are given.
        ASSERT_TRUE(extractPagesToFile(run, doc(5), "Report", {4, 0, 1}).ok());
        const QStringList out = publish(run);
        EXPECT_EQ(fileNames(out), QStringList{QStringLiteral("Report \u2013 extracted.pdf")});
        EXPECT_EQ(pageTexts(openPdfFile(out[0])), (QStringList{"P1", "P2", "P5"}));
    }
    {
        RecordingRun r;
        ASSERT_TRUE(writeReversedPages(r.run, doc(1), "Report").ok());
        // A single page gives one report of 0.8 and no closing 1.0, so the end of the work cannot
        // be read from the progress value here.
        EXPECT_EQ(r.reports, std::vector<double>{0.8});
        const QStringList out = publish(r.run);
        EXPECT_EQ(fileNames(out), QStringList{QStringLiteral("Report \u2013 reversed.pdf")});
        EXPECT_EQ(pageTexts(openPdfFile(out[0])), QStringList{"P1"});
    }
    {
        PdfDocument turned = doc(3, "P", 180);
        RecordingRun r;
        // Index 7 lies beyond the three pages and is skipped without an error. The turn adds to
        // the rotation a page already has, modulo 360: 180 + 270 = 450, which is 90. Page 1 is not
        // listed and stays at 180.
        ASSERT_TRUE(rotatePagesToFile(r.run, turned, "Report", {0, 2, 7}, 270).ok());
        EXPECT_EQ(r.reports, (std::vector<double>{1.0 / 3, 2.0 / 3, 1.0}));
        const QStringList out = publish(r.run);
        EXPECT_EQ(fileNames(out), QStringList{QStringLiteral("Report \u2013 rotated.pdf")});
        PdfDocument result = openPdfFile(out[0]);
        EXPECT_EQ(result.page(0).rotation(), 90);
        EXPECT_EQ(result.page(1).rotation(), 180);
        EXPECT_EQ(result.page(2).rotation(), 90);
    }
}

TEST_F(PageOrganisationTest, MixAlternatesEveryInput)
{
    struct Case {
        std::vector<int> counts;
        QStringList order;
    };
    // One page is taken from each input in turn, and an input that runs out drops from the round:
    // counts 2, 3, 1 give A1 B1 C1, then A2 B2, then B3. An empty input counts towards the minimum
    // of two but adds nothing.
    const std::vector<Case> cases{
        {{3, 1}, {"A1", "B1", "A2", "A3"}},
        {{2, 3, 1}, {"A1", "B1", "C1", "A2", "B2", "B3"}},
        {{0, 2}, {"B1", "B2"}},
    };
    for (const Case& c : cases) {
        TempEnvironment fresh;
        QList<PdfDocument> inputs;
        for (size_t i = 0; i < c.counts.size(); ++i)
            inputs.append(doc(c.counts[i], QString(QChar('A' + int(i)))));
        RecordingRun r;
        ASSERT_TRUE(alternateMixPDFs(r.run, inputs, "Report").ok());
        EXPECT_DOUBLE_EQ(r.reports.back(), 1.0);
        const QStringList out = publish(r.run);
        EXPECT_EQ(fileNames(out), QStringList{QStringLiteral("Report \u2013 mixed.pdf")});
        EXPECT_EQ(pageTexts(openPdfFile(out[0])), c.order);
    }
}

TEST_F(PageOrganisationTest, CancelStopsBeforeAnythingIsKept)
{
    auto flag = std::make_shared<std::atomic<bool>>(false);
    // The progress callback itself raises the cancel flag, so the cancellation arrives with the
    // first report, once the split is under way. The callback refers to the local flag, which is
    // declared before the run and therefore outlives it.
    ToolRun run(ToolRun::Options{QString(), [&](double) { flag->store(true); }, flag});
    const ToolStatus status = splitPDF(run, doc(4), "Report", {SplitMode::everyPage{}});
    ASSERT_FALSE(status.ok());
    EXPECT_TRUE(status.error().isCancelled());
    // A cancelled run must also refuse to publish, or parts staged before the cancellation could
    // still reach the user.
    EXPECT_FALSE(run.publish().ok());
    EXPECT_TRUE(documentsEntries(env).isEmpty());
}

// Long outputs are written into the run's folder and read back from there
// rather than through memory: the pages and a kept protection arrive alike.
TEST_F(PageOrganisationTest, LongOutputsKeepTheirPagesAndProtection)
{
    ToolRun merge;
    ASSERT_TRUE(mergePDFs(merge, {doc(40, "A"), doc(30, "B")}, QStringLiteral("Long")).ok());
    const QStringList merged = publish(merge);
    ASSERT_EQ(merged.size(), 1);
    const QStringList texts = pageTexts(openPdfFile(merged[0]));
    ASSERT_EQ(texts.size(), 70);
    EXPECT_EQ(texts.first(), QStringLiteral("A1"));
    // The first input fills indexes 0 to 39, so 40 is where the second one starts.
    EXPECT_EQ(texts[40], QStringLiteral("B1"));
    EXPECT_EQ(texts.last(), QStringLiteral("B30"));

    // The check for qpdf comes after the merge, so that half of the test runs even where the
    // program is missing.
    if (!hasTool(QStringLiteral("qpdf")))
        GTEST_SKIP() << "qpdf is not installed";
    const QString plain = QDir(env.root()).filePath(QStringLiteral("plain.pdf"));
    const QString locked = QDir(env.root()).filePath(QStringLiteral("locked.pdf"));
    QFile file(plain);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(labelledPdf(70));
    // Closing flushes the buffered bytes, which qpdf needs on disk before it reads the file.
    file.close();
    const QString password = QStringLiteral("user");
    ASSERT_EQ(runProgram(QStringLiteral("qpdf"), {QStringLiteral("--object-streams=generate"), QStringLiteral("--encrypt"),
                                               password, QStringLiteral("owner"), QStringLiteral("256"),
                                               QStringLiteral("--extract=n"), QStringLiteral("--"), plain, locked}),
              0);
    // What qpdf says of the protection, less the line naming the password given.
    const auto encryptionOf = [&](const QString& path) {
        QByteArray out;
        runProgram(QStringLiteral("qpdf"), {QStringLiteral("--show-encryption"), QStringLiteral("--password=") + password, path},
                &out);
        QList<QByteArray> lines = out.split('\n');
        lines.removeIf([](const QByteArray& line) { return line.startsWith("Supplied password"); });
        return lines.join('\n');
    };
    PdfDocument input = openPdfFile(locked, password);
    ASSERT_FALSE(input.isLocked());
    // This run is given no protection options, so the encryption found in the output has to come
    // from the input document.
    ToolRun write;
    ASSERT_TRUE(writeStagedDocument(write, input, QStringLiteral("Kept")).ok());
    auto published = write.publish();
    ASSERT_TRUE(published.ok());
    ASSERT_EQ(published.value().paths.size(), 1);
    const QString output = published.value().paths.front();
    // The comparison is with an engaged optional, so a result without a value fails as well as
    // false does.
    EXPECT_EQ(requiresPassword(output), std::optional<bool>(true));
    EXPECT_EQ(encryptionOf(output), encryptionOf(locked));
    EXPECT_EQ(pageTexts(openPdfFile(output, password)).size(), 70);
}

} // namespace
} // namespace davu::test
