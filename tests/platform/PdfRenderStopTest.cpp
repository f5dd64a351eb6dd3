#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>

#include <thread>

#include "platform/pdf/PdfDocument.h"
#include "platform/pdf/PdfPage.h"
#include "support/SlowPdf.h"

using namespace davu;

namespace {

PdfPage slowPage(PdfDocument& keep, const QByteArray& bytes = test::slowRenderingPdf())
{
    PdfResult<PdfDocument> doc = PdfDocument::openData(bytes);
    EXPECT_TRUE(doc.ok());
    keep = doc.valueOr(PdfDocument());
    return keep.page(0);
}

} // namespace

// Forms nested inside forms draw billions of times: only the time limit or
// an abort ends the render, and the render says which.
TEST(PdfRenderStop, TimeLimitAndAbortEndASlowRender)
{
    PdfDocument doc;
    const PdfPage page = slowPage(doc);
    ASSERT_FALSE(page.isNull());

    PdfRenderOptions limited;
    limited.timeLimitMs = 200;
    QElapsedTimer timer;
    timer.start();
    PdfResult<QImage> timedOut = page.render(QRectF(), 1, limited);
    ASSERT_FALSE(timedOut.ok());
    EXPECT_EQ(timedOut.error().code, PdfErrorCode::TimedOut);
    EXPECT_LT(timer.elapsed(), 5000);

    PdfRenderCookie cookie;
    PdfRenderOptions abortable;
    abortable.cookie = &cookie;
    std::thread stopper([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        cookie.abort();
    });
    timer.restart();
    PdfResult<QImage> aborted = page.render(QRectF(), 1, abortable);
    stopper.join();
    ASSERT_FALSE(aborted.ok());
    EXPECT_EQ(aborted.error().code, PdfErrorCode::Aborted);
    EXPECT_LT(timer.elapsed(), 5000);

    // A cookie aborted before the render starts stops it at once.
    timer.restart();
    EXPECT_EQ(page.render(QRectF(), 1, abortable).error().code, PdfErrorCode::Aborted);
    EXPECT_LT(timer.elapsed(), 1000);

    // A page that draws fast is unaffected by the limit.
    PdfResult<PdfDocument> plain = PdfDocument::openData(test::slowRenderingPdf(1));
    ASSERT_TRUE(plain.ok());
    PdfResult<QImage> fast = plain.value().page(0).render(QRectF(), 1, limited);
    ASSERT_TRUE(fast.ok());
    EXPECT_EQ(fast.value().pixelColor(50, 50), QColor(255, 0, 0));
}

// Pages whose work never reaches the drawing device: forms nested in forms
// that only build and drop paths (where MuPDF looks at no cookie), and
// pdf.js's JBIG2 bomb, whose content streams decode to pictures of a
// gigabyte each inside one call of the decoder. Both end within the time
// limit (the bounds leave room for a loaded machine), with TimedOut, and
// the page's text is given up and says so rather than read for minutes.
TEST(PdfRenderStop, PagesThatDrawNothingStillEnd)
{
    QFile bomb(QStringLiteral(DAVU_SOURCE_DIR "/tests/platform/damaged/pdfjs-bomb-giant.pdf"));
    ASSERT_TRUE(bomb.open(QIODevice::ReadOnly));
    const struct {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"forms that draw nothing", test::slowRenderingPdf(14, "0 0 m 100 100 l n")},
        {"a JBIG2 bomb", bomb.readAll()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PdfDocument doc;
        const PdfPage page = slowPage(doc, c.bytes);
        ASSERT_FALSE(page.isNull());
        PdfRenderOptions limited;
        limited.timeLimitMs = 300;
        QElapsedTimer timer;
        timer.start();
        PdfResult<QImage> render = page.render(QRectF(), 1, limited);
        ASSERT_FALSE(render.ok());
        EXPECT_EQ(render.error().code, PdfErrorCode::TimedOut);
        EXPECT_LT(timer.elapsed(), 20000);

        timer.restart();
        EXPECT_TRUE(page.string().isEmpty());
        EXPECT_TRUE(page.textStopped());
        EXPECT_TRUE(page.plainText().isEmpty());
        EXPECT_LT(timer.elapsed(), 3 * PdfPage::textTimeLimitMs + 20000);
    }
    // A page read whole was not given up.
    PdfDocument plain;
    EXPECT_FALSE(slowPage(plain, test::slowRenderingPdf(1)).textStopped());
}
