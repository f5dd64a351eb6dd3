/*
 * Feeds rotation input to the select tool and checks the angle stored, the snap ticks and the
 * number of undo steps. The helper step builds one event, and turn sends a whole gesture and then
 * closes the undo group. Each test makes its own fixture, loads an annotation and selects it
 * before any gesture, since the tool turns the selection. Undoing comes last, because it takes the
 * annotation back to where it started.
 */
#include "tools/controllers/SelectToolController.h"

#include "tools/support/SelectFixture.h"

#include <gtest/gtest.h>

using namespace davu;
using namespace davu::test;

namespace {

using Fixture = SelectFixture<SelectToolController>;
using Phase = ToolRotateGesture::Phase;

// The degrees are the change since the previous event, not a running total; the tool adds them up.
ToolRotateGesture step(Phase phase, double degrees, QPointF at, bool shift = false)
{
    return {phase, degrees, at, shift};
}

// Feeds the steps of one trackpad gesture; the last one ends it.
std::vector<bool> turn(Fixture& f, QPointF at, const std::vector<double>& steps, bool shift = false)
{
    std::vector<bool> used;
    for (size_t i = 0; i < steps.size(); ++i) {
        // The first step is tested first, so a list of one step would send only began and leave
        // the gesture open. Callers pass two or more.
        const Phase phase = i == 0 ? Phase::began : i + 1 == steps.size() ? Phase::ended : Phase::changed;
        used.push_back(f.tool.rotate(step(phase, steps[i], at, shift)));
    }
    // The group has to be closed before a caller counts undo steps, so that the whole gesture
    // counts as one.
    f.store->undoManager().closeGroup();
    return used;
}

} // namespace

TEST(SelectRotation, TrackpadTable)
{
    struct Case {
        const char* name;
        double start;
        std::vector<double> steps;
        bool shift;
        double rotation;
        int undoSteps;
        int ticks;
    };
    // Steps add up to a raw angle. 2 + 2 = 4 does nothing, while 2 + 3 = 5 turns by the full 5, so
    // the dead zone is not subtracted. 50 + 39 = 89 snaps to 90; 4 more gives 93, which leaves the
    // snap, and -3 returns to 90 for a second tick. With Shift, 74 becomes 75 and 88 becomes 90.
    // 170 + 20 = 190 is stored as -170.
    const std::vector<Case> cases = {
        {"4 degrees stay in the dead zone", 0, {0, 2, 2, 0}, false, 0, 0, 0},
        {"5 degrees turn at once", 0, {0, 2, 3, 0}, false, 5, 1, 0},
        {"near 90 snaps and ticks once", 0, {0, 50, 39, 0}, false, 90, 1, 1},
        {"past the window and back ticks again", 0, {0, 50, 39, 4, -3, 0}, false, 90, 1, 2},
        {"with Shift 75 is no cardinal", 0, {0, 40, 34, 0}, true, 75, 1, 0},
        {"with Shift 90 is", 0, {0, 40, 48, 0}, true, 90, 1, 1},
        {"already at 90 ticks only on coming back", 90, {0, 6, -6, 0}, false, 90, 0, 1},
        {"wraps past 180, ticking at 180", 170, {0, 10, 10, 0}, false, -170, 1, 1},
    };
    for (const Case& c : cases) {
        Fixture f;
        auto image = boxed<ImageAnnotation>(150, 200, 200, 100);
        image.rotation = c.start;
        f.load({image});
        f.store->select(image.id);
        // The frame's centre lies on the body of the image, so began is accepted.
        const QPointF body = f.canvas.selectionHandles(image, 0).frame.rect.center();
        const auto used = turn(f, body, c.steps, c.shift);
        // The tool takes each event of an accepted gesture, even those that stay in the dead zone
        // and turn nothing.
        EXPECT_EQ(used, std::vector<bool>(c.steps.size(), true)) << c.name;
        EXPECT_NEAR(f.current(image.id).rotation(), c.rotation, 1e-9) << c.name;
        EXPECT_EQ(f.ticks, c.ticks) << c.name;
        EXPECT_FALSE(f.toolState().isInteracting()) << c.name;
        EXPECT_FALSE(GestureKit::blocksUndo(*f.store, f.toolState(), &f.tool)) << c.name;
        // undoAll also performs the undo, so the angle must be read before this line and the start
        // angle after it. Ending at the start angle, as in the case that begins at 90, leaves no
        // step at all.
        EXPECT_EQ(f.undoAll(), c.undoSteps) << c.name;
        EXPECT_EQ(f.current(image.id).rotation(), c.start) << c.name;
    }
}

// Whether a gesture is taken is decided at began. A refusal is kept in the declined flag, and
// ended clears it for the next gesture.
TEST(SelectRotation, RefusedGesturesStayRefusedUntilTheyEnd)
{
    struct Case {
        const char* name;
        std::function<void(Fixture&, ImageAnnotation&)> setUp;
        QPointF at;
    };
    const std::vector<Case> cases = {
        {"off the annotation", [](Fixture&, ImageAnnotation&) {}, {550, 700}},
        {"locked", [](Fixture&, ImageAnnotation& a) { a.isLocked = true; }, {250, 250}},
        {"paste-style mode",
         [](Fixture& f, ImageAnnotation&) { f.toolState().setAnnotationTapInterceptor([](const AnyAnnotation&) {}); },
         {250, 250}},
    };
    for (const Case& c : cases) {
        Fixture f;
        auto image = boxed<ImageAnnotation>(150, 200, 200, 100);
        // Runs before load, so that a lock set here is part of the annotation the store receives.
        c.setUp(f, image);
        f.load({image});
        f.store->select(image.id);
        EXPECT_FALSE(f.tool.rotate(step(Phase::began, 0, c.at))) << c.name;
        EXPECT_TRUE(f.tool.trackpad().declined) << c.name;
        // This point is the centre of the image, so only the remembered refusal can make the tool
        // say no in the first case.
        EXPECT_FALSE(f.tool.rotate(step(Phase::changed, 30, {250, 250}))) << c.name << ": still refused over it";
        EXPECT_FALSE(f.tool.rotate(step(Phase::ended, 0, {250, 250}))) << c.name;
        EXPECT_FALSE(f.tool.trackpad().declined) << c.name;
        EXPECT_EQ(f.current(image.id).rotation(), 0) << c.name;
    }
}

// A measurement has its vertices rewritten, and its rotation field stays 0.
TEST(SelectRotation, MeasurementsTurnByTheirVertices)
{
    Fixture f;
    MeasureAnnotation m;
    m.id = QUuid::createUuid();
    m.kind = MeasureKind::area;
    m.isClosed = true;
    m.color = QStringLiteral("#FF0000");
    m.vertices = {{200, 400}, {300, 400}, {300, 500}, {200, 500}};
    m.bounds = m.computedBounds();
    f.load({m});
    f.store->select(m.id);
    // Taken before the gesture, because the expected vertex is worked out from the frame as it was
    // then.
    const auto frame = f.canvas.selectionHandles(m, 0).frame;
    const QPointF pivot = f.tool.selectedHandles()->handles.frame.rect.center();
    turn(f, pivot, {0, 20, 10, 0});
    const AnyAnnotation now = f.current(m.id);
    const auto* turned = now.as<MeasureAnnotation>();
    EXPECT_EQ(turned->rotation, 0);
    const QPointF centre = GestureKit::canvasToPage(f.context, 0, frame.rect.center());
    const QPointF v = turned->vertices[0];
    // Turned clockwise on screen by 30 degrees about the frame's centre.
    const double t = -30 * M_PI / 180;
    // Page y grows upward, which makes a clockwise turn on screen a negative angle. With the
    // centre at (250, 450), d is (-50, -50) and the vertex (200, 400) lands near (181.7, 431.7).
    const QPointF d = m.vertices[0] - centre;
    EXPECT_NEAR(v.x(), centre.x() + std::cos(t) * d.x() - std::sin(t) * d.y(), 1e-6);
    EXPECT_NEAR(v.y(), centre.y() + std::sin(t) * d.x() + std::cos(t) * d.y(), 1e-6);
    EXPECT_EQ(f.undoAll(), 1);
}

TEST(SelectRotation, KnobLabelRoundsHalvesAwayFromZero)
{
    EXPECT_EQ(GestureKit::angleLabel(29.5), QStringLiteral("30°"));
    EXPECT_EQ(GestureKit::angleLabel(-29.5), QStringLiteral("-30°"));
    EXPECT_EQ(GestureKit::angleLabel(29.4), QStringLiteral("29°"));

    Fixture f;
    auto image = boxed<ImageAnnotation>(150, 200, 200, 100);
    f.load({image});
    f.store->select(image.id);
    const auto frame = f.canvas.selectionHandles(image, 0).frame;
    const QPointF c = frame.rect.center();
    f.press(*frame.knob);
    // Twice round the pivot: the total goes on counting and comes back in range.
    for (int i = 1; i <= 24; ++i) {
        // Each pass moves the pointer 30 degrees, starting from straight above the pivot, so 24
        // passes make two turns. The extra 0.2 radians leaves about 11.46 degrees, clear of the
        // cardinal angles.
        const double a = -M_PI / 2 + i * (2 * M_PI / 12) + 0.2;
        f.drag(c + 80 * QPointF(std::cos(a), std::sin(a)));
    }
    // Read before the release, while the drag is still running.
    ASSERT_TRUE(f.canvas.dragLabel().has_value());
    const double expected = 0.2 * 180 / M_PI;
    EXPECT_NEAR(f.current(image.id).rotation(), expected, 1e-6);
    EXPECT_EQ(*f.canvas.dragLabel(), GestureKit::angleLabel(expected));
    f.release(c);
    EXPECT_EQ(f.undoAll(), 1);
}

TEST(SelectRotation, PressDuringATrackpadRotationClosesItFirst)
{
    Fixture f;
    auto image = boxed<ImageAnnotation>(150, 200, 200, 100);
    f.load({image});
    f.store->select(image.id);
    // 2 degrees is under the dead zone: the gesture is taken and blocks undo, but no change has
    // begun in the store.
    EXPECT_TRUE(f.tool.rotate(step(Phase::began, 2, {250, 250})));
    EXPECT_FALSE(f.store->isContinuousChangeRunning());
    EXPECT_TRUE(GestureKit::blocksUndo(*f.store, f.toolState(), &f.tool)) << "armed, not yet turning";
    // The 2 degrees from began count too, so 2 + 8 = 10 passes the dead zone.
    EXPECT_TRUE(f.tool.rotate(step(Phase::changed, 8, {250, 250})));
    EXPECT_TRUE(f.store->isContinuousChangeRunning());
    // No ended event is sent. The press alone must finish the running change, keeping its 10
    // degrees as one undo step.
    f.press({250, 250});
    EXPECT_FALSE(f.store->isContinuousChangeRunning());
    f.release({250, 250});
    EXPECT_EQ(f.current(image.id).rotation(), 10);
    EXPECT_EQ(f.undoAll(), 1);
}
