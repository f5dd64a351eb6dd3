/*
 * Checks the geometry the canvas computes for selection frames, without rendering a pixel. Boxes
 * are written in canvas coordinates, with y growing downwards, and a helper turns them into page
 * space; the canvas must turn them back. selectionHandles gets the annotation as an argument,
 * while the group frame is read from the store's multi-selection. The side of the rotation knob
 * can carry over from one call to the next while the tool state says a drag is running, so the
 * order of calls matters there.
 */
#include "tools/support/CanvasFixture.h"

#include <gtest/gtest.h>

using namespace davu;
using namespace davu::test;
using SelectionPolicy::HandleSet;

namespace {

// A box on the canvas at (x, y, w, h), given in page space of the letter page.
template <typename K> K at(double x, double y, double w, double h)
{
    K k;
    k.id = QUuid::createUuid();
    // Page space counts y from the bottom of the 792-point page, so a canvas top of 400 with
    // height 10 becomes a page y of 382.
    k.bounds = QRectF(x, 792 - y - h, w, h);
    k.color = QStringLiteral("#FF0000");
    return k;
}

} // namespace

TEST(CanvasFrames, SmallAnnotationsGetAMinimumFrameCentredOnThem)
{
    CanvasFixture f;
    const auto image = at<ImageAnnotation>(300, 400, 10, 10);
    const auto h = f.canvas.selectionHandles(image, 0);
    EXPECT_EQ(h.realRect, QRectF(300, 400, 10, 10));
    // The frame grows to 30 by 30 about the annotation's centre (305, 405), hence 290 and 390.
    // realRect keeps the true size, so code that needs the real bounds must not read the frame.
    EXPECT_EQ(h.frame.rect, QRectF(290, 390, 30, 30));
    EXPECT_EQ(h.frame.handleSet, HandleSet::cornersLocked);
    EXPECT_EQ(h.frame.visible, (QSet<EditFrameHandle>{EditFrameHandle::nw, EditFrameHandle::se}));
    EXPECT_TRUE(h.frame.hasKnob);
    EXPECT_EQ(h.frame.knob, QPointF(305, 390 - 34));
    EXPECT_EQ(h.frame.stemBase, QPointF(305, 390));
}

TEST(CanvasFrames, CanvasRectTurnsWithTheAnnotation)
{
    CanvasFixture f;
    auto image = at<ImageAnnotation>(100, 100, 200, 50);
    image.rotation = 90;
    // A quarter turn about the fixed centre (200, 125) swaps width and height; the result is the
    // upright box around the turned annotation.
    const QRectF r = f.canvas.canvasRect(image, 0);
    EXPECT_NEAR(r.width(), 50, 1e-9);
    EXPECT_NEAR(r.height(), 200, 1e-9);
    EXPECT_NEAR(r.center().x(), 200, 1e-9);
    EXPECT_NEAR(r.center().y(), 125, 1e-9);
}

TEST(CanvasFrames, KnobGoesBelowOnlyWhenItCannotShowAbove)
{
    struct Case {
        const char* name;
        double y;
        bool below;
    };
    // The knob sits 34 above the frame. For a box at y 5 that would be -29, off the page, so it
    // goes below; at y 700 it still fits at 666, and above is preferred whenever it fits.
    const Case cases[] = {
        {"room above", 300, false},
        {"at the top of the page", 5, true},
        {"near the bottom too, with room above", 700, false},
    };
    for (const Case& c : cases) {
        CanvasFixture f;
        const auto image = at<ImageAnnotation>(300, c.y, 50, 50);
        const auto h = f.canvas.selectionHandles(image, 0);
        EXPECT_EQ(h.frame.knobBelow, c.below) << c.name;
        EXPECT_EQ(h.frame.knobSide, c.below ? 2 : 0) << c.name;
    }
}

TEST(CanvasFrames, KnobKeepsItsSideWhileTheDragRuns)
{
    CanvasFixture f;
    auto image = at<ImageAnnotation>(300, 300, 50, 50);
    f.store->addAnnotation(image);
    // Asked before the drag starts, so the same answer during the drag is a side carried over and
    // not a fresh choice.
    EXPECT_FALSE(f.canvas.selectionHandles(image, 0).frame.knobBelow);
    f.toolState->setInteracting(true);
    // moveTop sets the smaller y, which is the lower edge in page space: 737 with height 50 puts
    // the canvas top at 5, where a fresh choice would be below.
    image.bounds.moveTop(792 - 5 - 50); // dragged to the top edge
    EXPECT_FALSE(f.canvas.selectionHandles(image, 0).frame.knobBelow);
    f.toolState->setInteracting(false);
    EXPECT_TRUE(f.canvas.selectionHandles(image, 0).frame.knobBelow) << "decided afresh after the drag";
}

TEST(CanvasFrames, LockedAnnotationsOfferNothingToGrab)
{
    CanvasFixture f;
    auto line = at<ShapeAnnotation>(100, 100, 100, 100);
    line.shapeType = ShapeType::line;
    line.startPoint = QPointF(100, 692);
    line.endPoint = QPointF(200, 592);
    auto poly = at<PolyShapeAnnotation>(100, 300, 100, 100);
    poly.vertices = {QPointF(100, 392), QPointF(200, 392), QPointF(150, 492)};
    auto image = at<ImageAnnotation>(300, 300, 100, 100);
    // Each annotation is framed open and then locked, to show that locking takes away the handles
    // and knob but leaves the rectangle as it was. The line and polygon must still be unlocked
    // after the loop.
    for (AnyAnnotation a : std::vector<AnyAnnotation>{line, poly, image}) {
        const auto open = f.canvas.selectionHandles(a, 0).frame;
        a.base().isLocked = true;
        const auto locked = f.canvas.selectionHandles(a, 0).frame;
        EXPECT_TRUE(locked.locked);
        EXPECT_EQ(locked.handleSet, HandleSet::none);
        EXPECT_FALSE(locked.hasKnob);
        EXPECT_FALSE(locked.knob);
        EXPECT_TRUE(locked.visible.isEmpty());
        EXPECT_TRUE(locked.vertexCenters.empty());
        EXPECT_TRUE(locked.plusCenters.empty());
        EXPECT_EQ(locked.rect, open.rect);
    }
    // Unlocked: the line offers its two ends, the polygon its vertices and
    // one insertion marker per edge, closing edge included.
    const auto lineFrame = f.canvas.selectionHandles(line, 0).frame;
    EXPECT_EQ(lineFrame.vertexCenters, (std::vector<QPointF>{{100, 100}, {200, 200}}));
    EXPECT_TRUE(lineFrame.plusCenters.empty());
    EXPECT_FALSE(lineFrame.hasKnob);
    const auto polyFrame = f.canvas.selectionHandles(poly, 0).frame;
    EXPECT_EQ(polyFrame.vertexCenters.size(), 3u);
    EXPECT_EQ(polyFrame.plusCenters.size(), 3u);
}

TEST(CanvasFrames, GroupFrameCoversTheFirstMembersPageOnly)
{
    CanvasFixture f({letterPage(), letterPage()}, 1, QSize(612, 1700));
    auto a = at<ImageAnnotation>(100, 100, 50, 50);
    auto b = at<ImageAnnotation>(300, 200, 50, 50);
    // Almost a full page in size, so counting it by mistake would clearly enlarge the group
    // rectangle.
    auto elsewhere = at<ImageAnnotation>(0, 0, 600, 700);
    elsewhere.pageIndex = 1;
    f.store->addAnnotation(a);
    f.store->addAnnotation(b);
    f.store->addAnnotation(elsewhere);
    f.store->setMultiSelection({a.id, b.id, elsewhere.id});
    const auto group = f.canvas.groupSelectionHandles();
    ASSERT_TRUE(group);
    EXPECT_EQ(group->page, 0);
    // The union of the two boxes on page 0 runs from (100, 100) to (350, 250).
    EXPECT_EQ(group->groupRect, QRectF(100, 100, 250, 150));
    EXPECT_EQ(group->frame.handleSet, HandleSet::box8);
    EXPECT_TRUE(group->frame.hasKnob);

    // Locked members only: no handles, no knob.
    f.store->setLocked({a.id, b.id}, true);
    // The image on page 1 is still selected and unlocked, but it has no say in whether this page's
    // frame is locked.
    const auto locked = f.canvas.groupSelectionHandles();
    ASSERT_TRUE(locked);
    EXPECT_TRUE(locked->frame.locked);
    EXPECT_TRUE(locked->frame.visible.isEmpty());
    EXPECT_FALSE(locked->frame.knob);

    f.store->clearMultiSelection();
    EXPECT_FALSE(f.canvas.groupSelectionHandles());
    EXPECT_FALSE(f.canvas.groupKnobStateValid);
}

TEST(CanvasFrames, VisiblePageRectFallsBackToTheCanvasWhenThePageIsOutOfSight)
{
    CanvasFixture f({letterPage()}, 1, QSize(400, 300));
    EXPECT_EQ(f.canvas.visiblePageRect(0), QRectF(0, 0, 400, 300));
    f.pages->origin = QPointF(50, 20);
    // What remains is the overlap of page and canvas: 400 - 50 = 350 wide and 300 - 20 = 280 high.
    EXPECT_EQ(f.canvas.visiblePageRect(0), QRectF(50, 20, 350, 280));
    // At y 2000 nothing overlaps, and the caller gets the whole canvas instead of an empty
    // rectangle.
    f.pages->origin = QPointF(0, 2000);
    EXPECT_EQ(f.canvas.visiblePageRect(0), QRectF(0, 0, 400, 300));
}
