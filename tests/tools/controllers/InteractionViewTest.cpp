/*
 * Sends made-up Qt events to an InteractionView and checks what arrives at the tool, the store and
 * the page view. The fixture connects the view to a store, two fake pages, a canvas and a
 * RecordingTool, and its helpers turn a plain point into an event with its own running timestamp.
 * Pointer events come back as log entries and ToolMouse values, while keys are offered to the tool
 * first and then fall to the view. Page choice, click count and cursor are state the view carries
 * from one event to the next, so the order of the helper calls matters.
 */
#include "tools/controllers/InteractionView.h"

#include "model/AnnotationStore.h"
#include "tools/controllers/ToolController.h"
#include "tools/controllers/ToolContext.h"
#include "tools/canvas/AnnotationCanvasView.h"
#include "tools/support/FakePageGeometry.h"

#include <QApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QPointingDevice>
#include <QStyleHints>
#include <QTest>
#include <gtest/gtest.h>

using namespace davu;
using davu::test::FakePageGeometry;
using davu::test::letterPage;

namespace {

// Notes down each call in order and lets a test choose the answers through cursors and takesKeys.
// Rotations and cancels are kept apart from log, so they don't show up in the expected sequences.
class RecordingTool : public ToolController {
public:
    using ToolController::ToolController;
    std::vector<std::string> log;
    // Holds an entry for each pointer event only. Log also has "cursor" and "key" entries, so the
    // two lists can't be matched by index.
    std::vector<ToolMouse> mice;
    std::vector<ToolRotateGesture> rotations;
    std::vector<std::optional<QCursor>> cursors; // handed out in turn, then none
    bool takesKeys = false;
    int cancels = 0;

    void mouseDown(const ToolMouse& m) override { record("down:" + std::to_string(m.event.clickCount), m); }
    void mouseDragged(const ToolMouse& m) override { record("drag", m); }
    void mouseUp(const ToolMouse& m) override { record("up", m); }
    void mouseMoved(const ToolMouse& m) override { record("moved", m); }
    bool keyDown(const ToolKeyEvent&) override
    {
        log.push_back("key");
        return takesKeys;
    }
    // The request is logged even when there is no cursor to give, so the log shows how often the
    // view asks.
    std::optional<QCursor> cursor(const ToolMouse&) override
    {
        log.push_back("cursor");
        if (cursors.empty())
            return std::nullopt;
        auto c = cursors.front();
        cursors.erase(cursors.begin());
        return c;
    }
    // Takes every step, so a gesture event that comes back unaccepted was turned down by the view
    // itself.
    bool rotate(const ToolRotateGesture& g) override
    {
        rotations.push_back(g);
        return true;
    }
    void cancelInteraction() override { ++cancels; }

private:
    void record(const std::string& what, const ToolMouse& m)
    {
        log.push_back(what);
        mice.push_back(m);
    }
};

// Two letter pages at half size: page 0 spans view y 0…396, page 1 y 416…812.
struct InteractionFixture {
    std::shared_ptr<AnnotationStore> store = std::make_shared<AnnotationStore>();
    // At scale 0.5 a page 792 high takes 396 view points, and the gap of 20 puts the top of page 1
    // at 416.
    std::shared_ptr<FakePageGeometry> pages =
        std::make_shared<FakePageGeometry>(std::vector<PageGeometry>{letterPage(), letterPage()}, 0.5, 20);
    AnnotationCanvasView canvas;
    ToolContext context{store, pages, &canvas};
    RecordingTool tool{context};
    // Declared after the store, canvas and tool it is connected to, so it is destroyed before
    // them.
    InteractionView view;
    // Milliseconds for the event timestamps. Tests move it forward by hand, so a slow second click
    // needs no real waiting.
    qint64 clock = 1000;

    InteractionFixture()
    {
        view.resize(800, 1000);
        view.setPdfView(pages);
        view.setCanvas(&canvas);
        view.setStore(store);
        view.setController(&tool);
    }

    // Moves the clock on by advance before the event is made, so advance is the pause since the
    // previous mouse event. sendEvent delivers at once, and the outcome can be checked as soon as
    // this returns.
    void mouse(QEvent::Type type, QPointF p, Qt::MouseButton button, Qt::MouseButtons buttons,
               Qt::KeyboardModifiers mods = Qt::NoModifier, qint64 advance = 50)
    {
        clock += advance;
        QMouseEvent e(type, p, view.mapToGlobal(p), button, buttons, mods);
        e.setTimestamp(quint64(clock));
        QApplication::sendEvent(&view, &e);
    }
    void press(QPointF p, Qt::KeyboardModifiers mods = Qt::NoModifier, qint64 advance = 50)
    {
        mouse(QEvent::MouseButtonPress, p, Qt::LeftButton, Qt::LeftButton, mods, advance);
    }
    // Qt reports the second press of a double click with this event type in place of a normal
    // press, so a full double click is press, release, doubleClick, release.
    void doubleClick(QPointF p, qint64 advance = 50)
    {
        mouse(QEvent::MouseButtonDblClick, p, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier, advance);
    }
    // A move event names no button of its own. Only the set of held buttons tells a drag from a
    // hover.
    void drag(QPointF p) { mouse(QEvent::MouseMove, p, Qt::NoButton, Qt::LeftButton); }
    void hover(QPointF p) { mouse(QEvent::MouseMove, p, Qt::NoButton, Qt::NoButton); }
    void release(QPointF p) { mouse(QEvent::MouseButtonRelease, p, Qt::LeftButton, Qt::NoButton); }

    // Returns whether the view accepted the event. An ignored event is left to the platform.
    bool gesture(Qt::NativeGestureType type, double value, QPointF at = {100, 100})
    {
        QNativeGestureEvent e(type, QPointingDevice::primaryPointingDevice(), 2, at, at, view.mapToGlobal(at), value,
                              QPointF(), 1);
        QApplication::sendEvent(&view, &e);
        return e.isAccepted();
    }
};

using Log = std::vector<std::string>;

} // namespace

TEST(InteractionView, PointerEventsReachTheToolInContractOrder)
{
    // Read from the platform, since the limit is a system setting; a fixed pause could be too
    // short on some machines.
    const int interval = QGuiApplication::styleHints()->mouseDoubleClickInterval();
    struct Case {
        const char* name;
        std::function<void(InteractionFixture&)> run;
        Log expected;
    };
    const std::vector<Case> cases = {
        {"click", [](InteractionFixture& f) { f.press({100, 100}); f.release({100, 100}); }, {"down:1", "up"}},
        {"double click",
         [](InteractionFixture& f) {
             f.press({100, 100});
             f.release({100, 100});
             // One point away from the first press still counts as the same place, so the click
             // count goes to 2.
             f.doubleClick({101, 100});
             f.release({101, 100});
         },
         {"down:1", "up", "down:2", "up"}},
        {"second press too late is a new click",
         [interval](InteractionFixture& f) {
             f.press({100, 100});
             f.release({100, 100});
             // Same place, but interval + 150 ms after the first press: 50 up to the release and
             // interval + 100 after it.
             f.press({100, 100}, Qt::NoModifier, interval + 100);
             f.release({100, 100});
         },
         {"down:1", "up", "down:1", "up"}},
        {"second press too far away is a new click",
         [](InteractionFixture& f) {
             f.press({100, 100});
             f.release({100, 100});
             // Only 100 ms after the first press, so it is the distance of 60 points that starts a
             // new click.
             f.press({160, 100});
             f.release({160, 100});
         },
         {"down:1", "up", "down:1", "up"}},
        {"drag asks for the cursor after every step",
         [](InteractionFixture& f) {
             // The cursor is asked for after each drag step, so that the tool answers from its
             // updated state, but not after the press or the release.
             f.press({100, 100});
             f.drag({110, 100});
             f.drag({120, 100});
             f.release({120, 100});
         },
         {"down:1", "drag", "cursor", "drag", "cursor", "up"}},
        {"hover", [](InteractionFixture& f) { f.hover({50, 50}); }, {"moved", "cursor"}},
        {"secondary button reaches no tool",
         [](InteractionFixture& f) {
             f.mouse(QEvent::MouseButtonPress, {100, 100}, Qt::RightButton, Qt::RightButton);
             f.mouse(QEvent::MouseButtonRelease, {100, 100}, Qt::RightButton, Qt::NoButton);
         },
         {}},
    };
    for (const Case& c : cases) {
        // Each case needs its own fixture, because the click count and the last press would carry
        // over into the next one.
        InteractionFixture f;
        c.run(f);
        EXPECT_EQ(f.tool.log, c.expected) << c.name;
    }
}

TEST(InteractionView, ToolMouseCarriesModifiersAndAllThreeSpaces)
{
    InteractionFixture f;
    f.press({153, 198}, Qt::ShiftModifier | Qt::ControlModifier);
    ASSERT_EQ(f.tool.mice.size(), 1u);
    const ToolMouse& m = f.tool.mice[0];
    EXPECT_TRUE(m.event.shift());
    // command() answers to Qt's ControlModifier, which is the Command key on macOS.
    EXPECT_TRUE(m.event.command());
    EXPECT_FALSE(m.event.option());
    EXPECT_EQ(m.pageIndex, 0);
    EXPECT_EQ(m.viewPoint, QPointF(153, 198));
    // No canvas in the view's window: the canvas point is the view point.
    EXPECT_EQ(m.canvasPoint, m.viewPoint);
    // Dividing by the scale of 0.5 turns view x 153 into page x 306. View y runs down from the top
    // and page y up from the bottom, so y is taken from the page height of 792.
    EXPECT_NEAR(m.pdfPoint.x(), 306, 1e-9);
    EXPECT_NEAR(m.pdfPoint.y(), 792 - 396, 1e-9);
}

TEST(InteractionView, DragKeepsThePageOfThePressEvenOverAnotherPage)
{
    InteractionFixture f;
    // In the gap, nearer page 0, then onto page 1.
    f.press({100, 400});
    // The press at y = 400 is 4 points below page 0 and 16 above page 1, so page 0 is locked. View
    // y 600 is then 1200 page points from its top, which gives a page y of 792 - 1200 = -408.
    f.drag({100, 600});
    f.release({100, 600});
    ASSERT_EQ(f.tool.mice.size(), 3u);
    // The release is still reported on the locked page; the lock is dropped only after the tool
    // has had it.
    for (const ToolMouse& m : f.tool.mice)
        EXPECT_EQ(m.pageIndex, 0);
    EXPECT_LT(f.tool.mice[1].pdfPoint.y(), 0) << "the point lies outside the locked page";
    EXPECT_FALSE(f.view.lockedPageIndex()) << "the lock ends with the release";
    // A hover afterwards picks the page under the pointer again.
    f.hover({100, 600});
    EXPECT_EQ(f.tool.mice.back().pageIndex, 1);
}

TEST(InteractionView, NoPageViewMeansNoToolEvents)
{
    InteractionFixture f;
    // Without a page view there is no page index or page point to build a ToolMouse from, so the
    // view drops the event before the tool.
    f.view.setPdfView({});
    f.press({100, 100});
    f.release({100, 100});
    EXPECT_TRUE(f.tool.log.empty());
}

TEST(InteractionView, TheArrowComesBackWhenTheToolStopsGivingACursor)
{
    InteractionFixture f;
    // Only one cursor is queued: the first drag step gets the cross, the second gets none. The
    // view must then reset what it had set instead of leaving the old cursor in place.
    f.tool.cursors = {QCursor(Qt::CrossCursor)};
    f.press({100, 100});
    f.drag({110, 100});
    EXPECT_TRUE(f.view.customCursorActive());
    EXPECT_EQ(f.view.cursor().shape(), Qt::CrossCursor);
    f.drag({120, 100});
    EXPECT_FALSE(f.view.customCursorActive());
    EXPECT_EQ(f.view.cursor().shape(), Qt::ArrowCursor);
}

TEST(InteractionView, ChangingToolCancelsThePreviousGestureAndRestoresTheArrow)
{
    InteractionFixture f;
    // This tool is destroyed before the fixture's view, so it has to be detached again, which the
    // last setController(nullptr) does.
    RecordingTool other(f.context);
    f.tool.cursors = {QCursor(Qt::CrossCursor)};
    f.hover({10, 10});
    ASSERT_TRUE(f.view.customCursorActive());
    // Setting the same tool again must not be treated as a change, or it would break off a gesture
    // that is under way.
    f.view.setController(&f.tool);
    EXPECT_EQ(f.tool.cancels, 0) << "the same tool again changes nothing";
    f.view.setController(&other);
    EXPECT_EQ(f.tool.cancels, 1);
    EXPECT_FALSE(f.view.customCursorActive());
    f.view.setController(nullptr);
    // With this attribute set, Qt passes mouse events on to the widget underneath.
    EXPECT_TRUE(f.view.testAttribute(Qt::WA_TransparentForMouseEvents)) << "no tool: the pointer goes through";
}

TEST(InteractionView, SecondaryClickOpensTheMenuAndSwallowsTheGesture)
{
    InteractionFixture f;
    int asked = 0;
    // Asked once per gesture, with the point of the press and not of the release at x = 120.
    // Returning null means that no menu is shown.
    f.view.contextMenuProvider = [&](const QPoint& p, Qt::KeyboardModifiers) -> std::unique_ptr<QMenu> {
        ++asked;
        EXPECT_EQ(p, QPoint(100, 100));
        return nullptr;
    };
    f.mouse(QEvent::MouseButtonPress, {100, 100}, Qt::RightButton, Qt::RightButton);
    f.mouse(QEvent::MouseMove, {120, 100}, Qt::NoButton, Qt::RightButton);
    f.mouse(QEvent::MouseButtonRelease, {120, 100}, Qt::RightButton, Qt::NoButton);
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(f.tool.log.empty());
    // Shows that the swallowing ends with the secondary button's release: the next left click
    // arrives whole and counts as a first click.
    f.press({100, 100}, Qt::NoModifier, 1000);
    f.release({100, 100});
    EXPECT_EQ(f.tool.log, (Log{"down:1", "up"}));
}

TEST(InteractionView, RotationStepsReachTheToolClockwisePositive)
{
    InteractionFixture f;
    EXPECT_TRUE(f.gesture(Qt::BeginNativeGesture, 0));
    // The sign is turned round on the way to the tool, so Qt's 5 arrives as -5. Begin and end
    // carry no angle but still reach the tool as phases, so that it can open and close its change.
    EXPECT_TRUE(f.gesture(Qt::RotateNativeGesture, 5)); // fingers turned counter-clockwise
    EXPECT_TRUE(f.gesture(Qt::EndNativeGesture, 0));
    ASSERT_EQ(f.tool.rotations.size(), 3u);
    EXPECT_EQ(f.tool.rotations[0].phase, ToolRotateGesture::Phase::began);
    EXPECT_EQ(f.tool.rotations[1].phase, ToolRotateGesture::Phase::changed);
    EXPECT_DOUBLE_EQ(f.tool.rotations[1].rotation, -5);
    EXPECT_EQ(f.tool.rotations[2].phase, ToolRotateGesture::Phase::ended);

    f.view.setCanvas(nullptr);
    EXPECT_FALSE(f.gesture(Qt::RotateNativeGesture, 5)) << "without a canvas the platform keeps the event";
    EXPECT_EQ(f.tool.rotations.size(), 3u);
}

TEST(InteractionView, PinchWithoutEditorCallbackStaysWithinTheScaleLimits)
{
    InteractionFixture f;
    // The value is an increase, not a factor: the scale is multiplied by 1 + value. From 0.5 this
    // would give 50.5, so the upper limit holds.
    f.gesture(Qt::ZoomNativeGesture, 100);
    EXPECT_DOUBLE_EQ(f.pages->scale, f.pages->maxScale);
    // The factor here is 0.001, small but above zero, and the lower limit holds. The next step of
    // 1 then doubles the smallest scale exactly.
    f.gesture(Qt::ZoomNativeGesture, -0.999);
    EXPECT_DOUBLE_EQ(f.pages->scale, f.pages->minScale);
    f.gesture(Qt::ZoomNativeGesture, 1);
    EXPECT_DOUBLE_EQ(f.pages->scale, f.pages->minScale * 2);
    int called = 0;
    // Once the callback is set, the view hands the event over and leaves the scale alone; doing
    // both would zoom twice.
    f.view.onMagnify = [&](QNativeGestureEvent*) { ++called; };
    f.gesture(Qt::ZoomNativeGesture, 1);
    EXPECT_EQ(called, 1);
    EXPECT_DOUBLE_EQ(f.pages->scale, f.pages->minScale * 2) << "the editor zooms, not the view";
}

TEST(InteractionView, KeysGoToTheToolFirstThenToTheViewsOwnHandling)
{
    auto makeNote = [](bool locked) {
        StickyNoteAnnotation n;
        n.id = QUuid::createUuid();
        n.bounds = QRectF(10, 10, 20, 20);
        n.isLocked = locked;
        return n;
    };
    // One key press and what should come of it. expectHandled can be true with nothing removed: a
    // key that is used up must not travel on to another handler.
    struct Case {
        const char* name;
        int key;
        bool toolTakes;
        bool locked;
        bool gestureRunning;
        bool expectHandled;
        bool expectRemoved;
        bool expectSelectionCleared;
    };
    const Case cases[] = {
        {"escape clears the selections", Qt::Key_Escape, false, false, false, true, false, true},
        {"delete removes the selected annotation", Qt::Key_Backspace, false, false, false, true, true, false},
        {"forward delete too", Qt::Key_Delete, false, false, false, true, true, false},
        {"a locked annotation stays, the key is used up", Qt::Key_Delete, false, true, false, true, false, false},
        {"nothing is removed while a gesture runs", Qt::Key_Delete, false, false, true, true, false, false},
        {"the tool's own handling wins", Qt::Key_Delete, true, false, false, true, false, false},
        {"other keys go on", Qt::Key_A, false, false, false, false, false, false},
    };
    for (const Case& c : cases) {
        InteractionFixture f;
        const StickyNoteAnnotation note = makeNote(c.locked);
        f.store->addAnnotation(note);
        f.store->select(note.id);
        // Single and multiple selection are kept separately in the store, so Escape has to clear
        // both.
        f.store->setMultiSelection({note.id});
        f.tool.takesKeys = c.toolTakes;
        // An open continuous change in the store is how the view knows that a gesture is running.
        // Removing the annotation now would take it away in the middle of that change.
        if (c.gestureRunning)
            f.store->beginContinuousChange({note.id}, true);
        ToolKeyEvent key;
        key.key = c.key;
        EXPECT_EQ(f.view.handleKey(key), c.expectHandled) << c.name;
        EXPECT_EQ(!f.store->annotationWithID(note.id), c.expectRemoved) << c.name;
        // Removing an annotation also takes it out of both selections, so either expectation means
        // that they end up empty.
        EXPECT_EQ(!f.store->selectedAnnotationID() && f.store->multiSelectedIDs().isEmpty(),
                  c.expectSelectionCleared || c.expectRemoved)
            << c.name;
        // The tool is asked exactly once in each case, also when it declines and the view acts
        // instead.
        EXPECT_EQ(f.tool.log, Log{"key"}) << c.name;
    }
}

TEST(InteractionView, LayerShortcutNeedsExactlyCtrlAndShift)
{
    const auto cs = Qt::ControlModifier | Qt::ShiftModifier;
    // The answer is true for bringing to the front, false for sending to the back, and empty when
    // the keys are not the shortcut at all.
    struct Case {
        int key;
        Qt::KeyboardModifiers mods;
        std::optional<bool> expected;
    };
    // With Shift held, many keyboards report a brace in place of the bracket, so both codes count.
    // The keypad flag is ignored, while Alt or Meta makes it a different shortcut.
    const Case cases[] = {
        {Qt::Key_BracketRight, cs, true},
        {Qt::Key_BraceRight, cs, true},
        {Qt::Key_BracketLeft, cs, false},
        {Qt::Key_BraceLeft, cs | Qt::KeypadModifier, false},
        {Qt::Key_BracketRight, cs | Qt::AltModifier, std::nullopt},
        {Qt::Key_BracketRight, Qt::ControlModifier, std::nullopt},
        {Qt::Key_BracketRight, cs | Qt::MetaModifier, std::nullopt},
        {Qt::Key_A, cs, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(InteractionView::layerShortcutDirection(c.key, c.mods), c.expected) << c.key << " " << c.mods;
}

TEST(InteractionView, KeyPressesFromThePlatformAreConsumedOnlyWhenUsed)
{
    InteractionFixture f;
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(&f.view, &escape);
    EXPECT_TRUE(escape.isAccepted());
    QKeyEvent letter(QEvent::KeyPress, Qt::Key_Q, Qt::NoModifier, QStringLiteral("q"));
    QApplication::sendEvent(&f.view, &letter);
    // Qt creates key events as accepted, so the view has to ignore an unused one explicitly.
    EXPECT_FALSE(letter.isAccepted()) << "unused keys travel on to the editor";
}

TEST(InteractionView, LayerShortcutIsTakenBeforeTheMenusOnlyWhenUsed)
{
    InteractionFixture f;
    f.view.show();
    f.view.activateWindow();
    f.view.setFocus();
    if (!QTest::qWaitForWindowActive(&f.view) || !f.view.hasFocus())
        GTEST_SKIP() << "this platform gives the view no keyboard focus";
    std::vector<bool> calls;
    bool answer = true;
    // Reads answer at the time of the call, so a test can switch from a used to a refused shortcut
    // halfway through.
    f.view.onLayerShortcut = [&](bool toFront) {
        calls.push_back(toFront);
        return answer;
    };
    // A key press reaches the view as a shortcut override first, then as the
    // press itself when the override was taken.
    auto press = [&](int key, Qt::KeyboardModifiers mods) {
        QKeyEvent e(QEvent::KeyPress, key, mods);
        QApplication::sendEvent(&f.view, &e);
    };
    const auto cs = Qt::ControlModifier | Qt::ShiftModifier;
    press(Qt::Key_BraceRight, cs);
    EXPECT_TRUE(f.tool.log.empty()) << "the tool never sees a used shortcut";
    answer = false; // nothing selected: the key goes on
    press(Qt::Key_BracketLeft, cs);
    EXPECT_EQ(f.tool.log, Log{"key"});
    press(Qt::Key_BracketLeft, cs | Qt::AltModifier);
    // A refused shortcut asks the callback once only, although the same key comes in as an
    // override and then as a press. The last press has Alt held and doesn't ask at all.
    EXPECT_EQ(calls, (std::vector<bool>{true, false}));
}
