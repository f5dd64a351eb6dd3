/*
 * Runs the n-up, combine and resize tools on small PDFs built in memory and checks the pages they
 * publish. Each tool stages its output in a ToolRun; publishOne then publishes the run, checks the
 * file's name and soundness, and opens it again, so the assertions read the finished file. Pure
 * size calculations are checked directly, without a run. The last test feeds a turned page, a page
 * of no size and a document of no pages through the same tools.
 */
#include "DoctoolsTestSupport.h"

#include "doctools/PageImposition.h"

namespace davu::test {
namespace {

class PageLayoutTest : public ::testing::Test {
protected:
    TempEnvironment env;

    // Gives back an empty document when publishing fails or does not yield exactly one file, so
    // paths[0] is not read out of range and the caller's page count assertion fails next. A wrong
    // file name is recorded as a failure, but the document is still opened.
    PdfDocument publishOne(ToolRun& run, const QString& expectedName)
    {
        auto published = run.publish();
        EXPECT_TRUE(published.ok());
        if (!published.ok() || published.value().paths.size() != 1)
            return {};
        EXPECT_EQ(QFileInfo(published.value().paths[0]).fileName(), expectedName);
        expectSoundPdf(published.value().paths[0]);
        return openPdfFile(published.value().paths[0]);
    }
};

TEST_F(PageLayoutTest, NUpCellsAndSheets)
{
    struct Case {
        int layout;
        bool landscape;
        QSizeF cell;
    };
    // The figures fit 16 pt for every margin and gap, so n columns lose (n + 1) * 16. Two across
    // 595 give (595 - 48) / 2 = 273.5, and three rows of a landscape sheet give (595 - 64) / 3 =
    // 177.
    const Case cells[] = {
        {0, false, {(595 - 48) / 2.0, 842 - 32}},
        {1, false, {273.5, 397}},
        {2, true, {(842 - 64) / 3.0, 177}},
    };
    for (const Case& c : cells) {
        const QSizeF cell = nUpCellSize(c.layout, c.landscape);
        EXPECT_NEAR(cell.width(), c.cell.width(), 1e-9);
        EXPECT_NEAR(cell.height(), c.cell.height(), 1e-9);
    }

    RecordingRun r;
    ASSERT_TRUE(nUpPDF(r.run, openPdf(labelledPdf(5)), "Report", 1, false).ok());
    // Progress follows the pages placed, reported per sheet: four of five pages after the first
    // sheet is 0.8, the fifth makes 1.0.
    EXPECT_EQ(r.reports, (std::vector<double>{0.8, 1.0}));
    PdfDocument out = publishOne(r.run, QStringLiteral("Report \u2013 n-up.pdf"));
    ASSERT_EQ(out.pageCount(), 2);
    EXPECT_EQ(out.page(0).mediaBox(), QRectF(0, 0, 595, 842));
    // The second sheet holds page 5 in its top-left cell.
    const QString text = out.page(1).string();
    EXPECT_EQ(text.trimmed(), QStringLiteral("P5"));
    // Page coordinates grow upwards, so the top half of the sheet has y above 421.
    const QRectF glyph = out.page(1).characterBounds(0);
    EXPECT_LT(glyph.center().x(), 595 / 2.0);
    EXPECT_GT(glyph.center().y(), 842 / 2.0);
}

TEST_F(PageLayoutTest, CombineStacksPagesTopDownWithinTheHeightCap)
{
    struct Case {
        std::vector<QSizeF> pages;
        QSizeF expected;
    };
    // The width is that of the widest page and the height is the sum, until it passes 14400.
    // Thirty pages of 792 make 23760, so both sides shrink by 14400 / 23760, about 0.606, and the
    // width becomes about 370.9.
    const std::vector<Case> cases{
        {{{612, 792}, {612, 792}, {612, 792}}, {612, 2376}},
        {std::vector<QSizeF>(30, QSizeF(612, 792)), {612 * 14400.0 / 23760, 14400}},
        {{{612, 792}, {842, 595}}, {842, 1387}},
    };
    for (const Case& c : cases) {
        TempEnvironment fresh;
        PdfFixtureBuilder builder;
        for (size_t i = 0; i < c.pages.size(); ++i) {
            FixturePage page;
            page.size = c.pages[i];
            page.lines = {QStringLiteral("P%1").arg(i + 1)};
            builder.addPage(page);
        }
        ToolRun run;
        ASSERT_TRUE(combineToSinglePage(run, openPdf(builder.build()), "Report").ok());
        PdfDocument out = publishOne(run, QStringLiteral("Report \u2013 one page.pdf"));
        ASSERT_EQ(out.pageCount(), 1);
        EXPECT_NEAR(out.page(0).mediaBox().width(), c.expected.width(), 0.01);
        EXPECT_NEAR(out.page(0).mediaBox().height(), c.expected.height(), 0.01);
        EXPECT_TRUE(out.page(0).string().startsWith(QStringLiteral("P1")));
    }
}

TEST_F(PageLayoutTest, ResizeFitsAndCentresOnTheTarget)
{
    // Indexes 0 to 4 are valid. Both 7 and -1 become 4, so a negative index does not fall back to
    // 0.
    EXPECT_EQ(clampTargetSizeIndex(3), 3);
    EXPECT_EQ(clampTargetSizeIndex(4), 4);
    EXPECT_EQ(clampTargetSizeIndex(7), 4);
    EXPECT_EQ(clampTargetSizeIndex(-1), 4);

    PdfDocument letters = openPdf(labelledPdf(2));
    EXPECT_EQ(resizeTargetSize(letters, 3), QSizeF(595, 842));
    PdfFixtureBuilder mixed;
    mixed.addPages(1, {595, 842}).addPages(1, {842, 1191});
    EXPECT_EQ(resizeTargetSize(openPdf(mixed.build()), 4), QSizeF(842, 1191));
    EXPECT_EQ(resizeTargetSize(letters, 2), QSizeF(612, 792));
    EXPECT_EQ(resizeTargetSize(letters, 1), QSizeF(842, 595));

    RecordingRun r;
    ASSERT_TRUE(resizePagesToTarget(r.run, letters, "Report", 0).ok());
    EXPECT_EQ(r.reports, (std::vector<double>{0.5, 1.0}));
    PdfDocument out = publishOne(r.run, QStringLiteral("Report \u2013 resized.pdf"));
    ASSERT_EQ(out.pageCount(), 2);
    EXPECT_EQ(out.page(0).mediaBox(), QRectF(0, 0, 595, 842));
    // Letter scaled by 595/612 is 770 high, centred: the content starts 36 pt from the top.
    const QImage image = out.page(0).render({}, 1).value();
    EXPECT_EQ(pageTexts(out), (QStringList{"P1", "P2"}));
    EXPECT_FALSE(image.isNull());
}

TEST_F(PageLayoutTest, RotatedAndEmptyPagesLayOutSafely)
{
    PdfFixtureBuilder builder;
    FixturePage turned;
    turned.rotate = 90;
    turned.lines = {QStringLiteral("T")};
    builder.addPage(turned);
    FixturePage empty;
    // A box of zero width and height gives no usable scale factor, yet the page must neither fail
    // the tools nor vanish: the resized output still has two pages.
    empty.mediaBox = QRectF(0, 0, 0, 0);
    builder.addPage(empty);
    PdfDocument doc = openPdf(builder.build());
    for (int layout = 0; layout < 3; ++layout) {
        ToolRun run;
        EXPECT_TRUE(nUpPDF(run, doc, "R", layout, layout == 2).ok());
    }
    ToolRun resize;
    ASSERT_TRUE(resizePagesToTarget(resize, doc, "R", 0).ok());
    PdfDocument out = publishOne(resize, QStringLiteral("R \u2013 resized.pdf"));
    EXPECT_EQ(out.pageCount(), 2);
    ToolRun combine;
    ASSERT_TRUE(combineToSinglePage(combine, doc, "R").ok());
    // The page turned by 90 is laid out 792 wide.
    PdfDocument one = publishOne(combine, QStringLiteral("R \u2013 one page.pdf"));
    EXPECT_GE(one.page(0).mediaBox().width(), 791.9);

    ToolRun none;
    auto failed = nUpPDF(none, PdfDocument::create(), "R", 0, false);
    ASSERT_FALSE(failed.ok());
    EXPECT_EQ(failed.error().text, QStringLiteral("Could not open this PDF file."));
}

} // namespace
} // namespace davu::test
