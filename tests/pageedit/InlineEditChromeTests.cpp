/*
 * Checks the controls drawn around a box that is being edited: which handles show, where they and
 * the style bar sit, and how presses and drags reach callbacks. The pure layout functions are
 * tested with plain numbers first, and the frame view is then checked against the same functions.
 * Later tests send mouse events to real widgets, where stacking, masks and the press that opens a
 * drag decide who reacts. Widget coordinates have y downwards, unlike page space.
 */
#include "pageedit/ChromeDragView.h"
#include "pageedit/DragHandleView.h"
#include "pageedit/InlineEditFrameView.h"
#include "pageedit/InlineEditLayerView.h"
#include "pageedit/InlineEditLayout.h"

#include <QPushButton>
#include <QScrollArea>
#include <QTest>

using namespace davu;

namespace {

using H = EditFrameHandle;

// Keeps the reported drags in order of arrival, so that a test can check the sequence of phases as
// well as the distances.
struct ChromeRecorder {
    std::vector<std::pair<QPointF, InlineEditDragPhase>> moves;
    std::vector<std::tuple<H, QPointF, InlineEditDragPhase>> resizes;
};

} // namespace

TEST(InlineEditChrome, handlesShownDependOnTheBoxSize)
{
    // The top and bottom middle handles need a width of at least 40, the side ones a height of at
    // least 40; corners remain at any size. The lists are compared in order, clockwise from the
    // top left.
    const struct {
        double width, height;
        QList<H> shown;
    } cases[] = {
        {20, 20, {H::nw, H::ne, H::se, H::sw}},
        {39.5, 60, {H::nw, H::ne, H::e, H::se, H::sw, H::w}},
        {40, 60, {H::nw, H::n, H::ne, H::e, H::se, H::s, H::sw, H::w}},
        {60, 39.9, {H::nw, H::n, H::ne, H::se, H::s, H::sw}},
        {40, 40, {H::nw, H::n, H::ne, H::e, H::se, H::s, H::sw, H::w}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(visibleEditHandles(c.width, c.height), c.shown) << c.width << " x " << c.height;
}

TEST(InlineEditChrome, handleCentresSitThreePointsOutsideTheBox)
{
    const QRectF box(100, 50, 80, 40);
    // The box spans x 100 to 180 and y 50 to 90, so the outer centres lie at 97 and 183, and at 47
    // and 93. The middles are 140 and 70.
    const struct {
        H handle;
        QPointF centre;
    } cases[] = {
        {H::nw, {97, 47}}, {H::n, {140, 47}}, {H::ne, {183, 47}}, {H::e, {183, 70}},
        {H::se, {183, 93}}, {H::s, {140, 93}}, {H::sw, {97, 93}}, {H::w, {97, 70}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(editHandleCenter(c.handle, box), c.centre) << int(c.handle);
}

TEST(InlineEditChrome, theStyleBarGoesAboveBelowAndStaysInsideTheVisibleSides)
{
    const QSizeF bar(300, 36);
    const QRectF visible(0, 0, 800, 600);
    // The bar keeps 12 points from the box: 200 - 12 - 36 = 152 above, or 49 + 50 + 12 = 111
    // below. Sideways it keeps 2 points from the visible edges, so the rightmost x is 800 - 300 -
    // 2 = 498. When the bar is wider than the visible area the left margin wins, giving 10 + 2 =
    // 12.
    const struct {
        const char* name;
        QRectF box;
        QRectF visible;
        QRectF frame;
        bool below;
    } cases[] = {
        {"room above", {100, 200, 200, 50}, visible, {100, 152, 300, 36}, false},
        // yAbove = 49 - 12 - 36 = 1 < 2: below the box instead.
        {"too close to the top", {100, 49, 200, 50}, visible, {100, 111, 300, 36}, true},
        {"exactly at the limit", {100, 50, 200, 50}, visible, {100, 2, 300, 36}, false},
        {"far right", {700, 200, 80, 50}, visible, {498, 152, 300, 36}, false},
        {"left of the visible area", {-50, 200, 80, 50}, visible, {2, 152, 300, 36}, false},
        {"visible narrower than the bar", {100, 200, 80, 50}, {10, 0, 200, 600}, {12, 152, 300, 36}, false},
    };
    for (const auto& c : cases) {
        const StyleBarPlacement placement = placeStyleBar(c.box, bar, c.visible);
        EXPECT_EQ(placement.frame, c.frame) << c.name;
        EXPECT_EQ(placement.below, c.below) << c.name;
    }
}

TEST(InlineEditChrome, theFrameLaysOutRingGripsHandlesAndMoveButton)
{
    QWidget host;
    host.resize(600, 400);
    InlineEditFrameView frame(&host);
    frame.setGeometry(host.rect());
    EXPECT_FALSE(frame.ring());

    const QRectF box(100, 100, 200, 30); // lower than 40: no e and w
    frame.layoutAround(box, /*moveButtonAbove=*/false);
    ASSERT_TRUE(frame.ring());
    // The ring lies 2.5 points outside the box on each side.
    EXPECT_EQ(*frame.ring(), QRectF(97.5, 97.5, 205, 35));
    const QRect strips[] = {QRect(90, 90, 221, 8), QRect(90, 133, 221, 8), QRect(90, 98, 8, 35),
                            QRect(303, 98, 8, 35)};
    // The top and bottom grips run the full width and the side grips fill only the rows between
    // them, 98 to 133, so the four meet without overlapping.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(frame.grips()[i]->geometry(), strips[i].normalized()) << i;
    for (H handle : allEditFrameHandles) {
        const bool shown = handle != H::e && handle != H::w;
        // The host is not shown in this test, so isVisible() would be false for all handles.
        // isHidden() reports the handle's own state.
        EXPECT_EQ(!frame.handle(handle)->isHidden(), shown) << int(handle);
        // QRectF gives the true middle, while QRect's centre is rounded to a whole point.
        EXPECT_EQ(QRectF(frame.handle(handle)->geometry()).center(), editHandleCenter(handle, box)) << int(handle);
    }
    // Below the ring: ring.maxY + 26 (to the nearest whole point).
    auto buttonCentre = [&frame] { return QRectF(frame.moveButton()->geometry()).center(); };
    EXPECT_DOUBLE_EQ(buttonCentre().x(), 200);
    // The ring ends at 132.5, and 132.5 + 26 = 158.5. Above the box the button mirrors this: 97.5
    // - 26 = 71.5.
    EXPECT_NEAR(buttonCentre().y(), 158.5, 0.5);
    frame.layoutAround(box, true);
    EXPECT_NEAR(buttonCentre().y(), 71.5, 0.5);

    // The move button wins over handles, handles over grips; the inside is empty.
    EXPECT_EQ(frame.partAt(QPointF(200, 71.5)), frame.moveButton());
    // This point lies in the top left handle and also in the top grip, which covers y 90 to 98.
    EXPECT_EQ(frame.partAt(QPointF(97, 97)), frame.handle(H::nw));
    EXPECT_EQ(frame.partAt(QPointF(150, 93)), frame.grips()[0]);
    EXPECT_EQ(frame.partAt(QPointF(150, 115)), nullptr);
    // Clicks inside the box go through the frame to the text below.
    EXPECT_FALSE(frame.mask().contains(QPoint(150, 115)));
    EXPECT_TRUE(frame.mask().contains(QPoint(150, 93)));
}

TEST(InlineEditChrome, partsReportDragsAsDeltasInTheReferenceView)
{
    QWidget host;
    host.resize(600, 400);
    InlineEditFrameView frame(&host);
    frame.setGeometry(host.rect());
    // Distances are measured in the host, which stays still while a handle may move along with the
    // box it resizes.
    frame.setDragReference(&host);
    frame.layoutAround(QRectF(100, 100, 200, 60), false);
    ChromeRecorder r;
    frame.onMove = [&r](QPointF d, InlineEditDragPhase p) { r.moves.emplace_back(d, p); };
    frame.onResize = [&r](H h, QPointF d, InlineEditDragPhase p) { r.resizes.emplace_back(h, d, p); };
    host.show();

    // A drag that never began reports nothing.
    ChromeDragView* se = frame.handle(H::se);
    QTest::mouseMove(se, QPoint(13, 13));
    // Carries a held left button but had no press on this handle before it, so it must not count
    // as a drag.
    QMouseEvent stray(QEvent::MouseMove, QPointF(20, 20), se->mapToGlobal(QPointF(20, 20)), Qt::NoButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(se, &stray);
    EXPECT_TRUE(r.resizes.empty());

    QTest::mousePress(se, Qt::LeftButton, {}, QPoint(13, 13));
    // Deltas run from the previous event, also while the part moves under the pointer.
    for (QPoint to : {QPoint(18, 15), QPoint(25, 15)}) {
        QMouseEvent move(QEvent::MouseMove, QPointF(to), se->mapToGlobal(QPointF(to)), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(se, &move);
    }
    QTest::mouseRelease(se, Qt::LeftButton, {}, QPoint(25, 15));
    ASSERT_EQ(r.resizes.size(), 4u);
    EXPECT_EQ(r.resizes[0], std::make_tuple(H::se, QPointF(0, 0), InlineEditDragPhase::began));
    // From (13, 13) to (18, 15) is (5, 2), and from there to (25, 15) is (7, 0). Measuring from
    // the press instead would give (12, 2) for the second step.
    EXPECT_EQ(r.resizes[1], std::make_tuple(H::se, QPointF(5, 2), InlineEditDragPhase::changed));
    EXPECT_EQ(r.resizes[2], std::make_tuple(H::se, QPointF(7, 0), InlineEditDragPhase::changed));
    EXPECT_EQ(r.resizes[3], std::make_tuple(H::se, QPointF(0, 0), InlineEditDragPhase::ended));

    // Grips move the box where handles resize it, so these events must land in moves.
    QTest::mousePress(frame.grips()[0], Qt::LeftButton, {}, QPoint(5, 4));
    QTest::mouseRelease(frame.grips()[0], Qt::LeftButton, {}, QPoint(5, 4));
    ASSERT_EQ(r.moves.size(), 2u);
    EXPECT_EQ(r.moves[1].second, InlineEditDragPhase::ended);
}

TEST(InlineEditChrome, theLayerTakesClicksBesideTheChromeOnlyInsideItsOutsideArea)
{
    QWidget host;
    host.resize(400, 300);
    QPushButton below(&host); // the page under the overlay
    below.setGeometry(host.rect());
    int belowClicks = 0;
    QObject::connect(&below, &QPushButton::pressed, [&belowClicks] { ++belowClicks; });
    // Created after the page button and therefore stacked above it. A click reaches the button
    // only where the layer leaves its area open.
    InlineEditLayerView layer(&host);
    layer.setGeometry(host.rect());
    QPushButton chrome(&layer);
    chrome.setGeometry(50, 50, 60, 30);
    int chromeClicks = 0;
    QObject::connect(&chrome, &QPushButton::pressed, [&chromeClicks] { ++chromeClicks; });
    int outside = 0;
    layer.onClickOutside = [&outside] { ++outside; };
    layer.outsideClickRect = QRectF(0, 0, 200, 300);
    // Refreshed last, once the chrome's geometry and the outside area are both in place.
    layer.updateHitRegion();
    host.show();

    // The counters are never reset, so the expected numbers are running totals.
    const struct {
        QPoint at;
        Qt::MouseButton button;
        int outside, chrome, below;
    } cases[] = {
        {{70, 60}, Qt::LeftButton, 0, 1, 0},   // a button of the chrome takes its own click
        {{150, 200}, Qt::LeftButton, 1, 1, 0}, // beside the chrome, inside the area
        {{150, 220}, Qt::RightButton, 2, 1, 0},
        {{300, 200}, Qt::LeftButton, 2, 1, 1}, // outside the area: the page below
    };
    for (const auto& c : cases) {
        // childAt respects widget masks and so finds the widget that a real click would hit. QTest
        // sends the click straight to the widget it is given, so this lookup is what puts the hit
        // region to the test.
        QWidget* target = host.childAt(c.at);
        ASSERT_TRUE(target);
        QTest::mouseClick(target, c.button, {}, target->mapFrom(&host, c.at));
        EXPECT_EQ(outside, c.outside) << c.at.x() << "," << c.at.y();
        EXPECT_EQ(chromeClicks, c.chrome);
        EXPECT_EQ(belowClicks, c.below);
    }
    EXPECT_TRUE(layer.takesClickAt(QPointF(150, 200)));
    EXPECT_FALSE(layer.takesClickAt(QPointF(70, 60)));
}

TEST(InlineEditChrome, findScrollViewSearchesDepthFirst)
{
    QWidget root;
    auto* first = new QWidget(&root);
    auto* nested = new QScrollArea(first);
    auto* later = new QScrollArea(&root);
    // The nested area sits one level deeper than the other but in the first branch. A search level
    // by level would return the later one.
    EXPECT_EQ(findScrollView(&root), nested);
    // The search goes down only: the viewport's own parent is a scroll area, yet it is not
    // returned.
    EXPECT_EQ(findScrollView(later->viewport()), nullptr);
}

TEST(InlineEditChrome, theRoundHandleReportsMovementsWithYUpward)
{
    QWidget window;
    window.resize(300, 200);
    DragHandleView handle(&window);
    handle.setGeometry(100, 100, 30, 30);
    std::vector<QSizeF> heard;
    handle.onDrag = [&heard](QSizeF m) { heard.push_back(m); };
    window.show();
    auto moveTo = [&handle](QPoint to) {
        QMouseEvent move(QEvent::MouseMove, QPointF(to), handle.mapToGlobal(QPointF(to)), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&handle, &move);
    };
    moveTo(QPoint(20, 20)); // no press: nothing
    QTest::mousePress(&handle, Qt::LeftButton, {}, QPoint(10, 10));
    moveTo(QPoint(14, 20)); // right 4, down 10
    moveTo(QPoint(14, 15));
    QTest::mouseRelease(&handle, Qt::LeftButton, {}, QPoint(14, 15));
    moveTo(QPoint(30, 30)); // after the release: nothing
    // Each step is measured from the previous position with y turned round: down 10 gives -10, and
    // going back up from 20 to 15 gives 5. The release itself reports no movement.
    EXPECT_EQ(heard, (std::vector<QSizeF>{QSizeF(4, -10), QSizeF(0, 5)}));
    EXPECT_FALSE(handle.isDragging());
    handle.setSymbol(DragHandleView::Symbol::resize);
    EXPECT_EQ(handle.cursor().shape(), Qt::CrossCursor);
}
