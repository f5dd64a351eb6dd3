/*
 * Checks the service that reads the text of scanned pages, from the request to the finished text
 * blocks. The first tests replace the recognizer with one that waits on a gate, so that requests,
 * cache and invalidation can be observed in a fixed order. Others call the static steps directly:
 * render scale, choice of languages, detection of scans, font fitting, colour sampling and removal
 * of lines already known. One test runs the real recognizer on a painted scan, and the last one
 * checks how lines are grouped into blocks. Page rectangles have y pointing up, bitmaps have y
 * pointing down.
 */
#include "pagetext/PageOCRService.h"
#include "platform/ocr/TextRecognizer.h"
#include "platform/pdf/PdfDocument.h"

#include "PageTextFixtures.h"
#include "support/PdfFixtureBuilder.h"
#include "support/EventWait.h"

#include <QCoreApplication>
#include <QFontMetricsF>
#include <QPainter>
#include <QThread>
#include <atomic>
#include <gtest/gtest.h>

using namespace davu;
using davu::test::rawObjectsPdf;
using davu::test::rawStream;

namespace {

using PageResult = PageOCRService::PageResult;

// Carries no page image, which is enough for the cache tests but not for sampling colours.
PageResult resultWithLine(const QString& text)
{
    PageResult r;
    r.lines.push_back({QRectF(10, 10, 50, 12), text, 0.9f});
    return r;
}

// A recognizer that holds until released, counting its runs.
struct GatedRecognizer {
    // Both values are shared with the copies of the function that the service holds, so the test
    // can open the gate and read the count from outside. They are atomic because the recognizer
    // must run on another thread: on the caller's it would wait forever for a gate that is opened
    // only after the request returns.
    std::shared_ptr<std::atomic<bool>> open = std::make_shared<std::atomic<bool>>(false);
    std::shared_ptr<std::atomic<int>> runs = std::make_shared<std::atomic<int>>(0);
    std::function<std::optional<PageResult>(const PdfPage&)> function()
    {
        return [open = open, runs = runs](const PdfPage&) -> std::optional<PageResult> {
            while (!*open)
                QThread::msleep(2);
            // Counted after the gate, so a run still waiting is not included.
            ++*runs;
            return resultWithLine(QStringLiteral("text"));
        };
    }
};

// A result over a white page of w x h points at one pixel per point.
PageResult blankResult(int w, int h, QColor paper = Qt::white)
{
    PageResult r;
    r.pageImage = QImage(w, h, QImage::Format_RGB888);
    r.pageImage.fill(paper);
    r.cropBox = QRectF(0, 0, w, h);
    r.imageScale = 1;
    // Flips y: a page point (x, y) lands on pixel (x, h - y). With h = 400, a page rectangle from
    // y 300 to 320 covers rows 80 to 100.
    r.pageToImage = QTransform(1, 0, 0, -1, 0, h);
    return r;
}

void paintPageRect(PageResult& r, const QRectF& pageRect, QColor color)
{
    // The painter ends with this function, before anything samples the image.
    QPainter p(&r.pageImage);
    p.fillRect(r.pageToImage.mapRect(pageRect), color);
}

} // namespace

TEST(PageOCRService, deliversOnceCachesAndIgnoresRepeatedRequests)
{
    PageOCRService service;
    GatedRecognizer gate;
    service.setRecognizer(gate.function());
    int first = 0, second = 0;
    std::optional<PageResult> delivered;
    service.requestPage(PdfPage(), 3, 1, [&](std::optional<PageResult> r) { ++first; delivered = r; });
    // The same page and generation while the first request is still held by the gate. This
    // callback is dropped, not queued, so a caller cannot count on being answered.
    service.requestPage(PdfPage(), 3, 1, [&](std::optional<PageResult>) { ++second; });
    EXPECT_TRUE(service.isInFlight(3));
    *gate.open = true;
    test::waitFor([&] { return first == 1; });
    EXPECT_EQ(second, 0);
    ASSERT_TRUE(delivered.has_value());
    EXPECT_FALSE(service.isInFlight(3));

    // Cached for its generation: answered at once, without recognizing.
    int cachedCalls = 0;
    // Adds 1 for a result and 100 for nothing, so a total of 1 means exactly one call that carried
    // a result. There is no wait before the check, so the answer has to come within the call
    // itself.
    service.requestPage(PdfPage(), 3, 1, [&](std::optional<PageResult> r) { cachedCalls += r ? 1 : 100; });
    EXPECT_EQ(cachedCalls, 1);
    EXPECT_EQ(*gate.runs, 1);

    // Another generation recognizes again and replaces the entry.
    int again = 0;
    // The gate is still open, so this run finishes without further help.
    service.requestPage(PdfPage(), 3, 2, [&](std::optional<PageResult>) { ++again; });
    test::waitFor([&] { return again == 1; });
    EXPECT_EQ(*gate.runs, 2);
    EXPECT_FALSE(service.cachedResult(3, 1).has_value());
    EXPECT_TRUE(service.cachedResult(3, 2).has_value());
}

TEST(PageOCRService, resultsStartedBeforeInvalidationAreDeliveredAsNothing)
{
    PageOCRService service;
    GatedRecognizer gate;
    service.setRecognizer(gate.function());
    service.store(1, 0, resultWithLine("old"));
    bool called = false;
    // Starts out filled, so that an empty value afterwards can only come from the callback.
    std::optional<PageResult> delivered = resultWithLine("sentinel");
    service.requestPage(PdfPage(), 2, 0, [&](std::optional<PageResult> r) { called = true; delivered = r; });
    // Called while the gate still holds the recognizer, which fixes the order: the run begins
    // before the invalidation and ends after it. Its result must neither reach the caller nor
    // enter the cache.
    service.invalidateAll();
    EXPECT_FALSE(service.cachedResult(1, 0).has_value());
    *gate.open = true;
    test::waitFor([&] { return called; });
    EXPECT_FALSE(delivered.has_value());
    EXPECT_FALSE(service.cachedResult(2, 0).has_value());
    EXPECT_TRUE(service.cacheOrder().empty());
}

TEST(PageOCRService, keepsTheFourPagesStoredLast)
{
    PageOCRService service;
    for (int page : {0, 1, 2, 3})
        service.store(page, 0, resultWithLine("x"));
    service.store(0, 0, resultWithLine("x")); // moves to the end
    service.store(4, 0, resultWithLine("x")); // evicts 1, the least recent
    // Oldest first. The order goes from 0 1 2 3 to 1 2 3 0 when page 0 is stored again, and
    // storing page 4 then pushes out page 1.
    EXPECT_EQ(service.cacheOrder(), (std::vector<int>{2, 3, 0, 4}));
    EXPECT_FALSE(service.cachedResult(1, 0).has_value());
    EXPECT_TRUE(service.cachedResult(0, 0).has_value());
}

TEST(PageOCRService, rendersAt300PerInchCappedAt4096Pixels)
{
    // The longer side would be 800 x 300 / 72 = 3333 pixels, below the cap.
    const double s1 = PageOCRService::renderScale(QRectF(0, 0, 500, 800));
    EXPECT_DOUBLE_EQ(s1, 300.0 / 72);
    EXPECT_EQ(int(500 * s1), 2083);
    EXPECT_EQ(int(800 * s1), 3333);
    // At 300 per inch this page would be 5000 pixels wide, so the scale drops to 4096 / 1200. The
    // product must not round to just under 4096, or the cut to int would lose a pixel.
    const double s2 = PageOCRService::renderScale(QRectF(0, 0, 1200, 1200));
    EXPECT_EQ(int(1200 * s2), 4096);
}

TEST(PageOCRService, choosesVietnameseThenOneEnglish)
{
    struct Case {
        QStringList supported;
        QStringList expected;
    };
    // English is the first variant in the supported order, so en-GB wins over en-US in the first
    // case. With neither language on offer the answer is still en-US. The last case shows that a
    // tag matches whatever its letter case, is returned as spelled, and gets no English added when
    // none is supported.
    const std::vector<Case> cases = {
        {{"fr-FR", "en-GB", "vi-VN", "en-US"}, {"vi-VN", "en-GB"}},
        {{"de-DE"}, {"en-US"}},
        {{}, {"en-US"}},
        {{"VI", "zh-Hans"}, {"VI"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PageOCRService::recognitionLanguages(c.supported), c.expected) << c.supported.join(',').toStdString();
    // The set-up installs both data files.
    EXPECT_TRUE(PageOCRService::supportsVietnamese());
}

TEST(PageOCRService, pageSizedImagesAreAQuarterOfThePageAt100PerInch)
{
    auto pdfWithImage = [](int side) {
        const QByteArray dims = "/Width " + QByteArray::number(side) + " /Height " + QByteArray::number(side);
        // The content draws nothing and the image has a single byte of data, so the answer has to
        // come from the resources and the stated /Width and /Height. The form has larger numbers
        // but is no image and must not count.
        return rawObjectsPdf({
            "<< /Type /Catalog /Pages 2 0 R >>",
            "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
            "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Contents 4 0 R "
            "/Resources << /XObject << /Fm 6 0 R /Im 5 0 R >> >> >>",
            rawStream("q Q"),
            rawStream("x", "/Type /XObject /Subtype /Image /ColorSpace /DeviceGray /BitsPerComponent 8 " + dims),
            rawStream("", "/Type /XObject /Subtype /Form /BBox [0 0 1 1] /Width 5000 /Height 5000"),
        });
    };
    // At 100 per inch the page is about 826 x 1169 pixels, a quarter of which is some 241,604. 492
    // squared is 242,064 and passes; 491 squared is 241,081 and does not.
    for (auto [side, expected] : {std::pair{492, true}, std::pair{491, false}}) {
        auto doc = PdfDocument::openData(pdfWithImage(side));
        ASSERT_TRUE(doc.ok());
        EXPECT_EQ(PageOCRService::hasPageSizedImage(doc.value().page(0)), expected) << side;
    }
}

TEST(PageOCRService, recognizesTheWordsOfAScannedPageWithTheirBoxes)
{
    // A scan: the words exist only as pixels of a page-filling image.
    QImage scan(1700, 2200, QImage::Format_RGB888); // 200 per inch on a 612 x 792 page
    scan.fill(Qt::white);
    {
        // The inner scope ends the painter before the image is handed on.
        QPainter p(&scan);
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPixelSize(60);
        p.setFont(font);
        p.setPen(Qt::black);
        p.drawText(QPointF(200, 400), QStringLiteral("Quarterly budget review"));
        p.drawText(QPointF(200, 1200), QStringLiteral("Second line of text"));
    }
    davu::test::FixturePage page;
    page.image = scan;
    auto doc = PdfDocument::openData(davu::test::PdfFixtureBuilder().addPage(page).build());
    ASSERT_TRUE(doc.ok());
    const PdfPage pdfPage = doc.value().page(0);
    EXPECT_TRUE(PageOCRService::pageNeedsOCR(pdfPage));
    EXPECT_TRUE(PageOCRService::hasPageSizedImage(pdfPage));

    auto result = PageOCRService::recognize(pdfPage);
    ASSERT_TRUE(result.has_value());
    // The page's height comes to 3300 pixels at this scale, so the cap does not apply.
    EXPECT_EQ(result->pageImage.width(), int(612 * 300.0 / 72));
    ASSERT_GE(result->lines.size(), 2u);
    const auto& first = result->lines[0];
    EXPECT_EQ(first.text, QStringLiteral("Quarterly budget review"));
    EXPECT_GE(first.confidence, 0.3f);
    // The first line's baseline sits 400 / 2200 of the page from the top.
    const double baseline = 792 - 400.0 * 792 / 2200;
    // One scan pixel is 0.36 points, so the text starts at x = 72 and its baseline is at y = 648.
    // With y pointing up, top() is the lower edge of the box and bottom() the upper one:
    // descenders may reach below the baseline, and the capitals must rise more than 10 points
    // above it.
    EXPECT_NEAR(first.rectPage.left(), 200.0 * 612 / 1700, 6);
    EXPECT_LT(first.rectPage.top(), baseline + 1);
    EXPECT_GT(first.rectPage.bottom(), baseline + 10);
    EXPECT_EQ(result->lines[1].text, QStringLiteral("Second line of text"));

    const auto blocks = PageOCRService::textBlocks(*result, 0, {});
    // The baselines are 288 points apart, so the two lines do not join into one block.
    ASSERT_EQ(blocks.size(), 2);
    EXPECT_TRUE(blocks[0].isScanned);
    EXPECT_EQ(blocks[0].color, QColor(0, 0, 0));
    EXPECT_EQ(blocks[0].backgroundColor, QColor(255, 255, 255));
}

TEST(PageOCRService, fitsTheFontToTheInkHeightThenOnceToTheWidth)
{
    struct Case {
        QString text;
        double height;
        double expected;
    };
    // A zero-width box skips the width correction.
    const std::vector<Case> cases = {
        {"Bay", 20, 20 / 0.94}, {"ace", 20, 20 / 0.53}, {"Ba", 20, 20 / 0.73}, {"ay", 20, 20 / 0.74},
        {"Bay", 3, 4}, {"ace", 150, 200}, {"Đêm", 20, 20 / 0.73},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(PageOCRService::fitFont(c.text, QRectF(0, 0, 0, c.height)).pointSizeF(), c.expected, 1e-6)
            << c.text.toStdString();

    const QString text = QStringLiteral("ace");
    const double size = 20 / 0.53;
    QFont measured = PageOCRService::fitFont(text, QRectF(0, 0, 0, 20));
    QImage device(1, 1, QImage::Format_ARGB32);
    // 2835 dots per metre is 72 per inch, so the measured width is in points like the box.
    device.setDotsPerMeterX(2835);
    device.setDotsPerMeterY(2835);
    const double width = QFontMetricsF(measured, &device).horizontalAdvance(text);
    // A box 5 % wider than the text leaves the size alone. Twice or half the width would call for
    // a factor of 2 or 0.5, but the correction stops at 1.3 and 0.7.
    EXPECT_NEAR(PageOCRService::fitFont(text, QRectF(0, 0, width * 1.05, 20)).pointSizeF(), size, 1e-6);
    EXPECT_NEAR(PageOCRService::fitFont(text, QRectF(0, 0, width * 2, 20)).pointSizeF(), size * 1.3, 1e-6);
    EXPECT_NEAR(PageOCRService::fitFont(text, QRectF(0, 0, width * 0.5, 20)).pointSizeF(), size * 0.7, 1e-6);
}

TEST(PageOCRService, samplesInkAndPaperColours)
{
    PageResult r = blankResult(400, 400);
    paintPageRect(r, QRectF(20, 300, 100, 20), QColor(50, 50, 55));   // dark grey ink
    paintPageRect(r, QRectF(20, 200, 100, 20), QColor(20, 30, 160));  // dark blue ink
    // Near-black grey is taken as black, while a clearly tinted ink keeps its own colour.
    EXPECT_EQ(PageOCRService::inkColor(r, QRectF(20, 300, 100, 20)), QColor(0, 0, 0));
    EXPECT_EQ(PageOCRService::inkColor(r, QRectF(20, 200, 100, 20)), QColor(20, 30, 160));
    // Outside the bitmap: black.
    EXPECT_EQ(PageOCRService::inkColor(r, QRectF(1000, 1000, 10, 10)), QColor(0, 0, 0));

    PageResult offWhite = blankResult(400, 400, QColor(250, 249, 251));
    // Paper this close to white becomes pure white; cream and dark paper below are returned as
    // sampled.
    EXPECT_EQ(PageOCRService::sampleBackgroundColor({QRectF(100, 100, 100, 20)}, offWhite), QColor(255, 255, 255));
    PageResult cream = blankResult(400, 400, QColor(240, 230, 200));
    EXPECT_EQ(PageOCRService::sampleBackgroundColor({QRectF(100, 100, 100, 20)}, cream), QColor(240, 230, 200));
    PageResult dark = blankResult(400, 400, QColor(20, 20, 90));
    EXPECT_EQ(PageOCRService::sampleBackgroundColor({QRectF(100, 100, 100, 20)}, dark), QColor(20, 20, 90));
    // A tiny line at the corner leaves fewer than 24 ring samples.
    PageResult small = blankResult(4, 4, QColor(10, 10, 10));
    // With too few samples the answer is white, even though the paper here is almost black.
    EXPECT_EQ(PageOCRService::sampleBackgroundColor({QRectF(0, 0, 1.5, 1.5)}, small), QColor(255, 255, 255));

    EXPECT_EQ(PageOCRService::medianColor({}), QColor(0, 0, 0));
    // The median is taken for each channel by itself: 1, 5, 9 gives 5, then 0, 100, 200 gives 100,
    // and 1, 2, 3 gives 2. The result need not be one of the input colours.
    EXPECT_EQ(PageOCRService::medianColor({{1, 200, 3}, {9, 100, 1}, {5, 0, 2}}), QColor(5, 100, 2));
}

TEST(PageOCRService, dropsRecognizedLinesThatRepeatKnownText)
{
    PageResult r = blankResult(400, 400);
    r.lines = {{QRectF(10, 300, 100, 20), "kept", 0.9f},
               {QRectF(10, 200, 100, 20), "mostly inside a big box", 0.9f},
               {QRectF(10, 100, 100, 20), "touched at the edge", 0.9f},
               {QRectF(10, 50, 100, 20), "half under a line", 0.9f}};
    const QList<QRectF> avoid = {
        QRectF(-270, 195, 350, 30), // 70 % of line 2, union ratio only 0.13
        QRectF(100, 100, 100, 20),  // 10 % of line 3, union ratio 0.05
        QRectF(10, 50, 50, 20),     // half of line 4, union ratio 0.5
    };
    const auto blocks = PageOCRService::textBlocks(r, 7, avoid);
    QStringList texts;
    for (const PageTextBlock& b : blocks) {
        texts.append(b.text);
        EXPECT_EQ(b.pageIndex, 7);
    }
    EXPECT_EQ(texts, (QStringList{"kept", "touched at the edge"}));
}

TEST(PageTextBlocks, groupsLinesByGapOverlapAndSize)
{
    auto line = [](QRectF rect, double size, const char* text) {
        QFont f;
        f.setPointSizeF(size);
        return EditableLine{rect, text, f, Qt::black};
    };
    // Listed from the top of the page down. Each gap runs from the bottom of one line to the top
    // of the next, as 100 - 98 = 2 for the first pair and 86 - 72 = 14 for the second.
    const QList<EditableLine> lines = {
        line({10, 100, 200, 12}, 12, "one"),
        line({10, 86, 200, 12}, 12, "two"),   // gap 2: joins
        line({10, 60, 200, 12}, 12, "three"), // gap 14 >= 0.85 x 12: new block
        line({10, 46, 200, 12}, 15, "four"),  // sizes differ by 3: new block
        line({300, 32, 50, 12}, 15, "five"),  // 90 points to the right: new block
    };
    const auto blocks = groupLinesIntoBlocks(lines, 2, false, QColor(Qt::yellow));
    ASSERT_EQ(blocks.size(), 4);
    EXPECT_EQ(blocks[0].text, "one two"); // the first line reaches the right edge: wrapped
    EXPECT_EQ(blocks[0].lineRects.size(), 2);
    // The union of both lines, from y 86 to 112.
    EXPECT_EQ(blocks[0].pageRect, QRectF(10, 86, 200, 26));
    EXPECT_EQ(blocks[0].backgroundColor, QColor(Qt::yellow));
    EXPECT_FALSE(blocks[0].isScanned);
    EXPECT_EQ(blocks[3].text, "five");
}
