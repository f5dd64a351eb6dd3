/*
 * Plays presses, drags and clicks into the select tool and checks the resulting geometry,
 * selection, callbacks and undo steps. Gesture points are canvas points with y down, while stored
 * bounds are page points with y up, so expected boxes are flipped at the page height of 792. A
 * test loads its annotations into the store, usually selects one, runs the gesture and reads the
 * result back by id, because the local copies stay as they were loaded. Undoing everything both
 * counts the steps and reverts them, so checks before that call see the gesture's result and
 * checks after it see the restored state.
 */
#include "tools/controllers/SelectToolController.h"

#include "tools/support/SelectFixture.h"

#include <gtest/gtest.h>

using namespace davu;
using namespace davu::test;

namespace {

using Fixture = SelectFixture<SelectToolController>;
constexpr auto Shift = Qt::ShiftModifier;
constexpr auto Alt = Qt::AltModifier;

// Page bounds of a canvas box on an unrotated letter page at scale 1.
QRectF pageBox(double x, double y, double w, double h) { return QRectF(x, 792 - y - h, w, h); }

} // namespace

// Every gesture ends with the expected geometry and leaves exactly one undo
// step, whose undo restores the annotation as it was.
TEST(SelectGestures, GestureTableEndsInOneUndoStep)
{
    struct Case {
        const char* name;
        AnyAnnotation annotation;
        // Canvas points. The resize handles sit 4 points outside the box, so a box ending at (300,
        // 200) is grabbed at (304, 204).
        QPointF from, to;
        Qt::KeyboardModifiers mods;
        // Page bounds before rotation is applied. Limits show up here: a 20 wide box pulled out by
        // 776 points stops at 200, and a 200 x 100 image pulled far past its opposite corner stops
        // at 16 x 8, where the shorter side reaches 8 and the 2:1 ratio still holds.
        QRectF bounds;
        // Clockwise degrees. The knob starts at (200, 62), 88 points above the centre (200, 150),
        // so ending at (288, 150) is a quarter turn. With Shift the pointer stops at 22 degrees on
        // the same circle, which goes to 15 because that multiple is nearer than 30.
        double rotation;
    };
    // An image keeps its proportions without Shift, unlike the rectangles in the table.
    auto image = boxed<ImageAnnotation>(100, 100, 200, 100);
    // With Shift a corner drag is projected onto the box's diagonal. Pulling 200 x 100 by (100,
    // 10) asks for 300 x 110; the nearest point on the 2:1 diagonal has a height of (2 * 300 +
    // 110) / 5 = 142 and hence a width of 284. Alt applies the travel to both sides, so 10 points
    // to the right add 20 to the width and move the left edge from 100 to 90.
    const std::vector<Case> cases = {
        {"move the body", rectangleShape(100, 100, 200, 100), {150, 150}, {180, 170}, {}, pageBox(130, 120, 200, 100), 0},
        {"south-east handle", rectangleShape(100, 100, 200, 100), {304, 204}, {354, 234}, {}, pageBox(100, 100, 250, 130), 0},
        {"north-west handle", rectangleShape(100, 100, 200, 100), {96, 96}, {66, 76}, {}, pageBox(70, 80, 230, 120), 0},
        {"east handle with Alt grows about the centre", rectangleShape(100, 100, 200, 100), {304, 150}, {314, 150}, Alt,
         pageBox(90, 100, 220, 100), 0},
        {"corner with Shift keeps the proportions", rectangleShape(100, 100, 200, 100), {304, 204}, {404, 214}, Shift,
         pageBox(100, 100, 284, 142), 0},
        {"side handle with Shift resizes one axis", rectangleShape(100, 100, 200, 100), {304, 150}, {344, 180}, Shift,
         pageBox(100, 100, 240, 100), 0},
        {"locked aspect shrinks no further than 8 points", image, {304, 204}, {-700, -700}, {}, pageBox(100, 100, 16, 8), 0},
        {"growth stops at ten times", rectangleShape(100, 100, 20, 100), {124, 150}, {900, 150}, {},
         pageBox(100, 100, 200, 100), 0},
        {"knob a quarter turn clockwise", rectangleShape(100, 100, 200, 100), {200, 62}, {288, 150}, {},
         pageBox(100, 100, 200, 100), 90},
        {"knob with Shift steps by 15 degrees", rectangleShape(100, 100, 200, 100), {200, 62},
         {200 + 88 * std::sin(22 * M_PI / 180), 150 - 88 * std::cos(22 * M_PI / 180)}, Shift,
         pageBox(100, 100, 200, 100), 15},
    };
    for (const Case& c : cases) {
        Fixture f;
        f.load({c.annotation});
        // The handles and the knob belong to the selection, so it must exist before the press.
        f.store->select(c.annotation.id());
        f.gesture(c.from, c.to, c.mods);
        const AnyAnnotation after = f.current(c.annotation.id());
        expectRectNear(after.bounds(), c.bounds, 1e-6, c.name);
        EXPECT_NEAR(after.rotation(), c.rotation, 1e-9) << c.name;
        // Release has to close both the interaction flag and the store's continuous change; one
        // left open would spill into the next edit.
        EXPECT_FALSE(f.toolState().isInteracting()) << c.name;
        EXPECT_FALSE(f.store->isContinuousChangeRunning()) << c.name;
        EXPECT_EQ(f.undoAll(), 1) << c.name;
        EXPECT_EQ(f.current(c.annotation.id()).bounds(), c.annotation.bounds()) << c.name;
        EXPECT_EQ(f.current(c.annotation.id()).rotation(), c.annotation.rotation()) << c.name;
    }
}

TEST(SelectGestures, RotatedAnnotationResizeKeepsTheOppositeCornerOnThePage)
{
    Fixture f;
    auto shape = rectangleShape(200, 300, 200, 100);
    shape.rotation = 30;
    f.load({shape});
    f.store->select(shape.id);
    const auto frame = f.canvas.selectionHandles(shape, 0).frame;
    // Bounds are stored unrotated and the rotation turns them about their centre, so the corner
    // seen on the page has to be computed. A resize moves that centre, which is why the tool must
    // also shift the stored box to keep the opposite corner still.
    const auto turnedCorner = [](const AnyAnnotation& a, QPointF local) {
        const QPointF c = a.bounds().center();
        const double t = -a.rotation() * M_PI / 180; // clockwise on screen, page space y up
        const QPointF d = local - c;
        return QPointF(c.x() + d.x() * std::cos(t) - d.y() * std::sin(t),
                       c.y() + d.x() * std::sin(t) + d.y() * std::cos(t));
    };
    // The corner opposite se: page nw, the smallest x and the largest y.
    const QPointF before = turnedCorner(shape, shape.bounds.bottomLeft());
    const QPointF se = frame.centers.value(EditFrameHandle::se);
    f.gesture(se, se + QPointF(40, 25));
    const AnyAnnotation after = f.current(shape.id);
    EXPECT_GT(after.bounds().width(), 200);
    const QPointF now = turnedCorner(after, after.bounds().bottomLeft());
    EXPECT_NEAR(now.x(), before.x(), 1e-6);
    EXPECT_NEAR(now.y(), before.y(), 1e-6);
}

TEST(SelectGestures, RotatedPagesMoveAndResizeAsShownOnScreen)
{
    // On a page turned by 90 degrees a move to the right on screen changes the page's y, so the
    // checks compare canvas rectangles instead of stored bounds.
    for (int rotation : {0, 90, 180, 270}) {
        Fixture f({letterPage(rotation)});
        // Near a corner, away from the page's centre lines.
        auto shape = rectangleShape(40, 40, 100, 60);
        f.load({shape});
        f.store->select(shape.id);
        // Move: 30 points right on screen.
        const QPointF c = f.canvas.canvasRect(shape, 0).center();
        f.gesture(c, c + QPointF(30, 0));
        const QRectF moved = f.canvas.canvasRect(f.current(shape.id), 0);
        EXPECT_NEAR(moved.center().x(), c.x() + 30, 1e-6) << rotation;
        EXPECT_NEAR(moved.center().y(), c.y(), 1e-6) << rotation;
        // Undoing here also puts the shape back, so the frame computed next from the local copy
        // matches what the store holds.
        EXPECT_EQ(f.undoAll(), 1) << rotation;
        // Resize by the screen's east handle: the shown width grows by 20.
        const auto frame = f.canvas.selectionHandles(shape, 0).frame;
        const QPointF e = frame.centers.value(EditFrameHandle::e);
        // On a quarter-turned page the 100 x 60 shape is shown 60 wide and 100 high, so the label
        // after the drag must read 80 × 100, against 120 × 60 on an upright page.
        const QRectF shown = f.canvas.canvasRect(shape, 0);
        f.gesture(e, e + QPointF(20, 0));
        const QRectF grown = f.canvas.canvasRect(f.current(shape.id), 0);
        EXPECT_NEAR(grown.width(), shown.width() + 20, 1e-6) << rotation;
        EXPECT_NEAR(grown.left(), shown.left(), 1e-6) << rotation;
        EXPECT_NEAR(grown.height(), shown.height(), 1e-6) << rotation;
        // The label reads as the screen shows it: width first.
        EXPECT_EQ(f.undoAll(), 1) << rotation;
        // The label exists only while the drag is open, so the gesture is spelled out here to read
        // it before the release.
        f.press(e);
        f.drag(e + QPointF(10, 0));
        f.drag(e + QPointF(20, 0));
        ASSERT_TRUE(f.canvas.dragLabel().has_value()) << rotation;
        const QString expected = QStringLiteral("%1 × %2 pt").arg(qRound(shown.width() + 20)).arg(qRound(shown.height()));
        EXPECT_EQ(*f.canvas.dragLabel(), expected) << rotation;
        f.release(e + QPointF(20, 0));
        EXPECT_FALSE(f.canvas.dragLabel().has_value()) << rotation;
    }
}

TEST(SelectGestures, DragThresholdAndReturningToTheStartLeaveNoUndoStep)
{
    Fixture f;
    auto shape = rectangleShape(100, 100, 200, 100);
    f.load({shape});
    f.store->select(shape.id);
    f.press({150, 150});
    // A travel of 2.9 points is still a click; 3 points start the drag. The first move then covers
    // the full 3 points from the press, taking the left edge from 100 to 103 with no dead zone
    // left over.
    f.drag({152.9, 150});
    EXPECT_FALSE(f.tool.isDragging());
    EXPECT_EQ(f.current(shape.id).bounds(), shape.bounds);
    f.drag({153, 150});
    EXPECT_TRUE(f.tool.isDragging());
    EXPECT_NEAR(f.current(shape.id).bounds().left(), 103, 1e-9) << "the whole travel at once";
    // Coming back to the press point ends the drag with unchanged bounds, and a change without
    // effect must not be recorded.
    f.drag({150, 150});
    f.release({150, 150});
    EXPECT_EQ(f.current(shape.id).bounds(), shape.bounds);
    EXPECT_EQ(f.undoAll(), 0);
}

TEST(SelectGestures, LockedAnnotationsDoNotMove)
{
    struct Case {
        const char* name;
        bool selectedFirst;
        QPointF from;
    };
    // Every case starts on the shape or where its handle would be. The lock blocks moving and
    // resizing but not selecting, so even the unselected shape ends up selected after the drag.
    const Case cases[] = {
        {"selected, body", true, {150, 150}},
        {"selected, where a handle would be", true, {304, 204}},
        {"unselected, body", false, {150, 150}},
    };
    for (const Case& c : cases) {
        Fixture f;
        auto shape = rectangleShape(100, 100, 200, 100);
        shape.isLocked = true;
        f.load({shape});
        if (c.selectedFirst)
            f.store->select(shape.id);
        f.gesture(c.from, c.from + QPointF(60, 40));
        EXPECT_EQ(f.current(shape.id).bounds(), shape.bounds) << c.name;
        EXPECT_EQ(f.store->selectedAnnotationID(), shape.id) << c.name;
        EXPECT_EQ(f.undoAll(), 0) << c.name;
    }
}

TEST(SelectGestures, PressPrefersHandlesThenTheSelectionOverAnnotationsAbove)
{
    Fixture f;
    auto below = rectangleShape(100, 100, 200, 100);
    auto above = rectangleShape(280, 180, 60, 60); // covers the se handle
    f.load({below, above});
    f.store->select(below.id);
    f.press({304, 204});
    // The other shape is on top at this point, yet the handle of the selected one wins.
    EXPECT_TRUE(std::holds_alternative<SelectToolController::Resize>(f.tool.mode()));
    f.release({304, 204});

    auto note = boxed<StickyNoteAnnotation>(150, 130, 24, 24);
    // The note lies inside the selected shape's body and above it. The press must prepare a move
    // of the selection and only remember the note, since it cannot yet know whether a drag or a
    // click follows.
    f.load({below, note});
    f.store->select(below.id);
    int opened = 0;
    f.context.requestNoteEditor = [&](const std::optional<StickyNoteAnnotation>&, QPointF, int) { ++opened; };
    f.press({160, 140});
    EXPECT_TRUE(std::holds_alternative<SelectToolController::Move>(f.tool.mode()));
    ASSERT_TRUE(f.tool.overlayHit().has_value());
    EXPECT_EQ(f.tool.overlayHit()->id(), note.id);
    EXPECT_EQ(f.store->selectedAnnotationID(), below.id) << "the press leaves the selection";
    // No travel happened, so the release treats the press as a click on the remembered note, which
    // is selected and opened.
    f.release({160, 140});
    EXPECT_EQ(f.store->selectedAnnotationID(), note.id) << "the click selects the note above";
    EXPECT_EQ(opened, 1);
}

TEST(SelectGestures, ClicksSelectDeselectAndOpen)
{
    Fixture f;
    auto shape = rectangleShape(100, 100, 200, 100);
    auto text = boxed<FreeTextAnnotation>(100, 400, 200, 60);
    auto note = boxed<StickyNoteAnnotation>(400, 100, 24, 24);
    auto lockedNote = boxed<StickyNoteAnnotation>(400, 300, 24, 24);
    lockedNote.isLocked = true;
    auto audio = boxed<AudioAnnotation>(400, 500, 24, 24);
    audio.isLocked = true;
    f.load({shape, text, note, lockedNote, audio});
    std::vector<std::string> log;
    // An existing note is handed over together with its centre in page points, not with the
    // clicked point.
    f.context.requestNoteEditor = [&](const std::optional<StickyNoteAnnotation>& n, QPointF p, int page) {
        log.push_back("note");
        EXPECT_EQ(p, n->bounds.center());
        EXPECT_EQ(page, 0);
    };
    f.context.openAudioMarker = [&](const AudioAnnotation&) { log.push_back("audio"); };
    // Here the clicked point itself is passed: canvas (150, 420) becomes page (150, 372).
    f.context.requestTextEditor = [&](const std::optional<FreeTextAnnotation>&, QPointF p, int) {
        log.push_back("text");
        EXPECT_NEAR(p.x(), 150, 1e-9);
        EXPECT_NEAR(p.y(), 792 - 420, 1e-9);
    };

    f.click({150, 150});
    EXPECT_EQ(f.store->selectedAnnotationID(), shape.id);
    // A rectangle has no vertices to pick; the index is set by hand only to show that the click
    // resets it to -1.
    f.store->setSelectedVertexIndex(0);
    f.click({150, 150});
    EXPECT_EQ(f.store->selectedVertexIndex(), -1) << "a click on the selection drops its vertex";
    f.click({500, 700});
    EXPECT_FALSE(f.store->selectedAnnotationID().has_value()) << "empty paper deselects";

    f.click({410, 110});
    f.click({410, 310});
    EXPECT_EQ(f.store->selectedAnnotationID(), lockedNote.id) << "a locked note is selected";
    f.click({410, 510});
    EXPECT_EQ(log, (std::vector<std::string>{"note", "audio"})) << "locked note stays shut, locked audio plays";

    log.clear();
    f.click({150, 420});
    // The double click plays the second press and needs its own release. The editor must open once
    // for the whole sequence, not again on the first click or the last release.
    f.doubleClick({150, 420});
    f.release({150, 420});
    EXPECT_EQ(log, (std::vector<std::string>{"text"}));
    EXPECT_EQ(f.undoAll(), 0) << "clicks change no annotation";
}

TEST(SelectGestures, PasteStyleTapsReachTheInterceptorOnly)
{
    Fixture f;
    auto shape = rectangleShape(100, 100, 200, 100);
    f.load({shape});
    std::vector<QUuid> tapped;
    // While an interceptor is set, clicks on annotations go to it and the usual selecting and
    // moving are off.
    f.toolState().setAnnotationTapInterceptor([&](const AnyAnnotation& a) { tapped.push_back(a.id()); });
    f.click({150, 150});
    f.click({500, 600});
    // Forty points of travel are no tap, so the interceptor is not called, and the shape must not
    // move either.
    f.gesture({150, 150}, {190, 150});
    EXPECT_EQ(tapped, std::vector<QUuid>{shape.id}) << "empty paper and a drag deliver nothing";
    EXPECT_FALSE(f.store->selectedAnnotationID().has_value());
    EXPECT_EQ(f.current(shape.id).bounds(), shape.bounds);
}

TEST(SelectGestures, DroppedOnTheNextPageTheAnnotationMovesThereInOneStep)
{
    Fixture f({letterPage(), letterPage()});
    auto shape = rectangleShape(100, 700, 100, 60);
    f.load({shape});
    f.store->select(shape.id);
    const QRectF shown = f.canvas.canvasRect(shape, 0);
    // The centre goes from canvas y 730 to 930, past the first page's height of 792, so the second
    // page is under it at the release.
    f.gesture(shown.center(), shown.center() + QPointF(0, 200));
    const AnyAnnotation after = f.current(shape.id);
    EXPECT_EQ(after.pageIndex(), 1);
    // The bounds are now relative to another page, so only the canvas rectangle can show that the
    // annotation did not jump.
    const QRectF nowShown = f.canvas.canvasRect(after, 1);
    EXPECT_NEAR(nowShown.top(), shown.top() + 200, 1e-6) << "same place on screen";
    // Changing the page and changing the bounds have to be undone together.
    EXPECT_EQ(f.undoAll(), 1);
    EXPECT_EQ(f.current(shape.id).pageIndex(), 0);
    EXPECT_EQ(f.current(shape.id).bounds(), shape.bounds);
}

TEST(SelectGestures, MoveSnapsOntoEdgesAndThePageCentreWithGuides)
{
    Fixture f;
    auto fixed = rectangleShape(100, 100, 80, 80);
    auto moving = rectangleShape(100, 300, 80, 80);
    f.load({fixed, moving});
    f.store->select(moving.id);
    f.press({140, 340});
    // The raw left edge would be 104, which is 4 points from the fixed shape's edge and is pulled
    // back to 100.
    f.drag({144, 340});
    EXPECT_NEAR(f.current(moving.id).bounds().left(), 100, 1e-6) << "left edges within 6 points snap";
    EXPECT_FALSE(f.canvas.snapGuideSegments.empty());
    // The position follows from the total travel since the press, not from the snapped place: 100
    // + 20 = 120, too far from 100 to snap.
    f.drag({160, 340});
    EXPECT_NEAR(f.current(moving.id).bounds().left(), 120, 1e-6);
    f.release({160, 340});
    EXPECT_TRUE(f.canvas.snapGuideSegments.empty());

    // Page centre: 306 on the canvas.
    f.press({160, 340});
    // The shape's centre starts at 160 and travels 150 to a raw 310, which is 4 points past the
    // page centre and snaps to 306.
    f.drag({160 + (306 - 160) + 4, 340});
    EXPECT_NEAR(f.canvas.canvasRect(f.current(moving.id), 0).center().x(), 306, 1e-6);
    f.release({160 + (306 - 160) + 4, 340});
}
