/*
 * Checks which colour is chosen to stand behind edited text. The first test feeds
 * sampleBackgroundColor small drawn images with a page-to-pixel transform; the second goes the
 * whole way from PDF bytes through text extraction to a rendered page. White is the answer
 * wherever no usable single colour can be found.
 */
#include "pageedit/InlineEditBackground.h"
#include "pagetext/PageTextExtraction.h"
#include "platform/pdf/PdfDocument.h"
#include "platform/pdf/PdfPage.h"

#include "../support/PdfFixtureBuilder.h"

#include <QPainter>
#include <QRandomGenerator>

using namespace davu;
using namespace davu::test;

namespace {

// A 100 × 50 point page drawn at one pixel per point, with a line of "text"
// (a dark bar) at the line's place.
QImage backgroundPage(const QColor& page, const QColor& text, const QRectF& lineInPixels)
{
    QImage image(100, 50, QImage::Format_RGB32);
    image.fill(page);
    QPainter p(&image);
    // The bar stays 2 pixels inside the line rectangle, so a rim of page colour is left within it:
    // for the line used below the bar covers x 22 to 78 and y 22 to 28.
    p.fillRect(lineInPixels.adjusted(2, 2, -2, -2), text);
    return image;
}

QImage noisePage()
{
    QImage image(100, 50, QImage::Format_RGB32);
    // The fixed seed gives the same picture on each run. Pixels are 100 or 250 with equal chance,
    // so no single colour dominates.
    QRandomGenerator random(7);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const int v = random.bounded(2) ? 100 : 250;
            image.setPixel(x, y, qRgb(v, v, v));
        }
    return image;
}

// Maps y to 50 - y, so page y 20 to 30 becomes pixel rows 30 to 20, the same band.
const QTransform flipToPixels(1, 0, 0, -1, 0, 50); // page space (y up) → pixels

} // namespace

TEST(InlineEditBackground, samplesTheUniformColourAroundTheLines)
{
    const QRectF line(20, 20, 60, 10);           // page space
    const QRectF linePixels(20, 20, 60, 10);     // the same band in pixels (symmetric about the middle)
    // Besides the missing samples, two cases give up a uniform colour for white: 250 grey is taken
    // as white, and a page only 10 per channel from the text colour would leave the text
    // unreadable.
    const struct {
        const char* name;
        QImage image;
        QList<QRectF> lines;
        std::optional<QColor> textColor;
        QColor expected;
    } cases[] = {
        {"light grey page", backgroundPage(QColor(200, 200, 200), Qt::black, linePixels), {line}, std::nullopt,
         QColor(200, 200, 200)},
        {"tinted page", backgroundPage(QColor(240, 230, 200), Qt::black, linePixels), {line}, QColor(Qt::black),
         QColor(240, 230, 200)},
        {"nearly white page", backgroundPage(QColor(250, 250, 250), Qt::black, linePixels), {line}, std::nullopt,
         QColor(Qt::white)},
        {"photograph", noisePage(), {line}, std::nullopt, QColor(Qt::white)},
        {"text colour close to the page", backgroundPage(QColor(210, 10, 10), QColor(200, 0, 0), linePixels), {line},
         QColor(200, 0, 0), QColor(Qt::white)},
        {"no lines", backgroundPage(QColor(200, 200, 200), Qt::black, linePixels), {}, std::nullopt,
         QColor(Qt::white)},
        {"line off the page", backgroundPage(QColor(200, 200, 200), Qt::black, linePixels), {QRectF(500, 500, 10, 5)},
         std::nullopt, QColor(Qt::white)},
        {"too small to judge", QImage(2, 2, QImage::Format_RGB32), {line}, std::nullopt, QColor(Qt::white)},
    };
    for (const auto& c : cases) {
        const QColor got = sampleBackgroundColor(c.lines, c.image, flipToPixels, c.textColor);
        // Comparing rgb() looks at the channel values only, not at how a QColor stores them.
        EXPECT_EQ(got.rgb(), c.expected.rgb()) << c.name << ": " << got.name().toStdString();
    }
}

TEST(InlineEditBackground, readsTheColourOfARenderedPageBehindItsText)
{
    // A grey page with black text drawn over it, and the same text on a white page.
    const QByteArray grey = "q 0.8 g 0 0 300 120 re f Q BT /F1 14 Tf 0 g 30 60 Td (Quarterly report) Tj ET";
    const QByteArray white = "BT /F1 14 Tf 0 g 30 60 Td (Quarterly report) Tj ET";
    const struct {
        QByteArray content;
        // A grey level of 0.8 is 0.8 * 255 = 204.
        int expectedGrey; // 255: white
    } cases[] = {{grey, 204}, {white, 255}};
    for (const auto& c : cases) {
        FixturePage page;
        page.size = QSizeF(300, 120);
        page.extraContent = c.content;
        const PdfDocument document = PdfDocument::openData(PdfFixtureBuilder().addPage(page).build()).value();
        const QList<PageTextBlock> blocks = extractTextBlocks(document.page(0), 0);
        ASSERT_EQ(blocks.size(), 1);
        // Uses the rectangles and text colour that extraction found, so the two steps must agree
        // on page coordinates.
        const QColor got = sampleBackgroundColor(blocks[0].lineRects, document.page(0), blocks[0].color);
        EXPECT_NEAR(got.red(), c.expectedGrey, 2) << got.name().toStdString();
        // Equal red and blue show that the black text left no colour tint in the sample.
        EXPECT_EQ(got.red(), got.blue());
    }
    // A page of no size gives white without rendering.
    EXPECT_EQ(sampleBackgroundColor({QRectF(0, 0, 1, 1)}, PdfPage(), std::nullopt), QColor(Qt::white));
}
