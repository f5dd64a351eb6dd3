/*
 * Checks how signature pictures are cropped, bounded in size, separated from their paper, trimmed
 * and rotated. The process cases draw a synthetic image, pass it with Options and look at both
 * parts of the result: the image and an optional issue, which can be present together. The last
 * argument of process asks for the trimmed result when true and for the untrimmed preview when
 * false. Where output pixels are sampled at fixed coordinates, the source must therefore stay
 * below the size cap and be processed as a preview. Loading, pasting and the single steps are
 * called directly.
 */
#include "signatures/core/SignatureImageProcessor.h"

#include "support/PdfFixtureBuilder.h"

#include <QPainter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace davu;
using Issue = SignatureImageProcessor::Issue;
using Options = SignatureImageProcessor::Options;

namespace {

// Paper of one colour with a dark horizontal band of ink across the middle
// (about 5 % of the area).
QImage paperWithInk(int w, int h, QColor paper = Qt::white, QColor ink = QColor(20, 20, 20))
{
    QImage image(w, h, QImage::Format_RGBA8888_Premultiplied);
    image.fill(paper);
    QPainter p(&image);
    p.fillRect(QRectF(w * 0.1, h * 0.475, w * 0.5, h * 0.1), ink);
    return image;
}

// Goes through fromRgba because the QColor constructor that takes a QRgb drops the alpha and
// reports 255, which would make the transparency checks meaningless.
QColor at(const QImage& image, int x, int y)
{
    return QColor::fromRgba(image.pixel(x, y));
}

} // namespace

TEST(SignatureImageProcessor, CropSizeDecidesTooSmall)
{
    const QImage source = paperWithInk(1000, 1000);
    struct Case {
        QRectF crop;
        bool hasImage;
        std::optional<Issue> issue;
        QSize size;
    };
    // Crops are fractions of the source, so 0.25 × 0.64 of 1000 × 1000 gives 250 × 640. Width
    // alone does not decide: 250 × 640 passes, while 299 × 120 is reported as too small and is
    // still delivered. The 0.001 strip is one pixel wide and yields no image. The crop that starts
    // at −1 and spans 5 is clipped to the whole source.
    const Case cases[] = {
        {QRectF(0, 0, 0.25, 0.64), true, std::nullopt, QSize(250, 640)},
        {QRectF(0, 0, 0.299, 0.12), true, Issue::tooSmall, QSize(299, 120)},
        {QRectF(0.5, 0, 0.001, 1), false, Issue::tooSmall, QSize()},
        {QRectF(2, 2, 1, 1), false, Issue::tooSmall, QSize()}, // outside the image
        {QRectF(-1, -1, 5, 5), true, std::nullopt, QSize(1000, 1000)},
    };
    for (const auto& c : cases) {
        Options o;
        o.crop = c.crop;
        // With removal off no separation issue can arise, so an issue here comes from the crop
        // size alone.
        o.removeBackground = false;
        const auto r = SignatureImageProcessor::process(source, o, false);
        EXPECT_EQ(!r.image.isNull(), c.hasImage) << c.crop.width();
        EXPECT_EQ(r.issue, c.issue) << c.crop.width();
        if (c.hasImage) {
            EXPECT_EQ(r.image.size(), c.size) << c.crop.width();
        }
    }
}

TEST(SignatureImageProcessor, WorkIsCappedAt1200PixelsAndNeverEnlarged)
{
    struct Case {
        QSize in, out;
    };
    // The longer side decides the scale, whichever side it is: 3000 × 2000 and 500 × 3000 both
    // shrink by 1200 / 3000 = 0.4, and 800 × 600 keeps its size.
    for (const Case c : {Case{QSize(3000, 2000), QSize(1200, 800)}, Case{QSize(800, 600), QSize(800, 600)},
                         Case{QSize(500, 3000), QSize(200, 1200)}}) {
        const auto r = SignatureImageProcessor::process(paperWithInk(c.in.width(), c.in.height()), Options(), false);
        EXPECT_EQ(r.image.size(), c.out);
        EXPECT_FALSE(r.issue);
    }
}

TEST(SignatureImageProcessor, PaperBecomesTransparentAndInkKeepsOrTakesItsColour)
{
    const QImage source = paperWithInk(600, 400, Qt::white, QColor(255, 0, 0));
    struct Case {
        std::optional<QString> inkHex;
        bool remove;
        QColor expectedInk;
        int paperAlpha;
    };
    // A colour string that cannot be parsed acts like no choice at all: the paper is still removed
    // and the ink stays red.
    const Case cases[] = {
        {std::nullopt, true, QColor(255, 0, 0), 0},
        {QStringLiteral("#1D4ED8"), true, QColor(0x1D, 0x4E, 0xD8), 0},
        {QStringLiteral("not a colour"), true, QColor(255, 0, 0), 0},
        {QStringLiteral("#1D4ED8"), false, QColor(255, 0, 0), 255}, // removal off ignores the ink
    };
    for (const auto& c : cases) {
        Options o;
        o.inkHex = c.inkHex;
        o.removeBackground = c.remove;
        const auto r = SignatureImageProcessor::process(source, o, false);
        ASSERT_FALSE(r.image.isNull());
        EXPECT_FALSE(r.issue);
        // On a 600 × 400 source the band covers x 60 to 360 and y 190 to 230, so (150, 200) is ink
        // and (500, 50) is bare paper. Neither side reaches the cap of 1200, so source coordinates
        // are valid in the result.
        const QColor ink = at(r.image, 150, 200);
        EXPECT_EQ(ink.alpha(), 255);
        EXPECT_EQ(ink.rgb(), c.expectedInk.rgb()) << c.inkHex.value_or("keep").toStdString();
        EXPECT_EQ(at(r.image, 500, 50).alpha(), c.paperAlpha);
    }
}

TEST(SignatureImageProcessor, PapersThatCannotBeSeparated)
{
    struct Case {
        const char* name;
        QImage image;
    };
    QImage transparent(600, 400, QImage::Format_RGBA8888_Premultiplied);
    transparent.fill(Qt::transparent);
    {
        // Only 60 of the 600 columns are opaque, so 90 % of the picture is transparent before any
        // processing.
        QPainter p(&transparent);
        p.fillRect(0, 0, 60, 400, Qt::white);
    }
    // Each picture fails for its own reason: the paper is too dark, there is no ink because it has
    // the paper's colour, or there is hardly any paper to measure.
    const Case cases[] = {
        {"grey paper", paperWithInk(600, 400, QColor(120, 120, 120))},
        {"blank white page", paperWithInk(600, 400, Qt::white, Qt::white)},
        {"mostly transparent", transparent},
    };
    for (const auto& c : cases) {
        const auto r = SignatureImageProcessor::process(c.image, Options(), true);
        EXPECT_EQ(r.issue, Issue::backgroundNotSeparated) << c.name;
    }
    // Grey paper comes back unchanged; with removal off it is delivered as it is.
    const QImage grey = paperWithInk(600, 400, QColor(120, 120, 120));
    const auto r = SignatureImageProcessor::process(grey, Options(), false);
    // QImage's comparison also looks at the pixel format, so the result is converted to the
    // source's format first; otherwise equal pixels could still compare as different.
    EXPECT_EQ(r.image.convertToFormat(QImage::Format_RGBA8888_Premultiplied), grey);
    Options off;
    // The same mostly transparent picture raises no issue once removal is off, even when the
    // trimmed result is asked for.
    off.removeBackground = false;
    EXPECT_FALSE(SignatureImageProcessor::process(transparent, off, true).issue);

    // More than 65 % ink: the separation is not believed.
    QImage dark(600, 400, QImage::Format_RGBA8888_Premultiplied);
    dark.fill(QColor(10, 10, 10));
    {
        QPainter p(&dark);
        // The two white fills join into rows 0 to 119, which is 120 of 400 rows and leaves 280
        // dark.
        p.fillRect(0, 0, 600, 100, Qt::white);
        p.fillRect(0, 100, 600, 20, Qt::white);
    }
    // 90th percentile is white (30 % of pixels), but 70 % is ink.
    EXPECT_EQ(SignatureImageProcessor::process(dark, Options(), false).issue, Issue::backgroundNotSeparated);
}

TEST(SignatureImageProcessor, TrimKeepsTwoPixelsAroundTheInk)
{
    QImage source(400, 400, QImage::Format_RGBA8888_Premultiplied);
    source.fill(Qt::white);
    {
        QPainter p(&source);
        p.fillRect(QRect(100, 150, 120, 20), Qt::black);
    }
    // The preview keeps the full frame although the ink covers only a small part of it.
    const auto preview = SignatureImageProcessor::process(source, Options(), false);
    EXPECT_EQ(preview.image.size(), QSize(400, 400));
    const auto final = SignatureImageProcessor::process(source, Options(), true);
    EXPECT_FALSE(final.issue);
    // The ink is 120 × 20, and two pixels on each side make it 124 × 24.
    EXPECT_EQ(final.image.size(), QSize(124, 24));

    QImage clear(10, 10, QImage::Format_RGBA8888_Premultiplied);
    clear.fill(Qt::transparent);
    // Without ink there is no box to trim to, and the answer is a null image, not the untouched
    // input.
    EXPECT_TRUE(SignatureImageProcessor::trimToInk(clear).isNull());
    // The only ink pixel sits in the bottom-left corner. Its margin would span x −2 to 2 and y 7
    // to 11; clipped to the 10 × 10 image that leaves x 0 to 2 and y 7 to 9, hence 3 × 3.
    clear.setPixelColor(0, 9, QColor(0, 0, 0, 255));
    EXPECT_EQ(SignatureImageProcessor::trimToInk(clear).size(), QSize(3, 3)) << "margin clipped at the edges";
}

TEST(SignatureImageProcessor, StrengthDropsFaintInk)
{
    // A light grey stroke: darkness (255 − 180) / 255 ≈ 0.29 is clear of the
    // weakest threshold (0.06) and under the strongest (0.30).
    QImage source(400, 400, QImage::Format_RGBA8888_Premultiplied);
    source.fill(Qt::white);
    {
        QPainter p(&source);
        // The black stroke stays above the threshold at either strength, so the page still has ink
        // when the grey one is dropped. A page left without ink would count as not separated, like
        // the blank white page above.
        p.fillRect(QRect(50, 50, 300, 20), Qt::black);
        p.fillRect(QRect(50, 200, 300, 20), QColor(180, 180, 180));
    }
    Options weak, strong;
    weak.strength = 0;
    strong.strength = 1;
    // Row 210 lies inside the grey stroke, which covers rows 200 to 219.
    EXPECT_EQ(at(SignatureImageProcessor::process(source, weak, false).image, 100, 210).alpha(), 255);
    EXPECT_EQ(at(SignatureImageProcessor::process(source, strong, false).image, 100, 210).alpha(), 0);
}

TEST(SignatureImageProcessor, QuarterTurnsAreTakenModuloFour)
{
    QImage source(30, 20, QImage::Format_RGBA8888_Premultiplied);
    source.fill(Qt::white);
    source.setPixelColor(0, 0, Qt::red); // top-left
    struct Case {
        int turns;
        QSize size;
        QPoint red;
    };
    // Positive turns go clockwise: one turn makes 30 × 20 into 20 × 30 and moves the top-left
    // pixel to the top right, (19, 0). Five turns equal one, and −1 must equal 3, so a plain % 4,
    // which keeps the minus sign in C++, is not enough.
    const Case cases[] = {{0, {30, 20}, {0, 0}},  {1, {20, 30}, {19, 0}}, {5, {20, 30}, {19, 0}},
                          {2, {30, 20}, {29, 19}}, {3, {20, 30}, {0, 29}}, {-1, {20, 30}, {0, 29}}};
    for (const auto& c : cases) {
        const QImage turned = SignatureImageProcessor::rotate(source, c.turns);
        EXPECT_EQ(turned.size(), c.size) << c.turns;
        EXPECT_EQ(at(turned, c.red.x(), c.red.y()).rgb(), QColor(Qt::red).rgb()) << c.turns;
    }
}

TEST(SignatureImageProcessor, PercentileAndColourComponents)
{
    std::array<qint64, 256> h{};
    h[10] = 5;
    h[200] = 5;
    struct Case {
        qint64 count;
        double fraction;
        int bin;
    };
    // The answer is the first bin at which the running total reaches count × fraction. For 0.5
    // that is 5 of 10, reached at bin 10; for 0.9 it is 9, reached at bin 200. Fraction 0 is met
    // at once in bin 0. With a count of 20 the histogram's 10 entries never reach 18, and the last
    // bin, 255, is returned.
    for (const Case c : {Case{10, 0.0, 0}, Case{10, 0.5, 10}, Case{10, 0.9, 200}, Case{10, 1.0, 200},
                         Case{20, 0.9, 255}}) {
        EXPECT_EQ(SignatureImageProcessor::percentile(h, c.count, c.fraction), c.bin) << c.fraction;
    }
    // 0.5 × 255 is 127.5, and the half must survive. The tolerance covers QColor's 16-bit storage
    // of each component.
    const auto rgb = SignatureImageProcessor::rgb255(QColor::fromRgbF(0.5f, 0.25f, 1.0f));
    EXPECT_NEAR(rgb[0], 127.5, 0.01) << "not rounded";
    EXPECT_NEAR(rgb[1], 63.75, 0.01);
    EXPECT_NEAR(rgb[2], 255, 0.01);
}

TEST(SignatureImageProcessor, BitmapOfPastedDataIsBoundedAndKeepsTransparency)
{
    QImage big(4800, 1200, QImage::Format_ARGB32);
    big.fill(Qt::transparent);
    const QImage out = SignatureImageProcessor::bitmap(big);
    // The long side is halved from 4800 to 2400 and the short side follows, from 1200 to 600.
    EXPECT_EQ(out.size(), QSize(2400, 600));
    EXPECT_EQ(at(out, 10, 10).alpha(), 0);
    QImage small(40, 30, QImage::Format_RGB32);
    small.fill(Qt::blue);
    EXPECT_EQ(SignatureImageProcessor::bitmap(small).size(), QSize(40, 30));
    EXPECT_TRUE(SignatureImageProcessor::bitmap(QImage()).isNull());
}

TEST(SignatureImageProcessor, LoadsFilesAndTheFirstPageOfAPdf)
{
    QTemporaryDir dir;
    // A PDF whose first page is turned by 90 degrees loads upright, long side 2400.
    const QString pdf = dir.filePath(QStringLiteral("stamp.PDF"));
    // The 600 × 300 page turned by 90 degrees shows as 300 × 600, and a scale of 2400 / 600 = 4
    // gives 1200 × 2400. The upper-case suffix must not keep the file from loading, and the page
    // added after this one must not be the one returned.
    test::FixturePage page;
    page.size = QSizeF(600, 300);
    page.rotate = 90;
    ASSERT_TRUE(test::PdfFixtureBuilder().addPage(page).addPages(1).writeTo(pdf));
    const QImage first = SignatureImageProcessor::load(pdf);
    EXPECT_EQ(first.size(), QSize(1200, 2400));
    EXPECT_EQ(at(first, 600, 1200).rgb(), QColor(Qt::white).rgb());

    // A large PNG comes back at most 2400 on its long side.
    const QString png = dir.filePath(QStringLiteral("scan.png"));
    QImage scan(3000, 1500, QImage::Format_RGB32);
    scan.fill(Qt::white);
    ASSERT_TRUE(scan.save(png));
    EXPECT_EQ(SignatureImageProcessor::load(png).size(), QSize(2400, 1200));

    // Not an image at all.
    const QString text = dir.filePath(QStringLiteral("note.png"));
    // The suffix promises a PNG but the content is plain text, so loading has to fail on the
    // content. The file is closed before loading so that the buffered bytes are on disk.
    QFile f(text);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("hello");
    f.close();
    EXPECT_TRUE(SignatureImageProcessor::load(text).isNull());
    EXPECT_TRUE(SignatureImageProcessor::load(dir.filePath(QStringLiteral("missing.pdf"))).isNull());
}
