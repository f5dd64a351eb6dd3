#include <gtest/gtest.h>

#include <QFile>

#include <optional>
#include <pthread.h>
#include <thread>
#include <vector>

#include "platform/pdf/PdfDocument.h"
#include "platform/pdf/PdfPage.h"
#include "support/HeapInUse.h"
#include "support/ProcessorTime.h"
#include "support/RawObjectsPdf.h"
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

// A page showing "AAA" in a font written in place in the page's resources,
// whose encoding (an object of its own) draws "A" as `glyph`; and a page
// whose forms, nested `depth` deep, draw one another four times and show
// the text in the same font at the bottom. Files made with different
// glyphs differ only in that object: their fonts read alike, but are not
// the same font.
QByteArray sharedLookingFontPdf(char glyph, int depth = 10)
{
    const QByteArray font = "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding 5 0 R >>";
    QList<QByteArray> objects{
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R 6 0 R] /Count 2 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 100] /Contents 4 0 R /Resources << /Font << /F1 " + font
            + " >> >> >>",
        test::rawStream("BT /F1 24 Tf 10 40 Td (AAA) Tj ET"),
        "<< /Type /Encoding /Differences [65 /" + QByteArray(1, glyph) + "] >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 100] /Contents 7 0 R /Resources << /XObject << /X "
            + QByteArray::number(8 + depth) + " 0 R >> >> >>",
        test::rawStream("/X Do"),
        test::rawStream("BT /F1 8 Tf 10 10 Td (AAA) Tj ET",
                        "/Type /XObject /Subtype /Form /BBox [0 0 100 100] /Resources << /Font << /F1 " + font
                            + " >> >>"),
    };
    for (int k = 1; k <= depth; ++k)
        objects << test::rawStream("/X Do /X Do /X Do /X Do", "/Type /XObject /Subtype /Form /BBox [0 0 100 100] "
                                                              "/Resources << /XObject << /X "
                                                                  + QByteArray::number(7 + k) + " 0 R >> >>");
    return test::rawObjectsPdf(objects);
}

} // namespace

// MuPDF keeps the fonts it loads for every open document in one store, and
// finds a font written in place by comparing its dictionary with the
// others': two files' fonts that read alike (their references are the same
// numbers in two files) are still two fonts.
TEST(PdfRenderStop, FontsOfTwoDocumentsThatReadAlikeStayApart)
{
    PdfDocument first = PdfDocument::openData(sharedLookingFontPdf('B')).valueOr(PdfDocument());
    PdfDocument second = PdfDocument::openData(sharedLookingFontPdf('C')).valueOr(PdfDocument());
    ASSERT_EQ(first.pageCount(), 2);
    ASSERT_EQ(second.pageCount(), 2);
    EXPECT_EQ(first.page(0).plainText(), QStringLiteral("BBB"));
    EXPECT_EQ(second.page(0).plainText(), QStringLiteral("CCC"));
}

// Renders stopped by their time limit, which then have their allocations
// refused, while other threads render and read other documents whose
// fonts MuPDF looks up in the same store: every stopped render says so,
// and every other one draws its page whole.
TEST(PdfRenderStop, RendersStoppedWhileOthersRenderLeaveThemWhole)
{
    constexpr int threads = 4;
    constexpr int rounds = 12;
    std::vector<PdfDocument> docs;
    std::vector<QImage> expected;
    for (int t = 0; t < threads; ++t) {
        docs.push_back(PdfDocument::openData(sharedLookingFontPdf(char('B' + t))).valueOr(PdfDocument()));
        ASSERT_EQ(docs.back().pageCount(), 2);
        PdfResult<QImage> image = docs.back().page(0).render(QRectF(), 1, PdfRenderOptions());
        ASSERT_TRUE(image.ok());
        expected.push_back(image.value());
    }
    std::vector<int> stopped(threads, 0), whole(threads, 0), read(threads, 0);
    std::vector<std::thread> running;
    for (int t = 0; t < threads; ++t) {
        running.emplace_back([&, t] {
            const PdfPage text = docs[size_t(t)].page(0);
            const PdfPage slow = docs[size_t(t)].page(1);
            const QString shown = QString(3, QChar(u'B' + t));
            for (int round = 0; round < rounds; ++round) {
                PdfRenderOptions limited;
                limited.timeLimitMs = 1 + (round + t) % 4;
                stopped[size_t(t)] += slow.render(QRectF(), 1, limited).error().code == PdfErrorCode::TimedOut;
                PdfResult<QImage> image = text.render(QRectF(), 1, PdfRenderOptions());
                whole[size_t(t)] += image.ok() && image.value() == expected[size_t(t)];
                read[size_t(t)] += text.plainText() == shown;
            }
        });
    }
    for (std::thread& thread : running)
        thread.join();
    for (int t = 0; t < threads; ++t) {
        SCOPED_TRACE(t);
        EXPECT_EQ(stopped[size_t(t)], rounds);
        EXPECT_EQ(whole[size_t(t)], rounds);
        EXPECT_EQ(read[size_t(t)], rounds);
    }
}

// Forms nested inside forms draw billions of times: only the time limit or
// an abort ends the render, and the render says which.
TEST(PdfRenderStop, TimeLimitAndAbortEndASlowRender)
{
    PdfDocument doc;
    const PdfPage page = slowPage(doc);
    ASSERT_FALSE(page.isNull());

    PdfRenderOptions limited;
    limited.timeLimitMs = 200;
    PdfResult<QImage> timedOut = page.render(QRectF(), 1, limited);
    ASSERT_FALSE(timedOut.ok());
    EXPECT_EQ(timedOut.error().code, PdfErrorCode::TimedOut);

    PdfRenderCookie cookie;
    PdfRenderOptions abortable;
    abortable.cookie = &cookie;
    std::thread stopper([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        cookie.abort();
    });
    PdfResult<QImage> aborted = page.render(QRectF(), 1, abortable);
    stopper.join();
    ASSERT_FALSE(aborted.ok());
    EXPECT_EQ(aborted.error().code, PdfErrorCode::Aborted);

    // A cookie aborted before the render starts stops it at once.
    EXPECT_EQ(page.render(QRectF(), 1, abortable).error().code, PdfErrorCode::Aborted);

    // A page that draws fast is unaffected by the limit.
    PdfResult<PdfDocument> plain = PdfDocument::openData(test::slowRenderingPdf(1));
    ASSERT_TRUE(plain.ok());
    PdfResult<QImage> fast = plain.value().page(0).render(QRectF(), 1, limited);
    ASSERT_TRUE(fast.ok());
    EXPECT_EQ(fast.value().pixelColor(50, 50), QColor(255, 0, 0));
}

// MuPDF draws a page that is a transparency group into a picture of its own,
// converted into the render's colours when the group ends: a group in grey,
// or one in RGB drawn for the screen (blue, green, red). A render stopped
// inside such a group, by its time limit or its cookie, ended the group with
// its allocations refused, after MuPDF had taken the group off its stack,
// and every such render lost a picture the size of the page. Stopped renders
// now give back all they take, for LeakSanitizer as for the heap's count.
// The stop comes once the group's drawing is well under way: one that came
// in the render's first few dozen milliseconds often ended it before the
// group's end was reached, and lost nothing either way. So the cookie is
// aborted once the rendering thread has spent 200 ms of processor time, as
// far into the drawing on a loaded machine as on an idle one; the time
// limit's 200 ms pass on the clock, and on a loaded machine may come
// earlier in the drawing.
TEST(PdfRenderStop, RendersStoppedInsideAPageGroupGiveBackTheirMemory)
{
    const struct {
        const char* name;
        const char* colours;
        bool rgb32;
    } cases[] = {
        {"grey group", "/DeviceGray", false},
        {"RGB group drawn for the screen", "/DeviceRGB", true},
    };
    constexpr double scale = 6; // a 600 x 600 picture
    constexpr int stopAfterMs = 200;
    constexpr std::size_t picture = 600 * 600 * 4;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PdfDocument doc;
        const PdfPage page =
            slowPage(doc, test::slowRenderingPdf(14, "0 0 1 rg 0 0 100 100 re f",
                                                 QByteArray("/Group << /S /Transparency /CS ") + c.colours + " >>"));
        ASSERT_FALSE(page.isNull());
        for (const bool byCookie : {false, true}) {
            SCOPED_TRACE(byCookie ? "cookie" : "time limit");
            const auto stoppedRender = [&] {
                PdfRenderCookie cookie;
                PdfRenderOptions options;
                options.rgb32 = c.rgb32;
                std::thread stopper;
                if (byCookie) {
                    options.cookie = &cookie;
                    clockid_t rendering;
                    pthread_getcpuclockid(pthread_self(), &rendering);
                    const qint64 from = test::processorMs(rendering);
                    stopper = std::thread([&cookie, rendering, from] {
                        while (test::processorMs(rendering) < from + stopAfterMs)
                            std::this_thread::yield();
                        cookie.abort();
                    });
                } else {
                    options.timeLimitMs = stopAfterMs;
                }
                const PdfResult<QImage> render = page.render(QRectF(), scale, options);
                if (stopper.joinable())
                    stopper.join();
                return render.ok() ? std::nullopt : std::optional(render.error().code);
            };
            const PdfErrorCode expected = byCookie ? PdfErrorCode::Aborted : PdfErrorCode::TimedOut;
            // The first fills MuPDF's caches.
            EXPECT_EQ(stoppedRender(), expected);
            const std::size_t before = test::heapBytesInUse();
            for (int round = 0; round < 4; ++round)
                EXPECT_EQ(stoppedRender(), expected);
            const std::size_t after = test::heapBytesInUse();
            EXPECT_LT(after, before + picture / 2);
        }
    }
}

// Pages whose work never reaches the drawing device: forms nested in forms
// that only build and drop paths (where MuPDF looks at no cookie), and
// pdf.js's JBIG2 bomb, whose content streams decode to pictures of a
// gigabyte each inside one call of the decoder. Both end soon after the
// time limit, with TimedOut, and the page's text is given up and says so
// rather than read for minutes. "Soon" is counted in the processor time the
// process spent (many seconds where the decoder goes on to its end), which
// other work on the machine does not stretch as it stretches the clock's.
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
        qint64 spent = test::processorMs();
        PdfResult<QImage> render = page.render(QRectF(), 1, limited);
        ASSERT_FALSE(render.ok());
        EXPECT_EQ(render.error().code, PdfErrorCode::TimedOut);
        EXPECT_LT(test::processorMs() - spent, 5000);

        spent = test::processorMs();
        EXPECT_TRUE(page.string().isEmpty());
        EXPECT_TRUE(page.textStopped());
        EXPECT_TRUE(page.plainText().isEmpty());
        EXPECT_LT(test::processorMs() - spent, 3 * PdfPage::textTimeLimitMs + 5000);
    }
    // A page read whole was not given up.
    PdfDocument plain;
    EXPECT_FALSE(slowPage(plain, test::slowRenderingPdf(1)).textStopped());
}
