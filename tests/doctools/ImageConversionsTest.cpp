/*
 * Runs the image tools on small PDFs and pictures made on the spot and checks what comes out:
 * picture placement, images to PDF, page images, recolouring, rasterizing, blank page removal and
 * cropping. A typical test hands a run object to a tool, which stages its result there; publishing
 * the run delivers the paths, and the written file is opened again and measured. Refusals are read
 * from the returned error instead. Output names depend on what was published before, so loops that
 * expect one fixed name create a fresh environment per case.
 */
#include "DoctoolsTestSupport.h"

#include "doctools/ImageConversions.h"

#include <QBuffer>
#include <QImageWriter>
#include <QPainter>

namespace davu::test {
namespace {

// googletest builds a new fixture for each test, so pictures written below env.root() by one test
// are not reused by another.
class ImageConversionsTest : public ::testing::Test {
protected:
    TempEnvironment env;

    // The suffix of the name chooses the format, since QImage::save is given none. An empty size
    // becomes 1 × 1, because a QImage without pixels cannot be saved. A failed save is recorded as
    // a test failure, yet the path is still returned.
    QString writeImage(const QString& name, QSize size, QColor color = Qt::blue)
    {
        QImage image(size.isEmpty() ? QSize(1, 1) : size, QImage::Format_RGB32);
        image.fill(color);
        image.setDotsPerMeterX(2835); // 72 dpi: one point per pixel
        image.setDotsPerMeterY(2835);
        const QString path = QDir(env.root()).filePath(name);
        EXPECT_TRUE(image.save(path));
        return path;
    }

    // Each path ending in .pdf is checked on the way, while a folder of page images passes through
    // unchecked. The checks are EXPECT because ASSERT cannot be used in a function that returns a
    // value; after a failed publish the test goes on with an empty list.
    QStringList publish(ToolRun& run)
    {
        auto published = run.publish();
        EXPECT_TRUE(published.ok());
        if (!published.ok())
            return {};
        for (const QString& p : published.value().paths)
            if (p.endsWith(QLatin1String(".pdf")))
                expectSoundPdf(p);
        return published.value().paths;
    }
};

TEST_F(ImageConversionsTest, RenderedPagesAreUprightAtTheirScale)
{
    struct Case {
        int rotate;
        double scale;
        QSize pixels;
    };
    // The page is 612 × 792 points. A quarter turn in either direction swaps the sides before the
    // scale applies: 90 degrees at scale 2 gives 792 · 2 = 1584 by 612 · 2 = 1224 pixels. A half
    // turn keeps them.
    const Case cases[] = {{90, 2, {1584, 1224}}, {-90, 1, {792, 612}}, {0, 0.5, {306, 396}}, {180, 1, {612, 792}}};
    for (const Case& c : cases) {
        PdfDocument doc = openPdf(labelledPdf(1, {612, 792}, c.rotate));
        EXPECT_EQ(renderPageImage(doc.page(0), c.scale).size(), c.pixels) << c.rotate;
    }
}

TEST_F(ImageConversionsTest, ImagePlacementFollowsTheMode)
{
    struct Case {
        QSizeF image;
        ImagePageSize mode;
        QSizeF page;
        QRectF rect;
    };
    // fitImage shrinks the longer side to 1200 (4000 × 3000 times 0.3) but leaves 800 × 600 alone.
    // The A4 modes keep 24 points free on each side and also enlarge: portrait leaves 595 - 48 =
    // 547 across, so the square becomes 547 wide and starts at (842 - 547) / 2 = 147.5. In
    // landscape the width limits again: 794 / 100 = 7.94, hence 50 · 7.94 = 397 high.
    const Case cases[] = {
        {{4000, 3000}, ImagePageSize::fitImage, {1200, 900}, {0, 0, 1200, 900}},
        {{800, 600}, ImagePageSize::fitImage, {800, 600}, {0, 0, 800, 600}},
        {{100, 100}, ImagePageSize::a4Portrait, {595, 842}, {24, 147.5, 547, 547}},
        {{100, 50}, ImagePageSize::a4Landscape, {842, 595}, {24, 297.5 - 397 / 2.0, 794, 397}},
    };
    for (const Case& c : cases) {
        const ImagePlacement p = placeImage(c.image, c.mode);
        EXPECT_EQ(p.page, c.page);
        EXPECT_NEAR(p.image.left(), c.rect.left(), 1e-9);
        EXPECT_NEAR(p.image.top(), c.rect.top(), 1e-9);
        EXPECT_NEAR(p.image.width(), c.rect.width(), 1e-9);
        EXPECT_NEAR(p.image.height(), c.rect.height(), 1e-9);
    }
    // Indexes beyond the three modes used in these tests must still give a usable mode, here
    // a4Landscape and invert, not an enum value that no branch handles.
    EXPECT_EQ(imagePageSizeFromIndex(7), ImagePageSize::a4Landscape);
    EXPECT_EQ(recolorModeFromIndex(5), RecolorMode::invert);
}

TEST_F(ImageConversionsTest, ImagesBecomePagesAndUnreadableFilesAreLeftOut)
{
    // The first picture is over the 1200 limit of fitImage and comes out halved, 1200 × 900; the
    // second is below it and keeps 800 × 600 as its page size.
    const QString big = writeImage(QStringLiteral("big.png"), {2400, 1800});
    const QString small = writeImage(QStringLiteral("small.jpg"), {800, 600}, Qt::red);
    const QString text = QDir(env.root()).filePath(QStringLiteral("notes.txt"));
    QFile f(text);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("not an image");
    f.close();
    for (ImagePageSize mode : {ImagePageSize::fitImage, ImagePageSize::a4Portrait}) {
        // The inputs stay in the fixture's env, but each mode publishes into its own environment,
        // so both rounds can expect the plain name Images.pdf.
        TempEnvironment fresh;
        RecordingRun r;
        ASSERT_TRUE(buildPDFFromImages(r.run, {big, text, small}, QStringLiteral("Images"), mode).ok());
        // Progress counts inputs, not pages: the text file gives no page but still moves it on by
        // a third. The vectors are compared exactly, without a tolerance.
        EXPECT_EQ(r.reports, (std::vector<double>{1.0 / 3, 2.0 / 3, 1.0}));
        const QStringList out = publish(r.run);
        ASSERT_EQ(fileNames(out), QStringList{QStringLiteral("Images.pdf")});
        PdfDocument doc = openPdfFile(out[0]);
        ASSERT_EQ(doc.pageCount(), 2);
        if (mode == ImagePageSize::fitImage) {
            // The upright JPEG is placed as it is, byte for byte.
            QFile jpeg(small), pdf(out[0]);
            ASSERT_TRUE(jpeg.open(QIODevice::ReadOnly) && pdf.open(QIODevice::ReadOnly));
            EXPECT_TRUE(pdf.readAll().contains(jpeg.readAll()));
            EXPECT_EQ(doc.page(0).mediaBox().size(), QSizeF(1200, 900));
            EXPECT_EQ(doc.page(1).mediaBox().size(), QSizeF(800, 600));
        } else {
            EXPECT_EQ(doc.page(1).mediaBox().size(), QSizeF(595, 842));
            // At scale 0.5 the 24 point margin is 12 pixels wide, so pixel (2, 2) lies inside it,
            // while the centre falls on the red picture. The red is checked by thresholds because
            // JPEG does not keep colours exactly.
            const QImage page = doc.page(1).render({}, 0.5).value();
            const QColor centre = page.pixelColor(page.width() / 2, page.height() / 2);
            EXPECT_GT(centre.red(), 200);
            EXPECT_LT(centre.green(), 60);
            EXPECT_EQ(page.pixelColor(2, 2), QColor(Qt::white)); // the margin stays white
        }
    }
    // An empty list of paths is refused with a message of its own, different from the one for
    // pictures that were given but could not be read.
    ToolRun none;
    auto refused = buildPDFFromImages(none, {}, QStringLiteral("Images"), ImagePageSize::fitImage);
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error().text, QStringLiteral("Could not render this page."));
}

// Picture files no decoder can make a page of, made here byte by byte.
QByteArray crc32Of(const QByteArray& bytes)
{
    // This is the CRC-32 that PNG chunks carry: the register starts with all bits set and is
    // inverted at the end. Leaving out either step would give a checksum that decoders reject.
    quint32 crc = 0xFFFFFFFFu;
    for (char ch : bytes) {
        crc ^= uchar(ch);
        // One round per bit, lowest first. Subtracting the low bit from zero gives a mask of all
        // ones or all zeros, so the polynomial is mixed in just when a 1 is shifted out.
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    crc ^= 0xFFFFFFFFu;
    // PNG stores the checksum with its highest byte first, so the shifts run 24, 16, 8, 0 whatever
    // the byte order of the machine.
    QByteArray out(4, 0);
    for (int i = 0; i < 4; ++i)
        out[i] = char(crc >> (24 - 8 * i));
    return out;
}

QByteArray pngOfSize(QSize size)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            image.setPixel(x, y, qRgb((x * 7 + y) & 255, (y * 13) & 255, (x ^ y) & 255)); // not flat: compresses poorly
    image.save(&buffer, "PNG");
    return bytes;
}

std::vector<std::pair<QString, QByteArray>> unreadablePictures()
{
    QByteArray noise(4096, 0);
    // The bytes come from a fixed formula, so a failure can be repeated. The product is unsigned
    // and may wrap around without harm. Byte 0 is zero, which already differs from the 0xFF that
    // starts a JPEG.
    for (int i = 0; i < noise.size(); ++i)
        noise[i] = char((i * 2654435761u) >> 13);
    const QByteArray png = pngOfSize({300, 300});
    // A header that claims 100000 × 100000 pixels, with a valid checksum.
    QByteArray huge = png;
    // After the 8 byte signature and a 4 byte length, the chunk type sits at offset 12, width and
    // height at 16 and 20, and five more header bytes at 24. Hex 000186a0 is 100000. Those five
    // bytes are kept, so the size is what changes.
    const QByteArray ihdr = QByteArray("IHDR") + QByteArray::fromHex("000186a0000186a0") + huge.mid(24, 5);
    huge.replace(12, 17, ihdr);
    // The checksum covers type and data, the 17 bytes from 12 to 28, and follows them at 29. The
    // replacement before has the same length, so this offset still holds.
    huge.replace(29, 4, crc32Of(ihdr));
    return {
        {QStringLiteral("empty.png"), QByteArray()},
        {QStringLiteral("noise.jpg"), noise},
        {QStringLiteral("truncated.png"), png.left(60)},
        {QStringLiteral("huge.png"), huge},
        {QStringLiteral("broken.heic"), QByteArray("\0\0\0\x18" "ftypheic\0\0\0\0mif1heic") + noise.left(200)},
        {QStringLiteral("broken.webp"), QByteArray("RIFF\x40\0\0\0WEBPVP8 \x30\0\0\0") + noise.left(52)},
    };
}

// Pictures that cannot be read never give an empty PDF: alone they stop the
// run with their names; among readable ones they are named in the report.
TEST_F(ImageConversionsTest, UnreadablePicturesAreNamedAndNeverGiveAnEmptyPdf)
{
    // Both lists are filled in step, so badNames[i] belongs to bad[i] and joining the names gives
    // them in input order, as the messages must.
    QStringList bad;
    QStringList badNames;
    for (const auto& [name, bytes] : unreadablePictures()) {
        const QString path = QDir(env.root()).filePath(name);
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        f.close();
        bad << path;
        badNames << name;
    }
    struct Case {
        QStringList paths;
        QStringList named; // in the error, in order
    };
    // Each picture is tried by itself, then the whole list at once, which shows that a single bad
    // file and several of them end in the same message.
    std::vector<Case> alone;
    for (qsizetype i = 0; i < bad.size(); ++i)
        alone.push_back({{bad[i]}, {badNames[i]}});
    alone.push_back({bad, badNames});
    for (const Case& c : alone) {
        for (ImagePageSize mode : {ImagePageSize::fitImage, ImagePageSize::a4Portrait}) {
            ToolRun run;
            auto refused = buildPDFFromImages(run, c.paths, QStringLiteral("Images"), mode);
            ASSERT_FALSE(refused.ok()) << c.named.join(' ').toStdString();
            EXPECT_EQ(refused.error().text,
                      QStringLiteral("None of the chosen pictures could be read: ") + c.named.join(QStringLiteral(", ")));
            // A refused run must leave nothing behind, neither a staged file that a later publish
            // could deliver nor an entry in the Documents folder.
            EXPECT_TRUE(run.stagedPaths().isEmpty());
            EXPECT_TRUE(documentsEntries(env).isEmpty());
        }
    }

    // Mixed: the readable ones become pages, the others are named.
    const QString first = writeImage(QStringLiteral("first.png"), {400, 300});
    const QString last = writeImage(QStringLiteral("last.jpg"), {200, 100}, Qt::red);
    ToolRun run;
    // The readable pictures stand at both ends with the bad ones between them, so skipping a file
    // must neither end the loop nor disturb the page order.
    ASSERT_TRUE(buildPDFFromImages(run, QStringList{first} + bad + QStringList{last}, QStringLiteral("Images"),
                                   ImagePageSize::fitImage)
                    .ok());
    // The run is published directly because the fixture's helper returns just the paths and this
    // test also needs the notes; the PDF check is therefore made here by hand.
    auto published = run.publish();
    ASSERT_TRUE(published.ok());
    ASSERT_EQ(fileNames(published.value().paths), QStringList{QStringLiteral("Images.pdf")});
    expectSoundPdf(published.value().paths[0]);
    PdfDocument doc = openPdfFile(published.value().paths[0]);
    ASSERT_EQ(doc.pageCount(), 2);
    EXPECT_EQ(doc.page(0).mediaBox().size(), QSizeF(400, 300));
    EXPECT_EQ(doc.page(1).mediaBox().size(), QSizeF(200, 100));
    EXPECT_EQ(published.value().notes,
              QStringList{QStringLiteral("Left out, could not be read: ") + badNames.join(QStringLiteral(", "))});
}

TEST_F(ImageConversionsTest, PageImagesGoIntoOneNewFolder)
{
    PdfDocument doc = openPdf(labelledPdf(3));
    for (PageImageFormat format : {PageImageFormat::png, PageImageFormat::jpeg}) {
        RecordingRun r;
        // Page indexes count from 0 and file names from 1, padded to three digits, so {0, 2} gives
        // Page 001 and Page 003. At scale 2 a 612 × 792 page becomes 1224 × 1584 pixels.
        ASSERT_TRUE(exportPageImages(r.run, doc, "Report", {0, 2}, format, 0.8, 2).ok());
        EXPECT_EQ(r.reports, (std::vector<double>{0.5, 1.0}));
        const QStringList out = publish(r.run);
        ASSERT_EQ(out.size(), 1);
        const QString ext = format == PageImageFormat::png ? "png" : "jpg";
        EXPECT_EQ(QDir(out[0]).entryList(QDir::Files, QDir::Name),
                  (QStringList{"Page 001." + ext, "Page 003." + ext}));
        EXPECT_EQ(QImage(QDir(out[0]).filePath("Page 001." + ext)).size(), QSize(1224, 1584));
    }
    // Both formats publish into the same environment on purpose: the second export has to get a
    // folder of its own, not mix its files into the first.
    EXPECT_EQ(documentsEntries(env), (QStringList{QStringLiteral("Report \u2013 images"), QStringLiteral("Report \u2013 images (2)")}));
    ToolRun none;
    EXPECT_EQ(exportPageImages(none, doc, "Report", {}, PageImageFormat::png, 1, 1).error().text, QStringLiteral("Invalid page range."));
}

TEST_F(ImageConversionsTest, RecolourAndRasterizeRedrawUprightPages)
{
    QImage colour(4, 4, QImage::Format_ARGB32);
    colour.fill(QColor(200, 40, 40, 128));
    // Equal pointers show that the unchanged mode shares the pixels instead of copying them.
    // constBits is needed for this, as bits() would detach the image and give a new address.
    EXPECT_EQ(recolorImage(RecolorMode::none, colour).value().constBits(), colour.constBits());
    const QImage gray = recolorImage(RecolorMode::grayscale, colour).value();
    EXPECT_EQ(gray.format(), QImage::Format_Grayscale8);
    // Inverting touches the colour alone: red 200 becomes 255 - 200 = 55, give or take rounding,
    // and the half-transparent alpha of 128 stays.
    const QColor inverted = recolorImage(RecolorMode::invert, colour).value().pixelColor(0, 0);
    EXPECT_EQ(inverted.alpha(), 128);
    EXPECT_NEAR(inverted.red(), 55, 2);

    // A 595 × 842 page turned by 90 degrees is read as 842 × 595. The redrawn page has that size
    // as its real box and rotation 0, so viewers must not turn it a second time.
    PdfDocument turned = openPdf(labelledPdf(2, {595, 842}, 90));
    RecordingRun r;
    ASSERT_TRUE(recolorPDF(r.run, turned, "Report", RecolorMode::invert, QStringLiteral("inverted")).ok());
    EXPECT_EQ(r.reports, (std::vector<double>{0.5, 1.0}));
    PdfDocument inv = openPdfFile(publish(r.run).value(0));
    EXPECT_EQ(inv.page(0).mediaBox().size(), QSizeF(842, 595));
    EXPECT_EQ(inv.page(0).rotation(), 0);
    // At scale 0.25 pixel (3, 3) is about 12 points from the corner, where the labelled page is
    // bare paper.
    const QImage dark = inv.page(0).render({}, 0.25).value();
    EXPECT_LT(dark.pixelColor(3, 3).red(), 40); // white became black

    ToolRun raster;
    ASSERT_TRUE(rasterizePDF(raster, turned, "Report", 1).ok());
    const QStringList out = publish(raster);
    EXPECT_EQ(fileNames(out), QStringList{QStringLiteral("Report \u2013 rasterized.pdf")});
    EXPECT_TRUE(openPdfFile(out[0]).page(0).string().isEmpty()); // only a picture now

    ToolRun empty;
    EXPECT_EQ(recolorPDF(empty, PdfDocument::create(), "R", RecolorMode::grayscale, "g").error().text,
              QStringLiteral("Could not open this PDF file."));
}

TEST_F(ImageConversionsTest, BlankPagesByTheInkShare)
{
    QImage thumb(74, 96, QImage::Format_Grayscale8);
    // The thumbnail has 74 · 96 = 7104 pixels, and 0.3 % of that is 21.3. So 21 dark pixels (0.296
    // %) stay below the limit and 22 (0.310 %) pass it.
    for (int ink : {21, 22}) {
        thumb.fill(255);
        for (int i = 0; i < ink; ++i)
            thumb.scanLine(i / 74)[i % 74] = 0;
        EXPECT_EQ(inkShare(thumb) < 0.003, ink == 21) << ink;
    }

    PdfFixtureBuilder builder;
    FixturePage white;
    builder.addPage(white);
    FixturePage square;
    // A black square of 10 × 10 points covers about 0.02 % of a 612 × 792 page, so a speck of this
    // size still counts as blank.
    square.extraContent = "0 g 300 400 10 10 re f";
    builder.addPage(square);
    FixturePage text;
    text.lines = {"A page with real text on it", "and a second line of it", "and a third line"};
    text.fontSize = 24;
    builder.addPage(text);
    PdfDocument doc = openPdf(builder.build());
    EXPECT_TRUE(isBlankPage(doc.page(0)));
    EXPECT_TRUE(isBlankPage(doc.page(1)));
    EXPECT_FALSE(isBlankPage(doc.page(2)));

    RecordingRun r;
    ASSERT_TRUE(dropBlankPages(r.run, doc, "Report").ok());
    // The last progress value this tool reports is 0.8, not 1, so code that waits for 1.0 from it
    // would wait in vain.
    EXPECT_NEAR(r.reports.back(), 0.8, 1e-12);
    const QStringList out = publish(r.run);
    EXPECT_EQ(fileNames(out), QStringList{QStringLiteral("Report \u2013 blank pages removed.pdf")});
    EXPECT_EQ(openPdfFile(out[0]).pageCount(), 1);

    ToolRun allBlank;
    EXPECT_EQ(dropBlankPages(allBlank, openPdf(PdfFixtureBuilder().addPages(3).build()), "R").error().text,
              QStringLiteral("Cannot delete every page of the document."));
    // With nothing to remove the tool reports an error and does not write an identical copy. The
    // 200 × 200 square, some 8 % of a 612 × 792 page, is far above the limit.
    ToolRun noBlank;
    FixturePage inked;
    inked.extraContent = "0 g 100 100 200 200 re f";
    EXPECT_EQ(dropBlankPages(noBlank, openPdf(PdfFixtureBuilder().addPage(inked).build()), "R").error().text,
              QStringLiteral("No blank pages were detected."));
}

TEST_F(ImageConversionsTest, CropMapsDisplayedMarginsOntoTheBox)
{
    struct Case {
        int rotate;
        QRectF expected; // page space
    };
    // Top 10 %, left 20 % as the reader sees the page, on a 600 × 800 box.
    const Case cases[] = {
        {0, {120, 0, 480, 720}},
        {90, {60, 160, 540, 640}}, // top trims the box's left side, left its bottom
        {180, {0, 80, 480, 720}},
        {270, {0, 0, 540, 640}},   // top trims the right side, left the top
    };
    // Unturned, 20 % of 600 cuts 120 from the left and 10 % of 800 cuts 80 from the top. Turned by
    // 90 degrees the reader sees 800 × 600, so the top takes 60 and the left 160, on other sides
    // of the box.
    for (const Case& c : cases) {
        TempEnvironment fresh;
        PdfDocument doc = openPdf(labelledPdf(1, {600, 800}, c.rotate));
        ToolRun run;
        ASSERT_TRUE(cropPages(run, doc, "Report", {0.1, 0, 0.2, 0}).ok());
        const QStringList out = publish(run);
        EXPECT_EQ(fileNames(out), QStringList{QStringLiteral("Report \u2013 cropped.pdf")});
        // Page space has y growing upwards, so top() of this QRectF is the lower edge of the box.
        // That is why trimming the top of an unturned page leaves it at 0.
        const QRectF box = openPdfFile(out[0]).page(0).cropBox();
        EXPECT_NEAR(box.left(), c.expected.left(), 0.01) << c.rotate;
        EXPECT_NEAR(box.top(), c.expected.top(), 0.01) << c.rotate;
        EXPECT_NEAR(box.width(), c.expected.width(), 0.01) << c.rotate;
        EXPECT_NEAR(box.height(), c.expected.height(), 0.01) << c.rotate;
    }
    // Margins are refused before they use up the whole side: 0.46 and 0.45 add up to just 0.91.
    ToolRun tooMuch;
    PdfDocument doc = openPdf(labelledPdf(1, {100, 100}));
    EXPECT_EQ(cropPages(tooMuch, doc, "R", {0.46, 0.45, 0, 0}).error().text,
              QStringLiteral("The crop margins are too large \u2014 no page area remains."));
    EXPECT_TRUE(tooMuch.stagedPaths().isEmpty());
}

} // namespace
} // namespace davu::test
