#include <gtest/gtest.h>

#include <QElapsedTimer>

#include <thread>

#include "platform/pdf/PdfDocument.h"
#include "platform/pdf/PdfPage.h"
#include "support/SlowPdf.h"

using namespace davu;

namespace {

PdfPage slowPage(PdfDocument& keep)
{
    PdfResult<PdfDocument> doc = PdfDocument::openData(test::slowRenderingPdf());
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
