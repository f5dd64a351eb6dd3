#include <gtest/gtest.h>

#include "platform/pdf/PdfDocument.h"
#include "platform/pdf/PdfPage.h"
#include "platform/ui/PagePdfSource.h"
#include "platform/ui/PageView.h"
#include "support/PdfFixtureBuilder.h"
#include "support/SlowPdf.h"
#include "support/EventWait.h"

#include <QCoreApplication>
#include <QSemaphore>
#include <QTest>

#include <atomic>
#include <memory>

using namespace davu;
using davu::test::FixturePage;
using davu::test::PdfFixtureBuilder;

namespace {

// Red 100 x 100 pages with the endless page copied in at `slowAt`.
PdfDocument withSlowPage(int pages, int slowAt)
{
    FixturePage red;
    red.size = QSizeF(100, 100);
    red.extraContent = "1 0 0 rg 0 0 100 100 re f\n";
    PdfFixtureBuilder builder;
    for (int i = 0; i < pages - 1; ++i)
        builder.addPage(red);
    PdfDocument doc = PdfDocument::openData(builder.build()).valueOr(PdfDocument());
    const PdfDocument slow = PdfDocument::openData(test::slowRenderingPdf()).valueOr(PdfDocument());
    EXPECT_TRUE(doc.insertPageCopy(slow.page(0), slowAt).ok());
    return doc;
}

// The document's pages as PagePdfSource draws them, each render of page
// `held` kept from starting until the UI thread has handled an event posted
// as it began. A view that waited on the UI thread for that render (or drew
// it there) would never let it start: it waits for the view.
class HeldUntilTheUiTurns : public PageSource {
public:
    HeldUntilTheUiTurns(PdfDocument document, int timeLimitMs, int held)
        : m_inner(std::move(document), timeLimitMs), m_held(held)
    {
    }
    int pageCount() const override { return m_inner.pageCount(); }
    PageGeometry geometry(int page) const override { return m_inner.geometry(page); }
    std::vector<PageGeometry> allGeometry() const override { return m_inner.allGeometry(); }
    PageRenderResult render(int page, double scale, const QRect& region, const PdfRenderCookie& cookie,
                            int retry) override
    {
        if (page == m_held) {
            auto turned = std::make_shared<QSemaphore>();
            QMetaObject::invokeMethod(QCoreApplication::instance(), [turned] { turned->release(); }, Qt::QueuedConnection);
            turned->acquire();
            ++heldRenders;
        }
        return m_inner.render(page, scale, region, cookie, retry);
    }

    std::atomic<int> heldRenders{0};

private:
    PagePdfSource m_inner;
    int m_held;
};

QRgb pixelIn(const QImage& shot, const QRectF& r, QPointF at)
{
    return shot.pixel((r.topLeft() + at).toPoint());
}

} // namespace

// A page that draws without end is stopped at the source's time limit and
// shows as hatched paper; the pages around it draw, and the UI thread never
// waits for it.
TEST(PageViewSlowPages, APageThatTakesTooLongShowsAPlaceholder)
{
    PdfDocument doc = withSlowPage(3, 1);
    ASSERT_EQ(doc.pageCount(), 3);
    PageView view;
    view.resize(200, 400);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    const auto source = std::make_shared<HeldUntilTheUiTurns>(doc, 300, 1);
    view.setPageSource(source);
    test::waitFor([&] { return view.renderingIdle() && view.renderCache().hasAny(2); });
    EXPECT_GE(source->heldRenders.load(), 1);

    const QImage shot = view.viewport()->grab().toImage();
    auto pageRect = [&](int page) { return view.convertRectFromPage(page, view.pageGeometry(page).box); };
    EXPECT_EQ(QColor(pixelIn(shot, pageRect(0), {50, 50})), QColor(Qt::red));
    EXPECT_EQ(QColor(pixelIn(shot, pageRect(2), {50, 50})), QColor(Qt::red));
    // The hatch: both paper and grey lines across the slow page, no red or blue.
    int grey = 0, white = 0, other = 0;
    const QRectF slow = pageRect(1);
    for (int y = 5; y < 95; y += 3)
        for (int x = 5; x < 95; ++x) {
            const QColor c(pixelIn(shot, slow, QPointF(x, y)));
            if (c == QColor(Qt::white))
                ++white;
            else if (c.red() == c.green() && c.green() == c.blue())
                ++grey;
            else
                ++other;
        }
    EXPECT_GT(grey, 50);
    EXPECT_GT(white, 50);
    EXPECT_EQ(other, 0);
}

// A page stopped by its time limit says so, and is tried again, with more
// time, when the user scrolls back to it or zooms: never while it stays.
TEST(PageViewSlowPages, AStoppedPageSaysWhyAndIsTriedAgainWhenComeBackTo)
{
    PdfDocument doc = withSlowPage(8, 0);
    PageView view;
    view.resize(300, 300);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    view.setPageNotices({QStringLiteral("Unreadable"), QStringLiteral("This page took too long")});
    view.setScaleFactor(2.0);
    view.setPageSource(std::make_shared<PagePdfSource>(doc, 150));
    const auto stoppedTimes = [&](int times) {
        test::waitFor(
            [&] { return view.renderingIdle() && view.drawStates().stopped(0) && view.drawStates().stops(0) == times; });
    };
    stoppedTimes(1);
    const QImage shot = view.viewport()->grab().toImage();
    const QRectF page = view.convertRectFromPage(0, view.pageGeometry(0).box);
    int ink = 0;
    for (int y = int(page.top()) + 1; y < int(page.bottom()); ++y)
        for (int x = int(page.left()) + 1; x < int(page.right()); ++x)
            ink += qGray(shot.pixel(x, y)) < 0x90;
    EXPECT_GT(ink, 20) << "the notice's words";

    QTest::qWait(400);
    EXPECT_EQ(view.drawStates().stops(0), 1) << "not tried again while it stays in view";
    view.navigator().goToPage(7);
    test::waitFor([&] { return view.renderingIdle(); });
    view.navigator().goToPage(0);
    stoppedTimes(2);
    view.setScaleFactor(1.5);
    stoppedTimes(3);
}

// Without a time limit, leaving the document stops its render at once: the
// document is free again for the next caller.
TEST(PageViewSlowPages, LeavingADocumentAbortsItsRender)
{
    PdfDocument doc = withSlowPage(1, 0);
    PageView view;
    view.resize(200, 200);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    view.setPageSource(std::make_shared<PagePdfSource>(doc, 0));
    QTest::qWait(200);
    ASSERT_FALSE(view.renderingIdle());
    view.setPageSource(nullptr);
    // Takes the document's lock, so it waits for the aborted render to end:
    // one not aborted draws for good.
    EXPECT_EQ(doc.pageCount(), 1);
}

// Without a time limit, a page scrolled out of view stops drawing, so the
// pages now in view (which need the same document) get drawn.
TEST(PageViewSlowPages, ScrollingAwayAbortsARender)
{
    PdfDocument doc = withSlowPage(8, 0);
    PageView view;
    view.resize(200, 150);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    view.setPageSource(std::make_shared<PagePdfSource>(doc, 0));
    QTest::qWait(100);
    view.navigator().goToPage(6);
    test::waitFor([&] { return view.renderCache().hasAny(6); });
    EXPECT_FALSE(view.renderCache().hasAny(0));
}

// A long document is shown before the sizes of all its pages are known; the
// real sizes arrive from a worker and the layout follows them.
TEST(PageViewSlowPages, LongDocumentsAreLaidOutFirstAndRefinedAfter)
{
    PdfFixtureBuilder builder;
    std::vector<QSizeF> sizes;
    const int pages = PageView::eagerGeometryPages + 36;
    for (int i = 0; i < pages; ++i) {
        FixturePage page;
        page.size = i % 3 == 0 ? QSizeF(612, 792) : QSizeF(300 + i, 400);
        page.rotate = i % 5 == 0 ? 90 : 0;
        sizes.push_back(page.size);
        builder.addPage(page);
    }
    PdfDocument doc = PdfDocument::openData(builder.build()).valueOr(PdfDocument());
    ASSERT_EQ(doc.pageCount(), pages);

    PageView view;
    view.resize(400, 400);
    view.setDocument(doc);
    EXPECT_EQ(view.pageCount(), pages);
    EXPECT_EQ(view.pageGeometry(0), (PageGeometry{QRectF(0, 0, 612, 792), 90}));
    test::waitFor([&] { return view.geometryComplete(); });
    for (int i = 0; i < pages; ++i) {
        const PdfPage page = doc.page(i);
        EXPECT_EQ(view.pageGeometry(i), (PageGeometry{page.cropBox(), page.rotation()})) << i;
        EXPECT_EQ(view.pageGeometry(i).box.size(), sizes[size_t(i)]) << i;
    }
    // The layout stacks the real sizes.
    EXPECT_NEAR(view.convertRectFromPage(2, view.pageGeometry(2).box).height(), 400 * view.scaleFactor(), 1);
}
