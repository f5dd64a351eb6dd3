/*
 * Checks the image and PDF renderers by running small drawing callbacks and reading the results
 * back. Image tests look at single pixels of the returned QImage. PDF tests pass the produced
 * bytes through open(), which parses them again, so page counts, boxes and colours are judged from
 * the finished document and not from the renderer's own state.
 */
#include "render/UIGraphicsImageRenderer.h"
#include "render/UIGraphicsPDFRenderer.h"

#include "platform/pdf/PdfDocument.h"
#include "platform/pdf/PdfPage.h"

#include <QPainter>
#include <gtest/gtest.h>

using namespace davu;

TEST(UIGraphicsImageRenderer, PixelSizesRoundHalvesAwayFromZero)
{
    struct Case {
        QSizeF size;
        qreal scale;
        QSize pixels;
    };
    // Pixels are points times scale, rounded, but at least 1 per side: 0.2 × 2 = 0.4 would round
    // to 0 and becomes 1. The 10.25 width gives 20.5 and must become 21, where rounding halves to
    // even would give 20.
    const Case cases[] = {
        {{0.2, 0.2}, 2, {1, 1}}, {{10.25, 4}, 2, {21, 8}}, {{0, 0}, 2, {1, 1}}, {{100, 50}, 1, {100, 50}},
    };
    for (const Case& c : cases) {
        const QImage image = UIGraphicsImageRenderer(c.size, c.scale).image({});
        EXPECT_EQ(image.size(), c.pixels);
        EXPECT_EQ(image.format(), QImage::Format_RGBA8888_Premultiplied);
        EXPECT_EQ(image.pixelColor(0, 0).alpha(), 0); // starts transparent
    }
}

TEST(UIGraphicsImageRenderer, DrawsTopLeftInPoints)
{
    const QImage image = UIGraphicsImageRenderer({20, 20}, 2).image([](QPainter& p) {
        p.fillRect(QRectF(0, 0, 10, 5), QColor(255, 0, 0));
    });
    ASSERT_EQ(image.size(), QSize(40, 40));
    EXPECT_DOUBLE_EQ(image.devicePixelRatio(), 2);
    // pixelColor() counts device pixels, not points: the 10 × 5 point box at scale 2 covers x 0 to
    // 19 and y 0 to 9, so (18, 8) is just inside and x = 25 is outside.
    EXPECT_EQ(image.pixelColor(1, 1), QColor(255, 0, 0));
    EXPECT_EQ(image.pixelColor(18, 8), QColor(255, 0, 0));
    EXPECT_EQ(image.pixelColor(1, 38).alpha(), 0); // not the bottom-left
    EXPECT_EQ(image.pixelColor(25, 2).alpha(), 0);
}

TEST(UIGraphicsImageRenderer, TintKeepsAlphaAndTakesTheColour)
{
    const QImage glyph = UIGraphicsImageRenderer({10, 10}, 1).image([](QPainter& p) {
        p.fillRect(QRectF(0, 0, 5, 10), QColor(0, 0, 0, 128));
    });
    const QImage tinted = tintedImage(glyph, QColor(0, 200, 0));
    const QColor inside = tinted.pixelColor(2, 5);
    // The tolerances absorb 8-bit rounding: premultiplied, green 200 at alpha 128 is stored as 100
    // and reads back as about 199.
    EXPECT_NEAR(inside.alpha(), 128, 1);
    EXPECT_NEAR(inside.green(), 200, 2);
    EXPECT_EQ(inside.red(), 0);
    EXPECT_EQ(tinted.pixelColor(8, 5).alpha(), 0);
}

namespace {
PdfDocument open(const QByteArray& bytes)
{
    auto result = PdfDocument::openData(bytes);
    // EXPECT, because ASSERT cannot be used in a function that returns a value. After a failure
    // the caller gets a default document and runs on.
    EXPECT_TRUE(result.ok());
    return result.ok() ? result.value() : PdfDocument();
}
} // namespace

TEST(UIGraphicsPDFRenderer, PageCountFollowsBeginPage)
{
    const UIGraphicsPDFRenderer renderer(QRectF(0, 0, 100, 50));
    const QByteArray none = renderer.pdfData([](UIGraphicsPDFRendererContext&) {});
    ASSERT_FALSE(none.isEmpty());
    EXPECT_EQ(open(none).pageCount(), 0);

    // Starts at -1 so that a callback that never runs fails the check below.
    int pagesOpenAtSecond = -1;
    const QByteArray two = renderer.pdfData([&](UIGraphicsPDFRendererContext& ctx) {
        ctx.beginPage();
        ctx.painter()->fillRect(QRectF(0, 0, 10, 10), Qt::black);
        ctx.beginPage();
        // Read inside the callback: the count already includes the page just begun.
        pagesOpenAtSecond = ctx.pageCount();
        ctx.painter()->fillRect(QRectF(0, 0, 10, 10), Qt::black);
    });
    EXPECT_EQ(pagesOpenAtSecond, 2);
    EXPECT_EQ(open(two).pageCount(), 2);
}

TEST(UIGraphicsPDFRenderer, ExactFractionalBoxAndTopLeftDrawing)
{
    const QRectF bounds(0, 0, 120.5, 60.25);
    const QByteArray data = UIGraphicsPDFRenderer(bounds).pdfData([](UIGraphicsPDFRendererContext& ctx) {
        ctx.beginPage();
        ctx.painter()->fillRect(QRectF(0, 0, 20, 10), QColor(255, 0, 0));
    });
    const PdfDocument doc = open(data);
    ASSERT_EQ(doc.pageCount(), 1);
    const PdfPage page = doc.page(0);
    EXPECT_NEAR(page.mediaBox().width(), 120.5, 1e-3);
    EXPECT_NEAR(page.mediaBox().height(), 60.25, 1e-3);
    EXPECT_NEAR(page.mediaBox().top(), 0, 1e-3);

    // The red box sits at the top-left corner of the shown page.
    auto rendered = page.render(QRectF(), 2);
    ASSERT_TRUE(rendered.ok());
    const QImage image = rendered.value().convertToFormat(QImage::Format_RGB888);
    // At scale 2 the 20 × 10 point box covers 40 × 20 pixels, so (36, 16) is still red and (2, 24)
    // is below it.
    EXPECT_EQ(image.pixelColor(2, 2), QColor(255, 0, 0));
    EXPECT_EQ(image.pixelColor(36, 16), QColor(255, 0, 0));
    EXPECT_EQ(image.pixelColor(2, 24), QColor(Qt::white));
    EXPECT_EQ(image.pixelColor(2, image.height() - 3), QColor(Qt::white));
    EXPECT_FALSE(data.contains("/Creator (Davu"));

    // Every page of a longer run gets the exact box.
    const QByteArray three = UIGraphicsPDFRenderer(QRectF(0, 0, 99.75, 33.5)).pdfData([](UIGraphicsPDFRendererContext& ctx) {
        for (int i = 0; i < 3; ++i) {
            ctx.beginPage();
            ctx.painter()->drawLine(QPointF(0, 0), QPointF(10, 10));
        }
    });
    const PdfDocument threePages = open(three);
    ASSERT_EQ(threePages.pageCount(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(threePages.page(i).mediaBox().width(), 99.75, 1e-3) << i;
        EXPECT_NEAR(threePages.page(i).mediaBox().height(), 33.5, 1e-3) << i;
    }
}
