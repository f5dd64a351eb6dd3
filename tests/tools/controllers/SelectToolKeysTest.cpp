/*
 * Sends keys and pointer positions to the select tool and checks what it does, whether it claims
 * the key and which cursor it offers. A key the tool does not use returns false and is left to the
 * editor; some keys are claimed although they change nothing, so the return value and the effect
 * are checked separately. Most tests call the tool's key handler directly, while those using the
 * fixture's key function also go through the view, which may claim a key that the tool refused.
 * What a key does depends on the selection, the lock, the selected vertex, an open drag and
 * paste-style mode, so each test sets these up first.
 */
#include "tools/controllers/SelectToolController.h"

#include "tools/support/SelectFixture.h"

#include <gtest/gtest.h>

using namespace davu;
using namespace davu::test;

namespace {

using Fixture = SelectFixture<SelectToolController>;

PolyShapeAnnotation polygon(std::vector<QPointF> vertices)
{
    PolyShapeAnnotation p;
    p.id = QUuid::createUuid();
    p.color = QStringLiteral("#0000FF");
    p.vertices = vertices;
    // The box must match the vertices and the line width, since the vertex and arrow checks read
    // both.
    p.bounds = PolyShapeAnnotation::boundingRect(vertices, p.lineWidth);
    return p;
}

ToolKeyEvent keyOf(int code, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    ToolKeyEvent k;
    k.key = code;
    k.modifiers = mods;
    // One fixed time is enough where a single key is pressed; tests about merging pass their own
    // times.
    k.timestamp = 5000;
    return k;
}

} // namespace

TEST(SelectKeys, KeyTable)
{
    const auto Ctrl = Qt::ControlModifier;
    struct Case {
        const char* name;
        std::function<void(Fixture&, const AnyAnnotation&)> setUp;
        ToolKeyEvent key;
        // The expected return value: true claims the key, false passes it on.
        bool used;
        std::function<void(Fixture&, const AnyAnnotation&)> check;
    };
    const auto select = [](Fixture& f, const AnyAnnotation& a) { f.store->select(a.id()); };
    const auto nothing = [](Fixture&, const AnyAnnotation&) {};
    // This and the next two helpers build check functions. They capture the wanted value by copy,
    // because the check runs long after the helper has returned.
    const auto locked = [](bool want) {
        return [want](Fixture& f, const AnyAnnotation& a) { EXPECT_EQ(f.current(a.id()).isLocked(), want); };
    };
    const auto vertexCount = [](size_t want) {
        return [want](Fixture& f, const AnyAnnotation& a) {
            EXPECT_EQ(f.current(a.id()).as<PolyShapeAnnotation>()->vertices.size(), want);
        };
    };
    // The difference is in page points with y up, so an upward arrow gives a positive dy. A plain
    // arrow moves by 1 and Shift makes it 10.
    const auto movedBy = [](double dx, double dy) {
        return [dx, dy](Fixture& f, const AnyAnnotation& a) {
            EXPECT_NEAR(f.current(a.id()).bounds().left() - a.bounds().left(), dx, 1e-9);
            EXPECT_NEAR(f.current(a.id()).bounds().top() - a.bounds().top(), dy, 1e-9);
        };
    };
    // The lock shortcut needs Ctrl alone; an added Shift or Alt turns it away. An arrow on a
    // locked annotation is claimed without moving it, so that nothing else reacts to the key,
    // whereas an arrow with no selection is passed on.
    const std::vector<Case> cases = {
        {"Ctrl+L locks", select, keyOf(Qt::Key_L, Ctrl), true, locked(true)},
        {"Ctrl+L unlocks a locked one",
         [](Fixture& f, const AnyAnnotation& a) {
             f.store->select(a.id());
             f.store->setLocked({a.id()}, true);
         },
         keyOf(Qt::Key_L, Ctrl), true, locked(false)},
        {"Ctrl+Shift+L is not ours", select, keyOf(Qt::Key_L, Ctrl | Qt::ShiftModifier), false, locked(false)},
        {"Ctrl+Alt+L is not ours", select, keyOf(Qt::Key_L, Ctrl | Qt::AltModifier), false, locked(false)},
        {"Ctrl+L without selection", nothing, keyOf(Qt::Key_L, Ctrl), false, locked(false)},
        {"Delete removes the selected vertex",
         [](Fixture& f, const AnyAnnotation& a) {
             f.store->select(a.id());
             f.store->setSelectedVertexIndex(1);
         },
         keyOf(Qt::Key_Backspace), true, vertexCount(3)},
        {"Delete without a selected vertex is left to the editor", select, keyOf(Qt::Key_Delete), false,
         vertexCount(4)},
        {"Escape outside paste-style mode", select, keyOf(Qt::Key_Escape), false, nothing},
        {"right arrow", select, keyOf(Qt::Key_Right), true, movedBy(1, 0)},
        {"Shift+up arrow", select, keyOf(Qt::Key_Up, Qt::ShiftModifier), true, movedBy(0, 10)},
        {"arrow on a locked annotation is eaten",
         [](Fixture& f, const AnyAnnotation& a) {
             f.store->select(a.id());
             f.store->setLocked({a.id()}, true);
         },
         keyOf(Qt::Key_Left), true, movedBy(0, 0)},
        {"arrow without selection", nothing, keyOf(Qt::Key_Left), false, movedBy(0, 0)},
        {"Return on a polygon", select, keyOf(Qt::Key_Return), false, nothing},
        {"another key", select, keyOf(Qt::Key_A), false, nothing},
    };
    for (const Case& c : cases) {
        Fixture f;
        // Four vertices leave room to delete one and still have a polygon.
        const AnyAnnotation a = polygon({{100, 100}, {200, 100}, {200, 200}, {100, 200}});
        f.load({a});
        c.setUp(f, a);
        EXPECT_EQ(f.tool.keyDown(c.key), c.used) << c.name;
        c.check(f, a);
    }
}

TEST(SelectKeys, DeleteOfTheLastVerticesIsEatenAndKeepsThem)
{
    Fixture f;
    const AnyAnnotation a = polygon({{100, 100}, {200, 100}, {200, 200}});
    f.load({a});
    f.store->select(a.id());
    f.store->setSelectedVertexIndex(0);
    // A polygon needs three vertices, so the deletion is refused. The key still counts as used;
    // passed on, it could delete the whole annotation.
    EXPECT_TRUE(f.key(Qt::Key_Backspace));
    EXPECT_EQ(f.current(a.id()).as<PolyShapeAnnotation>()->vertices.size(), 3u);
}

TEST(SelectKeys, PasteStyleEscapeAndReturnOnFreeText)
{
    Fixture f;
    auto text = boxed<FreeTextAnnotation>(100, 100, 200, 50);
    auto lockedText = boxed<FreeTextAnnotation>(100, 300, 200, 50);
    lockedText.isLocked = true;
    f.load({text, lockedText});
    int edits = 0, exits = 0;
    // Adds 1 only for the unlocked text, so the final count of 1 also shows that the right
    // annotation was handed over.
    f.context.editTextAtEnd = [&](const FreeTextAnnotation& t) { edits += t.id == text.id; };
    f.context.exitPasteStyle = [&] { ++exits; };
    f.store->select(text.id);
    EXPECT_TRUE(f.tool.keyDown(keyOf(Qt::Key_Enter)));
    f.store->select(lockedText.id);
    // Locked text cannot be edited, so the tool leaves the key alone.
    EXPECT_FALSE(f.tool.keyDown(keyOf(Qt::Key_Return)));
    f.store->select(text.id);
    // Setting an interceptor is what puts the tool into paste-style mode. Return then no longer
    // opens the editor, though the unlocked text is selected, and Escape is claimed to leave the
    // mode.
    f.toolState().setAnnotationTapInterceptor([](const AnyAnnotation&) {});
    EXPECT_FALSE(f.tool.keyDown(keyOf(Qt::Key_Return)));
    EXPECT_TRUE(f.tool.keyDown(keyOf(Qt::Key_Escape)));
    EXPECT_EQ(edits, 1);
    EXPECT_EQ(exits, 1);
}

TEST(SelectKeys, ArrowsMoveAsShownOnRotatedPagesAndMergeIntoOneUndoStep)
{
    for (int rotation : {0, 90, 180, 270}) {
        Fixture f({letterPage(rotation)});
        auto shape = rectangleShape(40, 40, 100, 60);
        f.load({shape});
        f.store->select(shape.id);
        const QRectF before = f.canvas.canvasRect(shape, 0);
        // The three presses are 300 apart and merge into one step, adding up to 2 points right and
        // 10 down. Their sum is measured before the fourth press, which comes 1000 later and
        // starts a second step.
        EXPECT_TRUE(f.key(Qt::Key_Right, Qt::NoModifier, 10000));
        EXPECT_TRUE(f.key(Qt::Key_Right, Qt::NoModifier, 10300));
        EXPECT_TRUE(f.key(Qt::Key_Down, Qt::ShiftModifier, 10600));
        // Comparing canvas rectangles makes one expectation fit all four rotations, although the
        // page axis that changes differs.
        const QRectF after = f.canvas.canvasRect(f.current(shape.id), 0);
        EXPECT_NEAR(after.left() - before.left(), 2, 1e-9) << rotation;
        EXPECT_NEAR(after.top() - before.top(), 10, 1e-9) << rotation;
        EXPECT_TRUE(f.key(Qt::Key_Left, Qt::NoModifier, 11600)) << "a second later: a new step";
        EXPECT_EQ(f.undoAll(), 2) << rotation;
        EXPECT_EQ(f.current(shape.id).bounds(), shape.bounds) << rotation;
    }
}

// Delete during a drag must not remove the annotation under the open
// continuous change, and the tool reports the gesture so that the editor
// keeps Undo and Redo disabled meanwhile.
TEST(SelectKeys, KeysDuringADragDoNothingAndTheGestureStaysOneStep)
{
    Fixture f;
    auto shape = rectangleShape(100, 100, 200, 100);
    f.load({shape});
    f.store->select(shape.id);
    EXPECT_FALSE(GestureKit::blocksUndo(*f.store, f.toolState(), &f.tool));
    f.press({150, 150});
    EXPECT_FALSE(GestureKit::blocksUndo(*f.store, f.toolState(), &f.tool)) << "a press alone changes nothing";
    // A travel of 20 points opens the continuous change, and from here until the release undo has
    // to stay blocked.
    f.drag({170, 150});
    EXPECT_TRUE(f.tool.hasOpenGesture());
    EXPECT_TRUE(GestureKit::blocksUndo(*f.store, f.toolState(), &f.tool));
    // The tool itself refuses these keys during the drag. Sent through the view, the same key is
    // reported as used, so it cannot reach the editor's own delete command.
    for (int code : {Qt::Key_Backspace, Qt::Key_Delete, Qt::Key_Right})
        EXPECT_FALSE(f.tool.keyDown(keyOf(code))) << code;
    EXPECT_FALSE(f.tool.keyDown(keyOf(Qt::Key_L, Qt::ControlModifier)));
    EXPECT_TRUE(f.key(Qt::Key_Backspace)) << "the view swallows it";
    ASSERT_TRUE(f.store->annotationWithID(shape.id).has_value());
    // The drag continues undisturbed: 40 points in total from the press bring the left edge from
    // 100 to 140.
    f.drag({190, 150});
    f.release({190, 150});
    EXPECT_FALSE(GestureKit::blocksUndo(*f.store, f.toolState(), &f.tool));
    EXPECT_NEAR(f.current(shape.id).bounds().left(), 140, 1e-9);
    EXPECT_EQ(f.undoAll(), 1);
    EXPECT_EQ(f.current(shape.id).bounds(), shape.bounds);
}

TEST(SelectCursors, HoverAndDragCursorTable)
{
    struct Case {
        const char* name;
        double rotation;
        bool locked;
        // Picks the hover point from the frame, which is computed only after rotation and lock are
        // set, so one table serves turned shapes as well.
        std::function<QPointF(const SelectionHandleLayout::Frame&)> at;
        // Resize angles run clockwise on screen from east at 0: south is 90, west 180 and
        // north-west 225, to which the annotation's rotation is added. No value means that the
        // tool offers no cursor, as over a locked body.
        std::optional<ToolCursorKind> kind;
    };
    const std::vector<Case> cases = {
        {"east handle of a turned annotation", 30, false,
         [](const auto& fr) { return fr.centers.value(EditFrameHandle::e); }, ToolCursorKind::resize(30)},
        {"north-west handle", 0, false, [](const auto& fr) { return fr.centers.value(EditFrameHandle::nw); },
         ToolCursorKind::resize(225)},
        {"knob", 0, false, [](const auto& fr) { return *fr.knob; }, ToolCursorKind::rotate()},
        {"body", 0, false, [](const auto& fr) { return fr.rect.center(); }, ToolCursorKind::move()},
        {"body of a locked annotation", 0, true, [](const auto& fr) { return fr.rect.center(); }, std::nullopt},
        {"away from it", 0, false, [](const auto&) { return QPointF(550, 700); }, std::nullopt},
    };
    for (const Case& c : cases) {
        Fixture f;
        auto shape = rectangleShape(150, 200, 200, 100);
        shape.rotation = c.rotation;
        shape.isLocked = c.locked;
        f.load({shape});
        f.store->select(shape.id);
        const auto frame = f.canvas.selectionHandles(shape, 0).frame;
        EXPECT_EQ(f.tool.hoverCursorKind(c.at(frame)), c.kind) << c.name;
    }
}

TEST(SelectCursors, DragKeepsTheHandleCursorAndPasteStyleShowsTheArrow)
{
    Fixture f;
    auto shape = rectangleShape(100, 100, 200, 100);
    shape.rotation = 30;
    const AnyAnnotation poly = polygon({{100, 400}, {200, 400}, {150, 500}});
    f.load({shape, poly});
    f.store->select(shape.id);
    const QPointF e = f.canvas.selectionHandles(shape, 0).frame.centers.value(EditFrameHandle::e);
    f.press(e);
    // The pointer ends far from the handle. The cursor must come from the handle that was grabbed,
    // which is why the default mouse event below, with no useful position, is enough.
    f.drag(e + QPointF(200, 300));
    EXPECT_EQ(f.tool.dragCursorKind(ToolMouse{}), ToolCursorKind::resize(30));
    f.release(e + QPointF(200, 300));

    f.store->select(poly.id());
    const auto frame = f.canvas.selectionHandles(poly, 0).frame;
    // The markers are read by index below, so an empty list has to stop the test here.
    ASSERT_FALSE(frame.plusCenters.empty());
    EXPECT_EQ(f.tool.hoverCursorKind(frame.plusCenters[0]), ToolCursorKind::pointingHand());
    EXPECT_EQ(f.tool.hoverCursorKind(frame.vertexCenters[0]), ToolCursorKind::crosshair());

    f.toolState().setAnnotationTapInterceptor([](const AnyAnnotation&) {});
    ToolMouse m;
    // The same marker showed the pointing hand a moment ago, so the missing cursor can only come
    // from paste-style mode.
    m.canvasPoint = frame.plusCenters[0];
    EXPECT_FALSE(f.tool.cursor(m).has_value());
}
