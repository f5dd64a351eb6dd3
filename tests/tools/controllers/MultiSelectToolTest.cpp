/*
 * Exercises a tool that works on several annotations at once: selecting by marquee and click,
 * moving, stretching and turning the group, arrow and delete keys, the size label and snapping.
 * Most tests load shapes into a fresh fixture, set the selection in the store, send press, drag
 * and release at canvas points, and compare the resulting geometry in page space, where y grows
 * upwards. Handle and knob positions are copied from the canvas before the gesture, so expected
 * values rest on the starting group. Changed geometry is read before undoAll, because that call
 * counts the steps and also puts the shapes back.
 */
#include "tools/controllers/MultiSelectToolController.h"
#include "tools/controllers/SelectToolController.h"

#include "tools/support/SelectFixture.h"

#include <gtest/gtest.h>

using namespace davu;
using namespace davu::test;

namespace {

using MultiFixture = SelectFixture<MultiSelectToolController>;

// The result is in page space. An empty id list gives a null rectangle.
QRectF unionOf(MultiFixture& f, const std::vector<QUuid>& ids)
{
    // A null rectangle marks that no member has been taken yet, so the origin never becomes part
    // of the union.
    QRectF r;
    for (const QUuid& id : ids)
        r = r.isNull() ? f.current(id).bounds() : r.united(f.current(id).bounds());
    return r;
}

// A point on a circle about c at an angle measured clockwise from straight up.
QPointF around(QPointF c, double radius, double degrees)
{
    // Canvas y grows downwards, so 0 degrees gives (0, -radius), straight up, and 90 degrees gives
    // (radius, 0), to the right.
    const double a = (degrees - 90) * M_PI / 180;
    return c + radius * QPointF(std::cos(a), std::sin(a));
}

} // namespace

// The size of the drag separates a marquee from a click: 4 × 4 on paper and 2.9 points on the
// group body both count as clicks, while a marquee 3 wide and 100 high still selects. A marquee
// replaces the selection; a click toggles one annotation or, on empty paper, clears them all.
TEST(MultiSelect, MarqueeAndClickTable)
{
    struct Case {
        const char* name;
        QSet<int> before; // indexes into the annotations
        // Canvas points of press and release; equal points make a plain click. The point (355,
        // 125) lies 5 points to the right of annotation 1, whose edge is at 350, and still hits
        // it.
        QPointF from, to;
        QSet<int> after;
    };
    // 0 at canvas (100, 100, 50, 50), 1 at (300, 100, 50, 50), 2 at (100, 400, 50, 50).
    const std::vector<Case> cases = {
        {"marquee over two", {}, {80, 80}, {360, 200}, {0, 1}},
        {"thin marquee still selects", {}, {120, 60}, {123, 160}, {0}},
        {"marquee replaces the selection", {2}, {280, 60}, {400, 200}, {1}},
        {"4 × 4 marquee is a click on empty paper", {0}, {500, 600}, {504, 604}, {}},
        {"click beside an annotation adds it", {0}, {355, 125}, {355, 125}, {0, 1}},
        {"click on a selected one removes it", {0, 1}, {320, 120}, {320, 120}, {0}},
        {"2.9 point drag on the group body is a click", {0, 1}, {125, 125}, {127.9, 125}, {1}},
        {"click on empty paper clears", {0, 1}, {500, 600}, {500, 600}, {}},
    };
    for (const Case& c : cases) {
        MultiFixture f;
        const std::vector<ShapeAnnotation> list = {rectangleShape(100, 100, 50, 50), rectangleShape(300, 100, 50, 50),
                                                   rectangleShape(100, 400, 50, 50)};
        f.load({list[0], list[1], list[2]});
        // The ids exist only once the shapes are built, so the index sets of the table are
        // translated here for each case.
        QSet<QUuid> before, after;
        for (int i : c.before)
            before.insert(list[size_t(i)].id);
        for (int i : c.after)
            after.insert(list[size_t(i)].id);
        f.store->setMultiSelection(before);
        f.gesture(c.from, c.to);
        EXPECT_EQ(f.store->multiSelectedIDs(), after) << c.name;
        // The marquee belongs to the running gesture and must be gone after the release, also when
        // the drag turned out to be a click.
        EXPECT_FALSE(f.canvas.marqueeRect.has_value()) << c.name;
        // Changing the selection must not record an undo step.
        EXPECT_EQ(f.undoAll(), 0) << c.name;
    }
}

// A selection does not span pages. With a selected on the first page, the first click on b only
// clears, and it takes a second click at the same point to select b.
TEST(MultiSelect, ClickOnAnotherPageClearsFirst)
{
    MultiFixture f({letterPage(), letterPage()});
    auto a = rectangleShape(100, 100, 50, 50);
    auto b = rectangleShape(100, 100, 50, 50);
    b.pageIndex = 1;
    f.load({a, b});
    f.store->setMultiSelection({a.id});
    // Both shapes have the same bounds on their own pages, so the canvas has to supply where b is
    // shown on the second page.
    const QPointF onB = f.canvas.canvasRect(b, 1).center();
    f.click(onB);
    EXPECT_TRUE(f.store->multiSelectedIDs().isEmpty());
    f.click(onB);
    EXPECT_EQ(f.store->multiSelectedIDs(), QSet<QUuid>{b.id});
}

// Each group gesture ends with the expected geometry and one undo step.
TEST(MultiSelect, GroupGestureTable)
{
    struct Case {
        const char* name;
        std::function<QPointF(const SelectionHandleLayout::Frame&)> from;
        // Canvas offset from press to release. A positive y goes down the screen and so lowers the
        // page y: the move by (30, 40) takes the group's y from 602 to 562.
        QPointF travel;
        Qt::KeyboardModifiers mods;
        QRectF group; // page space union afterwards
    };
    // Members at canvas (100, 100, 40, 40) and (160, 150, 40, 40): a group
    // 100 × 90, page x 100…200, y 602…692.
    const auto e = [](const auto& fr) { return fr.centers.value(EditFrameHandle::e); };
    const auto se = [](const auto& fr) { return fr.centers.value(EditFrameHandle::se); };
    // If the frame is centred on the group, its middle (150, 145) falls in the gap between the
    // members; the offset leads to (125, 125), on the first one.
    const auto body = [](const auto& fr) { return fr.rect.center() + QPointF(-25, -20); };
    // Shift on the corner: the travel projected onto the diagonal.
    const double proportional = 1 + 50.0 * 100 / (100 * 100 + 90 * 90);
    // The stretch is limited at both ends: 2000 points outwards stop at ten times the width, 1000,
    // and 200 points inwards stop at 8 instead of turning the group over. With Alt the 10 points
    // count on both sides, so x 100…200 becomes 90…210.
    const std::vector<Case> cases = {
        {"move", body, {30, 40}, {}, QRectF(130, 562, 100, 90)},
        {"east handle out to ten times", e, {2000, 0}, {}, QRectF(100, 602, 1000, 90)},
        {"east handle in to 8 points", e, {-200, 0}, {}, QRectF(100, 602, 8, 90)},
        {"corner with Shift keeps proportions", se, {50, 0}, Qt::ShiftModifier,
         QRectF(100, 692 - 90 * proportional, 100 * proportional, 90 * proportional)},
        {"east handle with Alt grows about the centre", e, {10, 0}, Qt::AltModifier, QRectF(90, 602, 120, 90)},
    };
    for (const Case& c : cases) {
        MultiFixture f;
        auto a = rectangleShape(100, 100, 40, 40);
        auto b = rectangleShape(160, 150, 40, 40);
        f.load({a, b});
        f.store->setMultiSelection({a.id, b.id});
        const auto group = f.canvas.groupSelectionHandles();
        ASSERT_TRUE(group.has_value());
        const QPointF from = c.from(group->frame);
        f.gesture(from, from + c.travel, c.mods);
        expectRectNear(unionOf(f, {a.id, b.id}), c.group, 1e-6, c.name);
        EXPECT_FALSE(f.toolState().isInteracting()) << c.name;
        // One step for the whole group, not one for each member. Undoing it must bring both
        // members back exactly, hence the comparison without a tolerance below.
        EXPECT_EQ(f.undoAll(), 1) << c.name;
        EXPECT_EQ(f.current(a.id).bounds(), a.bounds) << c.name;
        EXPECT_EQ(f.current(b.id).bounds(), b.bounds) << c.name;
    }
}

// A gesture that changes nothing in the end must not leave an undo step, whether it returned to
// its start or had only locked members to work on.
TEST(MultiSelect, BackToTheStartAndLockedGroupsLeaveNoStep)
{
    MultiFixture f;
    auto a = rectangleShape(100, 100, 40, 40);
    auto b = rectangleShape(160, 150, 40, 40);
    f.load({a, b});
    f.store->setMultiSelection({a.id, b.id});
    f.press({130, 130});
    f.drag({170, 170});
    // Checked in the middle of the drag to prove that a gesture really began; otherwise the zero
    // undo count below would also hold for a press that did nothing.
    EXPECT_TRUE(f.tool.hasOpenGesture());
    f.drag({130, 130});
    f.release({130, 130});
    EXPECT_EQ(f.current(a.id).bounds(), a.bounds);
    EXPECT_EQ(f.undoAll(), 0);

    f.store->setLocked({a.id, b.id}, true);
    // Emptying the stack makes the final count cover the gesture alone and not the locking.
    f.store->undoManager().removeAllActions();
    const auto group = f.canvas.groupSelectionHandles();
    ASSERT_TRUE(group.has_value());
    const QPointF se = group->frame.centers.value(EditFrameHandle::se);
    f.press(se);
    // A locked group still has handles, but pressing its corner starts a move instead of a
    // stretch, and that move then leaves both members in place.
    EXPECT_TRUE(std::holds_alternative<MultiSelectToolController::Move>(f.tool.mode()));
    f.drag(se + QPointF(50, 50));
    f.release(se + QPointF(50, 50));
    EXPECT_EQ(f.current(a.id).bounds(), a.bounds);
    EXPECT_EQ(f.current(b.id).bounds(), b.bounds);
    EXPECT_EQ(f.undoAll(), 0);
}

// Stretching the group places the centre of each member by the group factor, while the size
// follows the kind: the image grows in both directions, upright text only in width, text turned by
// 30 degrees in both, and the note not at all.
TEST(MultiSelect, StretchingScalesMembersByTheirKind)
{
    MultiFixture f;
    auto image = boxed<ImageAnnotation>(100, 100, 40, 20);
    auto text = boxed<FreeTextAnnotation>(200, 100, 40, 20);
    auto turned = boxed<FreeTextAnnotation>(300, 100, 40, 20);
    turned.rotation = 30;
    auto note = boxed<StickyNoteAnnotation>(400, 60, 20, 20);
    f.load({image, text, turned, note});
    f.store->setMultiSelection({image.id, text.id, turned.id, note.id});
    const auto group = f.canvas.groupSelectionHandles();
    ASSERT_TRUE(group.has_value());
    const QPointF e = group->frame.centers.value(EditFrameHandle::e);
    const double width = group->groupRect.width();
    // Pulling the east handle out by the group's own width doubles it.
    f.gesture(e, e + QPointF(width, 0)); // horizontal factor 2
    const double left = group->groupRect.left();
    // Distances from the fixed left edge double. The text with its centre at 220 in a group
    // starting at 100 ends at 100 + 2 × 120 = 340. Canvas x can be used for page bounds because
    // the two agree on this unturned first page.
    auto centreX = [&](const QRectF& r) { return left + 2 * (r.center().x() - left); };
    struct Expect {
        const char* name;
        QUuid id;
        QSizeF size;
        QRectF before;
    };
    const Expect expects[] = {
        {"image, aspect kept", image.id, {80, 40}, image.bounds},
        {"free text, width only", text.id, {80, 20}, text.bounds},
        {"turned free text, both ways", turned.id, {80, 40}, turned.bounds},
        {"note, moved only", note.id, {20, 20}, note.bounds},
    };
    for (const Expect& x : expects) {
        const QRectF r = f.current(x.id).bounds();
        EXPECT_NEAR(r.width(), x.size.width(), 1e-6) << x.name;
        EXPECT_NEAR(r.height(), x.size.height(), 1e-6) << x.name;
        EXPECT_NEAR(r.center().x(), centreX(x.before), 1e-6) << x.name;
        // Only the east handle moved, so centres keep their height even where a member grew
        // taller.
        EXPECT_NEAR(r.center().y(), x.before.center().y(), 1e-6) << x.name;
    }
}

// Dragging the knob turns the group about its centre. The image takes on the angle, the note stays
// upright and only travels along the circle.
TEST(MultiSelect, KnobRotationSnapsTicksAndTurnsMembersAboutTheCentre)
{
    MultiFixture f;
    auto image = boxed<ImageAnnotation>(100, 200, 60, 40);
    auto note = boxed<StickyNoteAnnotation>(300, 300, 20, 20);
    f.load({image, note});
    f.store->setMultiSelection({image.id, note.id});
    const auto group = f.canvas.groupSelectionHandles();
    ASSERT_TRUE(group.has_value());
    // Taken before the turn and kept for all steps, since the pointer angles and the expected
    // circle refer to the starting centre.
    const QPointF c = group->groupRect.center();
    f.press(*group->frame.knob);
    struct Step {
        double degrees;
        double applied;
        int ticks;
    };
    // The steps run in one drag and the tick count adds up, so their order matters. 88.5 is pulled
    // to 90 and ticks; 100 is free and silent; 91 is pulled to 90 again and ticks a second time.
    // 45 neither snaps nor ticks.
    const Step steps[] = {{20, 20, 0}, {45, 45, 0}, {88.5, 90, 1}, {100, 100, 1}, {91, 90, 2}, {30, 30, 2}};
    for (const Step& s : steps) {
        // Only the direction from the centre matters for the angle; the radius of 150 is
        // arbitrary.
        f.drag(around(c, 150, s.degrees));
        EXPECT_NEAR(f.current(image.id).rotation(), s.applied, 1e-6) << s.degrees;
        EXPECT_EQ(f.ticks, s.ticks) << s.degrees;
    }
    f.release(around(c, 150, 30));
    EXPECT_EQ(f.current(note.id).rotation(), 0);
    const QPointF centre = GestureKit::canvasToPage(f.context, 0, c);
    const QPointF was = note.bounds.center() - centre;
    const QPointF now = f.current(note.id).bounds().center() - centre;
    // An unchanged distance from the centre shows that the note was carried round and not shifted.
    EXPECT_NEAR(std::hypot(now.x(), now.y()), std::hypot(was.x(), was.y()), 1e-6);
    // Page y points up, so a clockwise turn on screen lowers the angle from atan2; the old angle
    // minus the new one is therefore +30 degrees.
    EXPECT_NEAR(std::atan2(was.y(), was.x()) - std::atan2(now.y(), now.x()), 30 * M_PI / 180, 1e-6)
        << "clockwise on screen";
    EXPECT_EQ(f.undoAll(), 1);

    // With Shift the turn goes in 15 degree steps.
    f.press(*group->frame.knob, Qt::ShiftModifier);
    // The change from 15 to 30 lies halfway, at 22.5, so 22 gives 15 and 23 gives 30. The 1 degree
    // further down rounds to 0.
    f.drag(around(c, 150, 22), Qt::ShiftModifier);
    EXPECT_NEAR(f.current(image.id).rotation(), 15, 1e-6);
    f.drag(around(c, 150, 23), Qt::ShiftModifier);
    EXPECT_NEAR(f.current(image.id).rotation(), 30, 1e-6);
    f.drag(around(c, 150, 1), Qt::ShiftModifier);
    f.release(around(c, 150, 1), Qt::ShiftModifier);
    EXPECT_EQ(f.undoAll(), 0) << "back at 0: nothing changed";
}

// Rotation events carry increments that are summed from the first one. The turn shows once the sum
// has passed the threshold, and a gesture that began outside the group is refused to its end.
TEST(MultiSelect, TrackpadRotationWaitsForFiveDegreesAndIgnoresStartsOutside)
{
    using Phase = ToolRotateGesture::Phase;
    MultiFixture f;
    auto image = boxed<ImageAnnotation>(100, 200, 60, 40);
    auto other = boxed<ImageAnnotation>(200, 200, 60, 40);
    f.load({image, other});
    f.store->setMultiSelection({image.id, other.id});
    const QPointF inside = f.canvas.groupSelectionHandles()->groupRect.center();
    // The starting event counts too: 1 + 2 = 3 stays below the threshold, 1 + 2 + 3 = 6 passes it.
    EXPECT_TRUE(f.tool.rotate({Phase::began, 1, inside, false}));
    EXPECT_TRUE(f.tool.rotate({Phase::changed, 2, inside, false}));
    EXPECT_EQ(f.current(image.id).rotation(), 0) << "3 degrees: nothing yet";
    EXPECT_TRUE(f.tool.rotate({Phase::changed, 3, inside, false}));
    EXPECT_NEAR(f.current(image.id).rotation(), 6, 1e-9) << "the whole total at once";
    EXPECT_TRUE(f.tool.rotate({Phase::ended, 0, inside, false}));
    EXPECT_EQ(f.undoAll(), 1);

    EXPECT_FALSE(f.tool.rotate({Phase::began, 10, {600, 900}, false}));
    // The pointer is now inside, but the start decides, so the rest of the gesture is refused as
    // well.
    EXPECT_FALSE(f.tool.rotate({Phase::changed, 10, inside, false}));
    EXPECT_FALSE(f.tool.rotate({Phase::ended, 0, inside, false}));
    EXPECT_EQ(f.current(image.id).rotation(), 0);
}

// Arrow keys follow the screen, not the page axes: 1 point, or 10 with Shift. Locked members of
// the selection are neither moved nor deleted.
TEST(MultiSelect, KeysNudgeAndDelete)
{
    for (int rotation : {0, 90}) {
        MultiFixture f({letterPage(rotation)});
        auto a = rectangleShape(40, 40, 40, 40);
        auto b = rectangleShape(100, 40, 40, 40);
        auto locked = rectangleShape(200, 40, 40, 40);
        locked.isLocked = true;
        f.load({a, b, locked});
        f.store->setMultiSelection({a.id, b.id, locked.id});
        // With Control the arrow is not taken, so the offsets below come only from the two keys
        // that follow.
        EXPECT_FALSE(f.tool.keyDown({Qt::Key_Up, Qt::ControlModifier}));
        EXPECT_TRUE(f.key(Qt::Key_Up));
        EXPECT_TRUE(f.key(Qt::Key_Right, Qt::ShiftModifier));
        // Upright, Up adds 1 to y and Right adds 10 to x. On a page turned by 90 degrees, up on
        // screen is towards smaller page x and right is towards larger page y, which gives (-1,
        // 10).
        const QPointF expected = rotation == 0 ? QPointF(10, 1) : QPointF(-1, 10);
        EXPECT_NEAR(f.current(a.id).bounds().left() - a.bounds.left(), expected.x(), 1e-9) << rotation;
        EXPECT_NEAR(f.current(b.id).bounds().top() - b.bounds.top(), expected.y(), 1e-9) << rotation;
        EXPECT_EQ(f.current(locked.id).bounds(), locked.bounds) << rotation;
        EXPECT_TRUE(f.key(Qt::Key_Backspace));
        EXPECT_FALSE(f.store->annotationWithID(a.id).has_value());
        EXPECT_FALSE(f.store->annotationWithID(b.id).has_value());
        EXPECT_TRUE(f.store->annotationWithID(locked.id).has_value()) << "locked ones stay";
    }
}

// While a group drag is open the members must stay in the store. The arrow key is passed on,
// Delete is taken without effect, and a direct call to deleteSelection does nothing either.
TEST(MultiSelect, DeleteDuringAGroupDragRemovesNothing)
{
    MultiFixture f;
    auto a = rectangleShape(100, 100, 40, 40);
    auto b = rectangleShape(160, 150, 40, 40);
    f.load({a, b});
    f.store->setMultiSelection({a.id, b.id});
    f.press({130, 130});
    f.drag({170, 130});
    EXPECT_FALSE(f.tool.keyDown({Qt::Key_Right}));
    EXPECT_TRUE(f.key(Qt::Key_Delete));
    f.tool.deleteSelection();
    EXPECT_TRUE(f.store->annotationWithID(a.id).has_value());
    f.release({170, 130});
    // The single step is the drag itself, which finished normally despite the keys.
    EXPECT_EQ(f.undoAll(), 1);
    EXPECT_EQ(f.current(a.id).bounds(), a.bounds);
    EXPECT_EQ(f.current(b.id).bounds(), b.bounds);
}

// The group is 100 × 100, so pulling the shown east side by 10 must read 110 × 100; a label made
// from the page axes would read 100 × 110.
TEST(MultiSelect, SizeLabelReadsAsShownOnATurnedPage)
{
    MultiFixture f({letterPage(90)});
    auto a = rectangleShape(40, 40, 100, 40);
    auto b = rectangleShape(40, 100, 100, 40);
    f.load({a, b});
    f.store->setMultiSelection({a.id, b.id});
    const auto group = f.canvas.groupSelectionHandles();
    ASSERT_TRUE(group.has_value());
    const QPointF e = group->frame.centers.value(EditFrameHandle::e);
    f.press(e);
    f.drag(e + QPointF(10, 0));
    ASSERT_TRUE(f.canvas.dragLabel().has_value());
    // The handles were copied before the press, so this is the starting size and the 10 points
    // have to be added.
    const QRectF shown = group->groupRect;
    EXPECT_EQ(*f.canvas.dragLabel(),
              QStringLiteral("%1 × %2 pt").arg(qRound(shown.width() + 10)).arg(qRound(shown.height())));
    f.release(e + QPointF(10, 0));
}

// One annotation moved alone and moved as a group of one lands in the same
// place, with the same guides: the snap correction follows one rule.
TEST(MultiSelect, SnapBehavesAsForOneAnnotation)
{
    // The travel (5, 2) would put the left edge at 105; snapping to the fixed shape takes it back
    // to 100.
    const QPointF from(140, 340), to(145, 342);
    QRectF single, group;
    std::vector<std::pair<QPointF, QPointF>> singleGuides, groupGuides;
    {
        SelectFixture<SelectToolController> f;
        auto fixed = rectangleShape(100, 100, 80, 80);
        auto moving = rectangleShape(100, 300, 80, 80);
        f.load({fixed, moving});
        f.store->select(moving.id);
        f.press(from);
        f.drag(to);
        // Guides are read while the drag is still open, before the release can end it.
        singleGuides = f.canvas.snapGuideSegments;
        f.release(to);
        single = f.current(moving.id).bounds();
    }
    {
        MultiFixture f;
        auto fixed = rectangleShape(100, 100, 80, 80);
        auto moving = rectangleShape(100, 300, 80, 80);
        f.load({fixed, moving});
        f.store->setMultiSelection({moving.id});
        f.press(from);
        f.drag(to);
        groupGuides = f.canvas.snapGuideSegments;
        f.release(to);
        group = f.current(moving.id).bounds();
    }
    EXPECT_NEAR(single.left(), 100, 1e-6);
    expectRectNear(group, single);
    EXPECT_EQ(groupGuides, singleGuides);
    // Without this the comparison above would also pass if neither tool had shown a guide.
    EXPECT_FALSE(singleGuides.empty());
}
