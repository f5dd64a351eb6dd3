/*
 * Runs the overlay tools (watermark, page numbers, header and footer, background colour) on small
 * generated PDFs and checks the files they publish. A test writes its input to disk, hands the
 * engine both the opened document and a target naming that file, and publishes only after the
 * engine has succeeded. The published file is then judged by its raw bytes, its decompressed
 * operators, its extracted text or a rendered page. Where placement matters to the pixel, the
 * drawing functions paint straight onto an image instead, and the tests measure where the ink
 * fell.
 */
#include "DoctoolsTestSupport.h"

#include "doctools/OverlayEngine.h"

#include <QImage>
#include <QPainter>

namespace davu::test {
namespace {

class OverlayEngineTest : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture for every test, so the default input name can be reused from
    // one test to the next.
    TempEnvironment env;

    // The file closes when the function returns, so its bytes are flushed before an engine opens
    // the path. Writing the same name again truncates the earlier input, which the loop over
    // page-number cases relies on.
    QString writeInput(const QByteArray& bytes, const QString& name = QStringLiteral("Report.pdf"))
    {
        const QString path = QDir(env.root()).filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }

    // The below flag is third in OverlayTarget but last here, so that overlays drawn above the
    // content can leave it out.
    static OverlayTarget target(const QString& source, const QString& base, const QByteArray& properties, bool below = false)
    {
        return OverlayTarget{source, base, below, properties};
    }

    // Publishes the run and checks the result with the password it needs, if there is one. The
    // path comes back empty unless exactly one file was published, so the list is not indexed when
    // it has no first entry.
    QString publishOne(ToolRun& run, const QString& password = {})
    {
        auto published = run.publish();
        EXPECT_TRUE(published.ok());
        if (!published.ok() || published.value().paths.size() != 1)
            return {};
        expectSoundPdf(published.value().paths[0], password);
        return published.value().paths[0];
    }

    // A file that cannot be opened reads as an empty array.
    static QByteArray readAll(const QString& path)
    {
        QFile f(path);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }

    // The file with its streams decompressed, to read the content operators.
    static QByteArray uncompressed(const QString& path)
    {
        if (!hasTool(QStringLiteral("qpdf")))
            return {};
        // The folder goes away with this object, so the converted file has to be read into memory
        // before the function returns.
        QTemporaryDir dir;
        const QString out = dir.filePath(QStringLiteral("plain.pdf"));
        runProgram(QStringLiteral("qpdf"), {QStringLiteral("--stream-data=uncompress"), path, out});
        return readAll(out);
    }

    // Pages count from 1 here, unlike the 0-based page() calls below. Giving the same number as
    // first and last page limits the text to that page; without pdftotext the result is empty.
    static QString pdftotextPage(const QString& path, int page, const QString& password = {})
    {
        if (!hasTool(QStringLiteral("pdftotext")))
            return {};
        QStringList args{QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"), QString::number(page)};
        if (!password.isEmpty())
            args << QStringLiteral("-upw") << password;
        // A dash as the output name makes pdftotext write to standard output instead of to a file.
        args << path << QStringLiteral("-");
        QByteArray out;
        runProgram(QStringLiteral("pdftotext"), args, &out);
        return QString::fromUtf8(out);
    }
};

TEST_F(OverlayEngineTest, MergesAnIncrementalUpdateThatASecondRunExtends)
{
    const QByteArray input = labelledPdf(3);
    const QString source = writeInput(input);
    RecordingRun r;
    WatermarkStyle style;
    style.text = QStringLiteral("CONFIDENTIAL");
    auto path = addWatermark(r.run, openPdf(input), target(source, "Report \u2013 watermarked", watermarkArtifactProperties()), style);
    ASSERT_TRUE(path.ok());
    EXPECT_EQ(path.value(), OverlayPath::merged);
    // The pages share the first 0.8 evenly and 1.0 closes the run: three pages give 0.8 / 3, 1.6 /
    // 3, 0.8, then 1.0.
    const std::vector<double> expected{0.8 / 3, 1.6 / 3, 0.8, 1.0};
    // Stops the test on a length mismatch, since the loop indexes both lists by the expected
    // length.
    ASSERT_EQ(r.reports.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_NEAR(r.reports[i], expected[i], 1e-12);
    const QString first = publishOne(r.run);
    EXPECT_EQ(QFileInfo(first).fileName(), QStringLiteral("Report \u2013 watermarked.pdf"));
    const QByteArray once = readAll(first);
    EXPECT_TRUE(once.startsWith(input)); // the input's bytes stay as they were
    // Content streams may be stored compressed, so the operators are looked for in the
    // decompressed copy.
    EXPECT_TRUE(uncompressed(first).contains("/Artifact <</Type /Pagination /Subtype /Watermark>> BDC"));
    EXPECT_TRUE(uncompressed(first).contains("/VxOv1 Do"));
    EXPECT_EQ(pageTexts(openPdfFile(first)).value(0).contains(QStringLiteral("P1")), true);

    // Page numbers on the watermarked output: a second update with fresh names.
    RecordingRun again;
    // Position 4, bottom centre, is given twice: once to choose the Footer tag and once to place
    // the text. The two must agree, or the tag would contradict where the number sits.
    ASSERT_TRUE(addPageNumbers(again.run, openPdfFile(first), target(first, "Report \u2013 numbered", pageNumberArtifactProperties(4)),
                               PageNumberStyle::ofTotal, 12, 3, 4).ok());
    const QString second = publishOne(again.run);
    const QByteArray twice = readAll(second);
    EXPECT_TRUE(twice.startsWith(once));
    EXPECT_TRUE(uncompressed(second).contains("/Artifact <</Type /Pagination /Subtype /Footer>> BDC"));
    // A resource name stands for one object, and VxOv1 already belongs to the watermark. Reusing
    // it would make both Do operators draw the same thing.
    EXPECT_TRUE(uncompressed(second).contains("/VxOv2 Do"));
    // Spaces are dropped because the style writes "2 / 3" while the search is for "2/3", and
    // extraction may space the glyphs differently.
    for (int page = 1; page <= 3; ++page)
        EXPECT_TRUE(pdftotextPage(second, page).remove(QLatin1Char(' ')).contains(QStringLiteral("%1/3").arg(page))) << page;
}

TEST_F(OverlayEngineTest, EncryptedInputsAreMergedAndKeepTheirProtection)
{
    PdfWriteOptions options;
    options.encryption = PdfEncryption::Aes256;
    // One password fills both roles, so the same string opens the input and later the output.
    options.userPassword = options.ownerPassword = QStringLiteral("pw12");
    const QByteArray locked = openPdf(labelledPdf(2)).writeToData(options).value();
    const QString source = writeInput(locked);
    PdfDocument doc = openPdfFile(source, QStringLiteral("pw12"));
    RecordingRun r;
    auto path = addHeaderFooter(r.run, doc, target(source, "Report \u2013 header-footer", headerFooterArtifactProperties()), 1, 11,
                                QStringLiteral("Quarterly"), QStringLiteral("Internal"));
    ASSERT_TRUE(path.ok());
    EXPECT_EQ(path.value(), OverlayPath::merged);
    // Two pages take 0.8 / 2 = 0.4 each, then the closing 1.0.
    EXPECT_EQ(r.reports, (std::vector<double>{0.4, 0.8, 1.0}));
    const QString out = publishOne(r.run, QStringLiteral("pw12"));
    EXPECT_EQ(requiresPassword(out), std::optional<bool>(true));
    const QString text = pdftotextPage(out, 1, QStringLiteral("pw12"));
    // The text is empty when pdftotext is not installed, and these checks are then passed over.
    if (!text.isEmpty()) {
        EXPECT_TRUE(text.contains(QStringLiteral("Quarterly")));
        EXPECT_TRUE(text.contains(QStringLiteral("Internal")));
        EXPECT_TRUE(text.contains(QStringLiteral("P1")));
    }
}

TEST_F(OverlayEngineTest, PageNumbersSitOnTheDisplayedEdge)
{
    EXPECT_EQ(pageNumberText(7, 12, PageNumberStyle::plain), QStringLiteral("7"));
    EXPECT_EQ(pageNumberText(7, 12, PageNumberStyle::ofTotal), QStringLiteral("7 / 12"));
    EXPECT_EQ(pageNumberText(7, 12, PageNumberStyle::pageWord), QStringLiteral("Page 7"));
    EXPECT_EQ(pageNumberArtifactProperties(2), QByteArray("<</Type /Pagination /Subtype /Header>>"));

    // In the rows below, position % 3 is the column and 3 or more means the bottom edge: 5 is
    // bottom right, 2 is top right.
    struct Case {
        int rotate;
        int position;
        bool top;
        int column;
    };
    const Case cases[] = {{0, 4, false, 1}, {90, 4, false, 1}, {0, 0, true, 0}, {270, 5, false, 2}, {180, 2, true, 2}};
    for (const Case& c : cases) {
        TempEnvironment fresh;
        // The page's own label is "Body", so a match for "Page 1" comes from the overlay.
        const QByteArray input = labelledPdf(1, {612, 792}, c.rotate, QStringLiteral("Body"));
        const QString source = writeInput(input);
        ToolRun run;
        ASSERT_TRUE(addPageNumbers(run, openPdf(input), target(source, "N", pageNumberArtifactProperties(c.position)),
                                   PageNumberStyle::pageWord, 12, 1, c.position).ok());
        PdfDocument out = openPdfFile(publishOne(run));
        const PdfPage page = out.page(0);
        const QString text = page.string();
        const int at = text.indexOf(QStringLiteral("Page 1"));
        ASSERT_GE(at, 0) << c.rotate;
        // Display space, y down, as the reader sees the page.
        const QRectF glyph = page.viewTransform().mapRect(page.characterBounds(at));
        // A quarter turn swaps the sides: 612 by 792 is shown as 792 by 612, so the bottom band
        // starts at 612 - 60 = 552.
        const QSizeF shown = page.displaySize();
        if (c.top)
            EXPECT_LT(glyph.top(), 60) << c.rotate << " " << c.position;
        else
            EXPECT_GT(glyph.bottom(), shown.height() - 60) << c.rotate << " " << c.position;
        // This is the left edge of the first letter only. For the centre column, 20 stands in for
        // half the width of the text: on a page 612 wide, x may lie from 261 to 311.
        const double x = glyph.left();
        if (c.column == 0)
            EXPECT_NEAR(x, 28, 4) << c.rotate;
        else if (c.column == 1)
            EXPECT_NEAR(x + 20, shown.width() / 2, 25) << c.rotate;
        else
            EXPECT_GT(x, shown.width() - 100) << c.rotate;
    }
}

TEST_F(OverlayEngineTest, BackgroundFillsUnderTheContent)
{
    const QByteArray input = labelledPdf(2, {612, 792}, 90);
    const QString source = writeInput(input);
    ToolRun run;
    // In 8-bit channels this is 255, 0.973 * 255 = 248 and 0.882 * 255 = 225, the values the
    // pixels are compared with.
    const QColor cream = QColor::fromRgbF(1.0f, 0.973f, 0.882f);
    ASSERT_TRUE(addBackgroundColor(run, openPdf(input), target(source, "Report \u2013 background", backgroundArtifactProperties(), true),
                                   cream).ok());
    const QString out = publishOne(run);
    EXPECT_TRUE(uncompressed(out).contains("/Artifact <</Type /Background>> BDC"));
    EXPECT_TRUE(uncompressed(out).contains("/VxBg1 Do"));
    PdfDocument doc = openPdfFile(out);
    const QImage image = doc.page(0).render({}, 0.5).value();
    // Opposite corners of the rotated page, one pixel in from the edge, show that the fill covers
    // the page as displayed and not its unrotated shape.
    for (QPoint corner : {QPoint(1, 1), QPoint(image.width() - 2, image.height() - 2)}) {
        const QColor c = image.pixelColor(corner);
        EXPECT_NEAR(c.red(), 255, 2);
        EXPECT_NEAR(c.green(), 248, 2);
        EXPECT_NEAR(c.blue(), 225, 2);
    }
    EXPECT_EQ(pageTexts(doc), (QStringList{"P1", "P2"}));
}

TEST_F(OverlayEngineTest, WatermarkStampsOnceOrAcrossThePage)
{
    // Counts pixels darker than grey 200. The bounds are inclusive because QRect's bottom() and
    // right() are the last row and column inside it, so a 150-wide area at 0 covers 0 to 149.
    auto inkAt = [](const QImage& image, QRect area) {
        int ink = 0;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                ink += qGray(image.pixel(x, y)) < 200;
        return ink;
    };
    for (bool tiled : {false, true}) {
        QImage image(612, 792, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter p(&image);
        WatermarkStyle style{QStringLiteral("CONFIDENTIAL"), Qt::black, 1.0, 48, tiled};
        drawOverlayText(p, style, image.size());
        p.end();
        // One stamp across the centre, or a grid whose rows also reach the corners.
        const int corner = inkAt(image, QRect(0, 0, 150, 150)) + inkAt(image, QRect(462, 642, 150, 150));
        if (tiled) {
            EXPECT_GT(corner, 100);
        } else {
            // A 100-pixel square around the centre of the 612 by 792 image: 306 - 50 = 256 and 396
            // - 50 = 346.
            EXPECT_GT(inkAt(image, QRect(256, 346, 100, 100)), 100);
            EXPECT_EQ(corner, 0);
        }
    }
    // An empty text draws nothing and the run still writes the pages.
    const QByteArray input = labelledPdf(1);
    ToolRun run;
    ASSERT_TRUE(addWatermark(run, openPdf(input), target(writeInput(input), "W", watermarkArtifactProperties()), WatermarkStyle{}).ok());
}

TEST_F(OverlayEngineTest, HeaderAndFooterAlignIndependently)
{
    QImage image(600, 800, QImage::Format_RGB32);
    for (int alignment : {0, 1, 2}) {
        // The image is shared by all three alignments, so ink left from the previous one would
        // widen the measured span.
        image.fill(Qt::white);
        QPainter p(&image);
        // The two texts differ in length, so a footer placed by the header's width would miss its
        // own expected edge or centre.
        drawHeaderFooterText(p, alignment, QStringLiteral("A much longer header text"), QStringLiteral("Short"), image.size(), 11);
        p.end();
        auto inkColumns = [&](int top, int bottom) {
            // Starting values for a band without ink: right stays at -1, which the assertions
            // below catch before any position is compared.
            int left = image.width(), right = -1;
            for (int y = top; y < bottom; ++y)
                for (int x = 0; x < image.width(); ++x)
                    if (qGray(image.pixel(x, y)) < 128) {
                        left = std::min(left, x);
                        right = std::max(right, x);
                    }
            return std::pair{left, right};
        };
        const auto [hl, hr] = inkColumns(0, 60);
        const auto [fl, fr] = inkColumns(740, 800);
        ASSERT_GE(hr, 0);
        ASSERT_GE(fr, 0);
        // The side margin is 24 in an image 600 wide, so left-aligned ink starts near 24, centred
        // ink balances around 300 and right-aligned ink ends near 600 - 24 = 576.
        if (alignment == 0) {
            EXPECT_NEAR(hl, 24, 3);
            EXPECT_NEAR(fl, 24, 3);
        } else if (alignment == 1) {
            EXPECT_NEAR((hl + hr) / 2.0, 300, 4);
            EXPECT_NEAR((fl + fr) / 2.0, 300, 4);
        } else {
            EXPECT_NEAR(hr, 576, 3);
            EXPECT_NEAR(fr, 576, 3);
        }
    }
}

} // namespace
} // namespace davu::test
