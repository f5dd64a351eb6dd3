#include <gtest/gtest.h>

#include "FakePageSource.h"
#include "platform/ui/PageView.h"
#include "support/EventWait.h"

#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

using davu::PageDestination;
using davu::PageDisplayDirection;
using davu::PageDisplayMode;
using davu::PageGeometry;
using davu::PageTheme;
using davu::PageView;
using davu::test::FakePageSource;

namespace {

std::vector<PageGeometry> letterSheets(int n)
{
    return std::vector<PageGeometry>(n, PageGeometry{QRectF(0, 0, 612, 792), 0});
}

// Every rotation, and boxes whose origin is not zero.
std::vector<PageGeometry> mixedPages()
{
    return {
        {QRectF(0, 0, 612, 792), 0},
        {QRectF(-50, 100, 400, 500), 90},
        {QRectF(10, 10, 300, 200), 180},
        {QRectF(100, -300, 500, 700), 270},
        {QRectF(0, 0, 612, 792), 90},
        {QRectF(30, 40, 612, 792), 0},
    };
}

class PageViewTest : public testing::Test {
protected:
    void open(std::vector<PageGeometry> pages, QSize size = {800, 600})
    {
        source = std::make_shared<FakePageSource>(std::move(pages));
        view.resize(size);
        view.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
        view.setPageSource(source);
    }
    void waitForRenders()
    {
        davu::test::waitFor([&] { return view.renderingIdle(); });
    }
    QRectF pageInView(int page) { return view.convertRectFromPage(page, view.pageGeometry(page).box); }

    std::shared_ptr<FakePageSource> source;
    PageView view;
};

void expectClose(QPointF a, QPointF b, double eps = 1e-6)
{
    EXPECT_NEAR(a.x(), b.x(), eps);
    EXPECT_NEAR(a.y(), b.y(), eps);
}

// Page ↔ view conversions in each display mode, scrolled, on rotated pages and
// offset boxes: round trips hold far off the page, the box lands exactly on
// the page's place, page axes turn with the rotation, and the mapping moves
// with the scroll.
TEST_F(PageViewTest, ConvertsBetweenPageAndViewInEveryMode)
{
    open(mixedPages());
    const QPointF plusY[4] = {{0, -1}, {1, 0}, {0, 1}, {-1, 0}}; // screen direction of page +y per quarter turn
    struct Mode {
        PageDisplayMode mode;
        PageDisplayDirection direction;
    };
    const Mode modes[] = {
        {PageDisplayMode::SinglePageContinuous, PageDisplayDirection::Vertical},
        {PageDisplayMode::SinglePageContinuous, PageDisplayDirection::Horizontal},
        {PageDisplayMode::TwoUpContinuous, PageDisplayDirection::Vertical},
        {PageDisplayMode::TwoUpContinuous, PageDisplayDirection::Horizontal},
    };
    for (const Mode& m : modes) {
        SCOPED_TRACE(testing::Message() << "mode " << int(m.mode) << " direction " << int(m.direction));
        view.setDisplayMode(m.mode);
        view.setDisplayDirection(m.direction);
        view.setScaleFactor(1.7);
        view.scrollToOrigin({150, 400});
        for (int page = 0; page < view.pageCount(); ++page) {
            SCOPED_TRACE(page);
            const PageGeometry g = view.pageGeometry(page);
            const QRectF shown = pageInView(page);
            EXPECT_NEAR(shown.width(), g.displayedSize().width() * 1.7, 1e-6);
            EXPECT_NEAR(shown.height(), g.displayedSize().height() * 1.7, 1e-6);
            for (QPointF p : {g.box.center(), g.box.topLeft(), QPointF(-20000, 35000), QPointF(9e5, -4e5)})
                expectClose(view.convertPointToPage(page, view.convertPointFromPage(page, p)), p, 1e-6 * (1 + std::abs(p.x()) + std::abs(p.y())));
            const QRectF back = view.convertRectToPage(page, shown);
            expectClose(back.topLeft(), g.box.topLeft());
            expectClose(back.bottomRight(), g.box.bottomRight());
            const QPointF o = view.convertPointFromPage(page, {0, 0});
            expectClose(view.convertPointFromPage(page, {0, 1}) - o, plusY[g.rotation / 90] * 1.7);
            if (shown.intersects(QRectF(view.viewport()->rect()))) {
                EXPECT_EQ(view.pageForPoint(shown.center(), false), page);
            }
        }
        // Scrolling moves every page by exactly the scroll.
        const QRectF before = pageInView(3);
        const QPointF origin = view.scrollOrigin();
        view.scrollToOrigin(origin + QPointF(0, 37));
        const QPointF moved = view.scrollOrigin() - origin;
        expectClose(pageInView(3).topLeft(), before.topLeft() - moved);
    }
}

TEST_F(PageViewTest, FitScalesFillTheViewportExactly)
{
    open(letterSheets(4));
    const double width = view.viewport()->width();
    ASSERT_TRUE(view.fitWidthScale());
    EXPECT_DOUBLE_EQ(*view.fitWidthScale(), width / 612);

    view.setScaleFactor(*view.fitWidthScale());
    EXPECT_DOUBLE_EQ(pageInView(0).width(), view.viewport()->width());
    EXPECT_EQ(view.horizontalScrollBar()->maximum(), 0);

    view.setDisplayMode(PageDisplayMode::TwoUpContinuous);
    EXPECT_DOUBLE_EQ(*view.fitWidthScale(), view.viewport()->width() / 1224.0);
    view.setScaleFactor(*view.fitWidthScale());
    EXPECT_DOUBLE_EQ(pageInView(0).left(), 0);
    EXPECT_DOUBLE_EQ(pageInView(1).right(), view.viewport()->width());
    EXPECT_EQ(view.horizontalScrollBar()->maximum(), 0);

    // The current page decides: a turned page's height is its width.
    std::vector<PageGeometry> pages = letterSheets(4);
    pages[2].rotation = 90;
    open(pages);
    view.setDisplayMode(PageDisplayMode::SinglePageContinuous);
    view.navigator().goToPage(2);
    EXPECT_DOUBLE_EQ(*view.fitWidthScale(), view.viewport()->width() / 792.0);
    const QSize vp = view.viewport()->size();
    EXPECT_DOUBLE_EQ(*view.fitPageScale(), std::min((vp.width() - 16) / 792.0, (vp.height() - 16) / 612.0));
}

TEST_F(PageViewTest, ScaleStaysInsideItsLimitsAndSignalsOncePerChange)
{
    open(letterSheets(3));
    QSignalSpy spy(&view, &PageView::scaleChanged);
    view.setMinScaleFactor(0.5);
    view.setMaxScaleFactor(2.0);
    struct Step {
        double requested;
        double expected;
        int notices;
    };
    const Step steps[] = {
        {1.5, 1.5, 1}, {1.5, 1.5, 0}, {3.0, 2.0, 1}, {9.0, 2.0, 0}, {0.1, 0.5, 1},
        {std::nan(""), 0.5, 0}, {-1, 0.5, 0}, {0.75, 0.75, 1},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.requested);
        spy.clear();
        view.setScaleFactor(s.requested);
        EXPECT_DOUBLE_EQ(view.scaleFactor(), s.expected);
        EXPECT_EQ(spy.count(), s.notices);
        if (s.notices) {
            EXPECT_DOUBLE_EQ(spy.last().at(0).toDouble(), s.expected);
        }
    }
    // Moving a limit past the factor leaves the factor; the next set obeys it.
    spy.clear();
    view.setMinScaleFactor(1.0);
    EXPECT_DOUBLE_EQ(view.scaleFactor(), 0.75);
    EXPECT_EQ(spy.count(), 0);
    view.setMaxScaleFactor(0.8); // below the minimum: the minimum follows
    EXPECT_DOUBLE_EQ(view.minScaleFactor(), 0.8);
    view.setScaleFactor(5);
    EXPECT_DOUBLE_EQ(view.scaleFactor(), 0.8);
}

TEST_F(PageViewTest, AutoScaleFollowsTheWidthUntilTurnedOff)
{
    open(letterSheets(3));
    QSignalSpy spy(&view, &PageView::scaleChanged);
    view.setAutoScales(true);
    EXPECT_DOUBLE_EQ(view.scaleFactor(), view.viewport()->width() / 612.0);
    EXPECT_EQ(spy.count(), 1);
    view.resize(700, 600);
    QCoreApplication::processEvents();
    EXPECT_DOUBLE_EQ(view.scaleFactor(), view.viewport()->width() / 612.0);
    EXPECT_DOUBLE_EQ(pageInView(0).width(), view.viewport()->width());

    view.setAutoScales(false);
    const double kept = view.scaleFactor();
    view.resize(500, 600);
    QCoreApplication::processEvents();
    EXPECT_DOUBLE_EQ(view.scaleFactor(), kept);
}

// A page fitted to the width can need the vertical scroll bar at the view's
// whole width and no longer once the bar has taken its room. At every width
// of such a band the bar came and went with each turn of the event loop, and
// the view laid itself out again each time, for good; Qt lays out the bars a
// turn after their ranges change. Swept over every width from one below the
// band to above it, in each arrangement: once a resize has been handled, no
// further layout follows, every bar with something to scroll is shown, the
// pages can be scrolled to in full, and the fitted page fills the viewport
// it was fitted to.
TEST_F(PageViewTest, FittedWidthSettlesWhereTheScrollBarDecidesTheFit)
{
    struct Case {
        const char* name;
        double pageWidth;
        PageDisplayMode mode;
        PageDisplayDirection direction;
        int height;
        int firstWidth, lastWidth;
    };
    // Widths where the layout went on for good on Qt's offscreen platform,
    // with a margin either side.
    const Case cases[] = {
        {"650 pt page", 650, PageDisplayMode::SinglePageContinuous, PageDisplayDirection::Vertical, 600, 465, 500},
        {"612 pt page", 612, PageDisplayMode::SinglePageContinuous, PageDisplayDirection::Vertical, 800, 600, 625},
        {"two-up", 650, PageDisplayMode::TwoUpContinuous, PageDisplayDirection::Vertical, 600, 950, 985},
        {"horizontal", 650, PageDisplayMode::SinglePageContinuous, PageDisplayDirection::Horizontal, 600, 465, 500},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        open({PageGeometry{QRectF(0, 0, c.pageWidth, 792), 0}}, {c.firstWidth, c.height});
        view.setDisplayMode(c.mode);
        view.setDisplayDirection(c.direction);
        view.setAutoScales(true);
        int layouts = 0;
        const QObject counting;
        QObject::connect(&view, &PageView::scrolled, &counting, [&] { ++layouts; });
        for (int width = c.firstWidth; width <= c.lastWidth; ++width) {
            SCOPED_TRACE(width);
            view.resize(width, c.height);
            // Each turn bounded in time: the endless layouts never ran out
            // of events, and each asked for a render at its own scale.
            for (int turn = 0; turn < 3; ++turn)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            layouts = 0;
            for (int turn = 0; turn < 5; ++turn)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            EXPECT_EQ(layouts, 0);
            if (layouts != 0)
                break;

            const QSize vp = view.viewport()->size();
            const QScrollBar* across = view.horizontalScrollBar();
            const QScrollBar* down = view.verticalScrollBar();
            EXPECT_TRUE(across->maximum() == 0 || across->isVisible());
            EXPECT_TRUE(down->maximum() == 0 || down->isVisible());
            const QRectF reach(QPointF(0, 0), QSizeF(vp.width() + across->maximum(), vp.height() + down->maximum()));
            const QRectF page = pageInView(0).translated(view.scrollOrigin());
            EXPECT_TRUE(reach.adjusted(-1e-6, -1e-6, 1e-6, 1e-6).contains(page));
            const int columns = c.mode == PageDisplayMode::TwoUpContinuous ? 2 : 1;
            EXPECT_NEAR(page.width() * columns, vp.width(), 1e-6);
        }
    }
}

TEST_F(PageViewTest, ZoomKeepsThePagePointAtTheCentre)
{
    open(letterSheets(10));
    view.setScaleFactor(1.0);
    view.navigator().goToPage(4);
    const QPointF centre = QRectF(view.viewport()->geometry()).center();
    const int page = *view.pageForPoint(centre, true);
    const QPointF q = view.convertPointToPage(page, centre);
    // At 2.5 the page is wider than the view: the horizontal bar comes with
    // the zoom, and the point sits at the centre of the view it leaves.
    view.setScaleFactor(2.5);
    ASSERT_TRUE(view.horizontalScrollBar()->isVisible());
    expectClose(view.convertPointFromPage(page, q), QRectF(view.viewport()->geometry()).center(), 1.0);
}

TEST_F(PageViewTest, GoesToPagesAndBackAndForward)
{
    open(letterSheets(20));
    view.setScaleFactor(0.5);
    PageNavigator& nav = view.navigator();
    QSignalSpy pageSpy(&view, &PageView::currentPageChanged);
    EXPECT_EQ(view.currentPage(), 0);
    EXPECT_FALSE(nav.canGoBack());
    EXPECT_FALSE(nav.canGoToPreviousPage());

    nav.goToPage(7);
    EXPECT_EQ(view.currentPage(), 7);
    ASSERT_EQ(pageSpy.count(), 1);
    EXPECT_EQ(pageSpy.at(0).at(0).toInt(), 7);
    EXPECT_DOUBLE_EQ(pageInView(7).top(), 8); // the gap above it shows
    EXPECT_TRUE(nav.canGoBack());

    nav.goToDestination(PageDestination{12, QPointF(0, 400)});
    EXPECT_EQ(view.currentPage(), 12);
    EXPECT_NEAR(view.convertPointFromPage(12, QPointF(0, 400)).y(), 0, 1e-6);
    const QPointF atTwelve = view.scrollOrigin();

    nav.goBack();
    EXPECT_EQ(view.currentPage(), 7);
    EXPECT_DOUBLE_EQ(pageInView(7).top(), 8);
    EXPECT_TRUE(nav.canGoForward());
    nav.goBack();
    EXPECT_EQ(view.currentPage(), 0);
    EXPECT_FALSE(nav.canGoBack());
    nav.goBack(); // nothing left: stays
    EXPECT_EQ(view.currentPage(), 0);

    nav.goForward();
    nav.goForward();
    EXPECT_EQ(view.currentPage(), 12);
    EXPECT_EQ(view.scrollOrigin(), atTwelve);
    EXPECT_FALSE(nav.canGoForward());

    // A new jump clears what lay ahead.
    nav.goBack();
    nav.goToPage(3);
    EXPECT_FALSE(nav.canGoForward());

    pageSpy.clear();
    nav.goToLastPage(); // cannot scroll that far, but it is still the current page
    EXPECT_EQ(view.currentPage(), 19);
    EXPECT_FALSE(nav.canGoToNextPage());
    nav.goToPreviousPage();
    EXPECT_EQ(view.currentPage(), 18);
    nav.goToFirstPage();
    EXPECT_EQ(view.currentPage(), 0);
    EXPECT_EQ(pageSpy.count(), 3);

    // Two-up steps by spreads.
    view.setDisplayMode(PageDisplayMode::TwoUpContinuous);
    nav.goToPage(5);
    nav.goToNextPage();
    EXPECT_EQ(view.currentPage(), 6);
    nav.goToPreviousPage();
    EXPECT_EQ(view.currentPage(), 4);

    nav.goToPage(99);
    nav.goToPage(-1);
    EXPECT_EQ(view.currentPage(), 4);
}

TEST_F(PageViewTest, ScrollingChangesTheCurrentPage)
{
    open(letterSheets(10));
    view.setScaleFactor(1.0);
    QSignalSpy pageSpy(&view, &PageView::currentPageChanged);
    QSignalSpy scrollSpy(&view, &PageView::scrolled);
    // Page 3 fills most of the view.
    view.verticalScrollBar()->setValue(static_cast<int>(pageInView(3).top() + view.scrollOrigin().y() - 50));
    EXPECT_EQ(view.currentPage(), 3);
    EXPECT_EQ(pageSpy.count(), 1);
    EXPECT_EQ(scrollSpy.count(), 1);
    EXPECT_EQ(view.visiblePages(), (std::vector<int>{2, 3}));
    view.verticalScrollBar()->setValue(view.verticalScrollBar()->value() + 5);
    EXPECT_EQ(pageSpy.count(), 1); // same page: no new signal
}

TEST_F(PageViewTest, EmptyDocumentHasNoPages)
{
    open({});
    EXPECT_EQ(view.currentPage(), std::nullopt);
    EXPECT_EQ(view.pageForPoint({10, 10}, true), std::nullopt);
    EXPECT_EQ(view.fitWidthScale(), std::nullopt);
    EXPECT_EQ(view.fitPageScale(), std::nullopt);
    EXPECT_TRUE(view.visiblePages().empty());
    view.navigator().goToPage(0);
    view.navigator().goToNextPage();
    EXPECT_FALSE(view.navigator().canGoBack());
    view.setPageSource(nullptr);
    EXPECT_EQ(view.pageCount(), 0);
}

TEST_F(PageViewTest, RendersVisiblePagesOffTheUiThread)
{
    open(letterSheets(50));
    view.setScaleFactor(1.0);
    waitForRenders();
    const QImage shot = view.grab().toImage();
    const QPoint inPage = pageInView(0).center().toPoint();
    EXPECT_EQ(QColor(shot.pixel(inPage)), source->color);
    EXPECT_GT(source->renders.load(), 0);
    // Only pages on or near the screen are rendered, never two at once.
    for (const auto& call : source->log())
        EXPECT_LT(call.page, 4);
    EXPECT_FALSE(source->overlapped.load());

    view.navigator().goToPage(40);
    waitForRenders();
    const QImage later = view.grab().toImage();
    EXPECT_EQ(QColor(later.pixel(pageInView(40).center().toPoint())), source->color);
}

// A render that finishes after the scale moved on is thrown away, the new
// scale is rendered, and deep zoom renders pieces rather than whole pages.
TEST_F(PageViewTest, DropsStaleRendersAndRendersRegionsWhenDeep)
{
    open(letterSheets(5));
    waitForRenders();
    source->started.acquire(source->started.available());
    source->gated = true;
    view.setScaleFactor(2.0);
    // A render of the old scale may still start after the wait: let it
    // through and hold on until one at the new scale is in flight.
    davu::test::waitFor([&] {
        if (!source->started.tryAcquire())
            return false;
        if (source->lastStartedScale.load() == 2.0)
            return true;
        source->gate.release();
        return false;
    });
    view.setScaleFactor(6.0);
    source->gated = false;
    source->gate.release(100);
    waitForRenders();
    // The stale render is no longer waited for by the view: it may still be
    // finishing on its thread when the new ones are done.
    const auto sawStale = [&] {
        for (const auto& call : source->log())
            if (call.scale == 2.0)
                return true;
        return false;
    };
    davu::test::waitFor(sawStale);
    for (int page = 0; page < view.pageCount(); ++page)
        for (const davu::PageTile* t : view.renderCache().tiles(page))
            EXPECT_NE(t->scale, 2.0);
    const auto calls = source->log();
    const auto deep = std::find_if(calls.begin(), calls.end(), [](const auto& c) { return c.scale == 6.0; });
    ASSERT_NE(deep, calls.end());
    EXPECT_LT(deep->region.width(), static_cast<int>(612 * 6.0));
}

TEST_F(PageViewTest, ViewMayCloseWhileARenderRuns)
{
    auto src = std::make_shared<FakePageSource>(letterSheets(3));
    src->gated = true;
    {
        PageView local;
        local.resize(400, 400);
        local.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&local));
        local.setPageSource(src);
        davu::test::waitFor([&] { return src->started.tryAcquire(); });
    }
    src->gate.release(10);
    davu::test::waitFor([&] { return src->renders.load() >= 1; });
    QTest::qWait(20); // the finished render's post reaches a view that is gone
}

TEST_F(PageViewTest, ThemesTintPagesAndBackground)
{
    open(letterSheets(2));
    source->color = Qt::white;
    view.setPageSource(source);
    view.setScaleFactor(0.5);
    view.setBackgroundColor(QColor::fromRgbF(0.93f, 0.87f, 0.74f));
    waitForRenders();
    struct Case {
        PageTheme theme;
        QColor page;
        QColor background;
    };
    const Case cases[] = {
        {PageTheme::Light, QColor(255, 255, 255), QColor::fromRgbF(0.93f, 0.87f, 0.74f)},
        {PageTheme::Sepia, QColor(250, 237, 204), QColor(232, 206, 151)},
        {PageTheme::Dark, QColor(0, 0, 0), QColor(18, 33, 66)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.theme));
        view.setPageTheme(c.theme);
        const QImage shot = view.grab().toImage();
        const QColor page = shot.pixelColor(pageInView(0).center().toPoint());
        const QColor bg = shot.pixelColor(2, 2);
        EXPECT_NEAR(page.red(), c.page.red(), 2);
        EXPECT_NEAR(page.green(), c.page.green(), 2);
        EXPECT_NEAR(page.blue(), c.page.blue(), 2);
        EXPECT_NEAR(bg.red(), c.background.red(), 2);
        EXPECT_NEAR(bg.green(), c.background.green(), 2);
        EXPECT_NEAR(bg.blue(), c.background.blue(), 2);
    }
}

// Dark grey pixels of a notice's words inside `area` of a shot.
int noticeInk(const QImage& shot, const QRectF& area)
{
    int ink = 0;
    const QRect r = area.toAlignedRect() & shot.rect();
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) {
            const QColor c = shot.pixelColor(x, y);
            ink += c.red() < 0x90 && c.red() == c.green() && c.green() == c.blue();
        }
    return ink;
}

const davu::PageNotices notices{QStringLiteral("This page cannot be read"), QStringLiteral("Stopped, try again")};

// Pages the source cannot read, known from their geometry or from a render,
// are laid out as their neighbours, painted with the notice and never asked
// for (again); the view still counts as shown.
TEST_F(PageViewTest, UnreadablePagesAreLaidOutAndSaySo)
{
    source = std::make_shared<FakePageSource>(
        std::vector<PageGeometry>{{}, {QRectF(0, 0, 400, 500), 0}, {QRectF(0, 0, 400, 500), 0}});
    source->unreadable = {2};
    view.resize(500, 1700);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    view.setPageNotices(notices);
    QSignalSpy shown(&view, &PageView::documentShown);
    view.setPageSource(source);
    waitForRenders();
    davu::test::waitFor([&] { return shown.count() == 1; });

    EXPECT_EQ(view.pageCount(), 3);
    EXPECT_EQ(view.pageGeometry(0).box, QRectF(0, 0, 400, 500));
    ASSERT_TRUE(view.fitWidthScale().has_value());
    EXPECT_TRUE(view.drawStates().unreadable(0));
    EXPECT_FALSE(view.drawStates().unreadable(1));
    EXPECT_TRUE(view.drawStates().unreadable(2));
    EXPECT_TRUE(source->callsFor(0).empty());
    ASSERT_EQ(source->callsFor(2).size(), 1u);

    const QImage shot = view.viewport()->grab().toImage();
    EXPECT_GT(noticeInk(shot, pageInView(0)), 20);
    EXPECT_GT(noticeInk(shot, pageInView(2)), 20);
    EXPECT_EQ(noticeInk(shot, pageInView(1)), 0);
    EXPECT_EQ(QColor(shot.pixel(pageInView(1).center().toPoint())), source->color);

    view.setScaleFactor(0.8);
    waitForRenders();
    EXPECT_TRUE(source->callsFor(0).empty());
    EXPECT_EQ(source->callsFor(2).size(), 1u);
}

// A page stopped by its limit is hatched with the notice and not asked for
// again while the user stays on it; scrolling away and back, or zooming,
// asks for it again, telling the source how often it was stopped, and the
// page then shows.
TEST_F(PageViewTest, AStoppedPageIsTriedAgainWhenTheUserComesBack)
{
    enum class Back { ScrollAwayAndBack, Zoom };
    for (Back back : {Back::ScrollAwayAndBack, Back::Zoom}) {
        SCOPED_TRACE(int(back));
        source = std::make_shared<FakePageSource>(letterSheets(12));
        source->slowPage = 0;
        source->slowStops = 1;
        view.resize(800, 600);
        view.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
        view.setPageNotices(notices);
        view.setScaleFactor(1.0);
        view.setPageSource(source);
        waitForRenders();
        ASSERT_TRUE(view.drawStates().stopped(0));
        const QImage hatched = view.viewport()->grab().toImage();
        EXPECT_GT(noticeInk(hatched, pageInView(0)), 20);

        // Looking around on the page tries nothing.
        view.scrollToOrigin(view.scrollOrigin() + QPointF(0, 120));
        view.scrollToOrigin(view.scrollOrigin() - QPointF(0, 60));
        waitForRenders();
        EXPECT_EQ(source->callsFor(0).size(), 1u);

        if (back == Back::ScrollAwayAndBack) {
            view.navigator().goToPage(9);
            waitForRenders();
            EXPECT_EQ(source->callsFor(0).size(), 1u);
            view.navigator().goToPage(0);
        } else {
            view.setScaleFactor(0.75);
        }
        waitForRenders();
        const auto calls = source->callsFor(0);
        ASSERT_EQ(calls.size(), 2u);
        EXPECT_EQ(calls.back().retry, 1);
        EXPECT_FALSE(view.drawStates().stopped(0));
        const QImage drawn = view.viewport()->grab().toImage();
        EXPECT_EQ(QColor(drawn.pixel(pageInView(0).center().toPoint())), source->color);
        EXPECT_EQ(noticeInk(drawn, pageInView(0)), 0);
    }
}

} // namespace
