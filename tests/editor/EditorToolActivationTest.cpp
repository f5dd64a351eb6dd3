// Tool activation as a state machine: which controller is installed, which
// family is reset, what happens to the selection and the current tool.
#include "editor/EditorToolActivation.h"
#include "editor/EditorCommands.h"

#include "model/AnnotationStore.h"
#include "model/ShapeAnnotation.h"
#include "tools/controllers/ToolContext.h"
#include "tools/support/ToolDriver.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <vector>

using namespace davu;
using K = EditorTool::Kind;

namespace {

// Does nothing but remember the slot it was made for, so a test can ask which family's controller
// is installed without running any drawing code.
class FakeController : public ToolController {
public:
    FakeController(ToolContext& context, ToolSlot slot)
        : ToolController(context)
        , slot(slot)
    {
    }
    ToolSlot slot;
};

// What the activation did to its surroundings: how often the factory ran for each slot, which
// families were left and in what order, and which signals fired, by short names.
struct Recorder {
    std::map<ToolSlot, int> made;
    std::vector<ToolSlot> left;
    std::vector<QString> events;
};

struct Fixture {
    std::shared_ptr<AnnotationStore> store = std::make_shared<AnnotationStore>();
    ToolContext context{store, nullptr, nullptr};
    Recorder rec;
    // The answers a one-shot tool's command runs; none registered yet.
    EditorCommands commands;
    EditorToolActivation activation{context,
                                    [this](const EditorTool& tool, ToolContext& ctx) {
                                        // The slot is dereferenced unchecked, so this factory may
                                        // only be asked for tools that belong to a family; command
                                        // tools must be dealt with before it is called.
                                        const ToolSlot slot = *toolSlot(tool);
                                        ++rec.made[slot];
                                        return std::make_unique<FakeController>(ctx, slot);
                                    },
                                    EditorToolActivation::Editor{nullptr, nullptr, &commands}};
    // The controller last announced by controllerInstalled, not owned here; null until the first
    // one arrives.
    ToolController* installed = nullptr;
    bool pasteStyle = false;

    Fixture()
    {
        // Set before any tool is activated, so each family left during a test is recorded and the
        // fake controller itself is not touched.
        activation.leaveFamily = [this](ToolSlot slot, ToolController&) { rec.left.push_back(slot); };
        // Builds a handler that takes no arguments. Qt lets a handler accept fewer arguments than
        // its signal sends, so the same helper also serves activated, which carries the tool. Only
        // the pointer to the name is captured, which is fine for string literals.
        auto event = [this](const char* name) { return [this, name] { rec.events.push_back(QString::fromLatin1(name)); }; };
        using A = EditorToolActivation;
        QObject::connect(&activation, &A::controllerInstalled, [this](ToolController* c) { installed = c; });
        // Plays the part of a paste-style mode that ends when a tool other than select is about to
        // be activated. The flag is cleared before the event is noted, so a second activation adds
        // no second exitPasteStyle.
        QObject::connect(&activation, &A::aboutToActivate, [this](const EditorTool& next) {
            if (next.kind != EditorTool::Kind::select && pasteStyle) {
                pasteStyle = false;
                rec.events.push_back(QStringLiteral("exitPasteStyle"));
            }
        });
        QObject::connect(&activation, &A::measureScaleWanted, event("scaleSheet"));
        QObject::connect(&activation, &A::chartEditorWanted, event("chart"));
        QObject::connect(&activation, &A::dateInsertWanted, event("insertDate"));
        QObject::connect(&activation, &A::eraseTextHintWanted, event("eraseHint"));
        QObject::connect(&activation, &A::activated, event("after"));
        ShapeAnnotation shape;
        // Only the base part is assigned, giving the shape a fresh identity and a 50 by 50 box at
        // (10, 10); the fields of the shape itself keep their defaults.
        static_cast<AnnotationBase&>(shape) = AnnotationBase::fresh(0, QRectF(10, 10, 50, 50));
        store->addAnnotation(shape);
        selectedID = store->annotations().front().id();
    }
    QUuid selectedID;
    // The cast holds because this fixture's factory makes nothing but FakeControllers. It needs an
    // installed controller, so check for null first where that is in doubt.
    ToolSlot installedSlot() const { return static_cast<FakeController*>(installed)->slot; }
};

} // namespace

// Each row activates one tool, plants a selection, activates a second tool and compares what
// changed. A row lists only the effects of the second activation.
TEST(EditorToolActivation, TransitionsInstallResetAndKeepSelectionAsTheToolTableSays)
{
    struct Case {
        const char* name;
        EditorTool from;
        EditorTool to;
        std::optional<ToolSlot> installs; // none: the current tool does not change
        // Read only for rows that install a controller. The scale and chart rows say false here,
        // yet their branch expects the selection to stay.
        bool selectionStays;
        std::vector<ToolSlot> resets;
        // Compared in order: for erase text the hint must come before the activated signal.
        std::vector<QString> events;
    };
    const auto rect = EditorTool::shape(ShapeType::rectangle);
    const auto circle = EditorTool::shape(ShapeType::circle);
    const auto S = [](const char* s) { return QString::fromLatin1(s); };
    // Resets depend on more than the slot. Rectangle to circle stays in the shape slot but resets
    // it, rectangle to rectangle does not, and distance to area does not either. Fill date is the
    // odd row: it becomes the current tool with the select controller installed and the selection
    // cleared, but no activated signal follows.
    const std::vector<Case> cases{
        {"select keeps the selection", K::pen, K::select, ToolSlot::select, true, {}, {S("after")}},
        {"pen clears it", K::select, K::pen, ToolSlot::pen, false, {}, {S("after")}},
        {"highlighter shares the pen family", K::pen, K::highlighter, ToolSlot::pen, false, {}, {S("after")}},
        {"stamp keeps the selection", K::select, EditorTool::stamp(S("approved")), ToolSlot::select, true, {},
         {S("after")}},
        {"rectangle to circle drops the preview", rect, circle, ToolSlot::shape, false, {ToolSlot::shape},
         {S("after")}},
        {"same shape again keeps it", rect, rect, ToolSlot::shape, false, {}, {S("after")}},
        {"polygon to polyline drops the draft", K::polygon, K::polyline, ToolSlot::poly, false, {ToolSlot::poly},
         {S("after")}},
        {"distance to area stays in the family", K::measureDistance, K::measureArea, ToolSlot::measure, false, {},
         {S("after")}},
        {"leaving measuring resets it", K::measureArea, K::select, ToolSlot::select, true, {ToolSlot::measure},
         {S("after")}},
        {"leaving multi-select resets it", K::multiSelect, K::pen, ToolSlot::pen, false, {ToolSlot::multiSelect},
         {S("after")}},
        {"edit text to edit image stays on", K::editText, K::editImage, ToolSlot::textEdit, false, {}, {S("after")}},
        {"leaving edit text ends it", K::editText, K::select, ToolSlot::select, true, {ToolSlot::textEdit},
         {S("after")}},
        {"erase text shows its hint", K::select, K::eraseText, ToolSlot::eraseText, false, {},
         {S("eraseHint"), S("after")}},
        {"fill date inserts and stops", K::select, K::fillDate, ToolSlot::select, false, {}, {S("insertDate")}},
        {"checkmark uses the fill stamp", K::select, K::fillCheckmark, ToolSlot::fillStamp, false, {}, {S("after")}},
        {"scale opens the sheet only", K::pen, K::measureScale, std::nullopt, false, {}, {S("scaleSheet")}},
        {"chart opens its editor only", K::pen, K::chart, std::nullopt, false, {}, {S("chart")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new fixture for each row, so no controller, selection or undo step carries over from
        // the row before.
        Fixture f;
        f.activation.activate(c.from);
        // The first activation fires signals of its own, at least "after" for a tool such as pen,
        // so the records are emptied before the transition under test.
        f.rec.left.clear();
        f.rec.events.clear();
        // Selected only now because activating a from tool such as pen would already have cleared
        // it. Vertex 1 is set so that a reset to -1 can be told from an index that was never set.
        f.store->select(f.selectedID);
        f.store->setSelectedVertexIndex(1);
        f.activation.activate(c.to);
        if (c.installs) {
            EXPECT_TRUE(f.activation.currentTool() == c.to);
            // The tool is held in two places, the activation and the shared tool state, and the
            // two must agree after each switch.
            EXPECT_TRUE(f.context.toolState().currentTool() == c.to);
            EXPECT_EQ(f.store->selectedVertexIndex(), -1) << "a vertex is not carried to the next tool";
            // Stops the test before installedSlot would dereference a null pointer.
            ASSERT_NE(f.installed, nullptr);
            EXPECT_EQ(f.installedSlot(), *c.installs);
            EXPECT_EQ(f.store->selectedAnnotationID().has_value(), c.selectionStays);
        } else {
            // For a command tool nothing may move: the tool, the selected annotation and the
            // vertex are all as they were before the call.
            EXPECT_TRUE(f.activation.currentTool() == c.from) << "a command tool never becomes current";
            EXPECT_TRUE(f.store->selectedAnnotationID().has_value());
            EXPECT_EQ(f.store->selectedVertexIndex(), 1);
        }
        // Whole lists are compared, so a family left twice fails as surely as one not left at all.
        EXPECT_EQ(f.rec.left, c.resets);
        EXPECT_EQ(f.rec.events, c.events);
    }
}

// The password tool names the Password command: choosing it runs that
// command's answer, as the File menu's item would, and leaves the current
// tool as it was.
TEST(EditorToolActivation, AToolThatNamesACommandRunsThatCommandsAnswer)
{
    Fixture f;
    int ran = 0;
    // Added after the activation was built, so the test also shows that the registry is consulted
    // when the tool is chosen.
    f.commands.add(CommandId::password, [] { return true; }, [&ran] { ++ran; });
    f.activation.activate(K::pen);
    f.activation.selectTool(K::password);
    // An exact count, so running the answer twice would fail too.
    EXPECT_EQ(ran, 1);
    EXPECT_TRUE(f.activation.currentTool() == EditorTool(K::pen));
    EXPECT_EQ(f.installedSlot(), ToolSlot::pen);
}

// Undo and Redo first let an open text box become a store change, then say
// when they changed the store; with nothing to undo or redo the store stays.
TEST(EditorToolActivation, UndoAndRedoStoreAnOpenTextBoxFirstAndTellWhenTheStoreChanged)
{
    // The fixture's constructor has already added one shape to the store; that addition is the
    // single change the steps below undo and redo.
    Fixture f;
    QObject::connect(&f.activation, &EditorToolActivation::aboutToUndoOrRedo,
                     [&f] { f.rec.events.push_back(QStringLiteral("textBox")); });
    QObject::connect(&f.activation, &EditorToolActivation::storeUndoneOrRedone,
                     [&f] { f.rec.events.push_back(QStringLiteral("changed")); });
    const std::vector<QString> changed{QStringLiteral("textBox"), QStringLiteral("changed")};
    // The text box signal is expected even when there is nothing to undo, because ending an open
    // box may itself create the change to be undone.
    const std::vector<QString> unchanged{QStringLiteral("textBox")};
    struct Step {
        const char* name;
        void (EditorToolActivation::*run)();
        std::vector<QString> events;
        size_t annotations;
    };
    // The steps share one fixture and depend on their order: the store goes from one annotation to
    // 0, stays at 0, returns to 1 and stays at 1.
    const Step steps[] = {
        {"undo the added shape", &EditorToolActivation::undo, changed, 0},
        {"nothing left to undo", &EditorToolActivation::undo, unchanged, 0},
        {"redo it", &EditorToolActivation::redo, changed, 1},
        {"nothing left to redo", &EditorToolActivation::redo, unchanged, 1},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        f.rec.events.clear();
        (f.activation.*step.run)();
        EXPECT_EQ(f.rec.events, step.events);
        EXPECT_EQ(f.store->annotations().size(), step.annotations);
    }
}

TEST(EditorToolActivation, ControllersAreMadeOncePerFamilyAndMarkupAndShapeTypesReachTheToolState)
{
    Fixture f;
    // Pen and highlighter share a slot, with select activated between them, so coming back to the
    // family must reuse its first controller. A second factory call would make the count 2.
    for (const EditorTool& tool : {EditorTool(K::pen), EditorTool(K::marker), EditorTool(K::select),
                                   EditorTool(K::highlighter), EditorTool::textMarkup(TextMarkupType::underline),
                                   EditorTool::shape(ShapeType::arrow)})
        f.activation.activate(tool);
    EXPECT_EQ(f.rec.made[ToolSlot::pen], 1);
    EXPECT_EQ(f.rec.made[ToolSlot::select], 1);
    // The arrow was activated after the underline, yet the markup type is still underline:
    // choosing a shape does not overwrite it.
    EXPECT_EQ(f.context.toolState().currentTextMarkupType(), TextMarkupType::underline);
    EXPECT_EQ(f.context.toolState().currentShapeType(), ShapeType::arrow);
}

// Select goes first because it must leave the flag alone; pen then clears it through the fixture's
// aboutToActivate handler, which relies on being told the next tool, not the current one.
TEST(EditorToolActivation, PasteStyleEndsForEveryToolButSelect)
{
    Fixture f;
    f.pasteStyle = true;
    f.activation.activate(K::select);
    EXPECT_TRUE(f.pasteStyle);
    f.activation.activate(K::pen);
    EXPECT_FALSE(f.pasteStyle);
}

TEST(EditorToolActivation, AFamilyWithoutAControllerYetInstallsNone)
{
    auto store = std::make_shared<AnnotationStore>();
    ToolContext context(store, nullptr, nullptr);
    EditorToolActivation activation(context, [](const EditorTool&, ToolContext&) { return nullptr; });
    // A non-null marker that is never dereferenced. Starting from null would let the check below
    // pass even if the signal never fired.
    ToolController* installed = reinterpret_cast<ToolController*>(1);
    QObject::connect(&activation, &EditorToolActivation::controllerInstalled,
                     [&installed](ToolController* c) { installed = c; });
    activation.activate(K::pen);
    EXPECT_EQ(installed, nullptr);
    // A missing controller does not block the switch: the tool still becomes current.
    EXPECT_TRUE(activation.currentTool() == EditorTool(K::pen));
}

// Takes each listed tool through the real factory's make, prepare and leaveFamily, with nothing
// drawn in between, so leaving a family must also work on an idle controller.
TEST(EditorToolFactory, EveryDrawingToolHasItsController)
{
    using K = EditorTool::Kind;
    auto store = std::make_shared<AnnotationStore>();
    ToolContext context(store, nullptr, nullptr);
    const EditorTool tools[] = {
        K::select, K::multiSelect, K::pen, K::highlighter, K::marker, EditorTool::shape(ShapeType::arrow), K::text,
        K::fillText, K::eraser, K::stickyNote, EditorTool::textMarkup(TextMarkupType::underline), K::polygon,
        K::polyline, K::redact, K::eraseText, K::link, K::fillCheckmark, K::fillCross, K::measureDistance,
        K::measurePerimeter, K::measureArea, K::measureAngle,
    };
    for (const EditorTool& tool : tools) {
        auto controller = EditorToolFactory::make(tool, context);
        // Ends the test at the first tool without a controller, since the next calls dereference
        // it; the tool's name goes into the message.
        ASSERT_NE(controller, nullptr) << tool.displayName().toStdString();
        EditorToolFactory::prepare(tool, *controller);
        EditorToolFactory::leaveFamily(*toolSlot(tool), *controller);
    }
}

// A line, arrow, polygon or measurement just drawn stays its tool's to edit,
// its points shown as handles; once another tool is chosen nothing is being
// edited, so no handles may stay on the page with nothing selected.
TEST(EditorToolFactory, ChoosingAnotherToolTakesAwayTheHandlesOfWhatWasJustDrawn)
{
    using Shown = std::optional<QUuid> AnnotationCanvasView::*;
    using test::ToolDriver;
    struct Case {
        const char* name;
        EditorTool tool;
        std::function<void(ToolDriver&)> draw;
        // Points at the canvas member that holds the id of the annotation being edited. Shapes and
        // polygons use one member and measurements another, so the loop can read either in the
        // same way.
        Shown shown;
    };
    const auto drag = [](ToolDriver& d) { d.dragLine(d.at({100, 100}), d.at({300, 160})); };
    // Three clicks place the corners of a triangle and Return finishes it.
    const auto polygon = [](ToolDriver& d) {
        for (const QPointF p : {QPointF(100, 100), QPointF(300, 100), QPointF(200, 250)})
            d.click(d.at(p));
        d.key(Qt::Key_Return);
    };
    const std::vector<Case> cases{
        {"arrow", EditorTool::shape(ShapeType::arrow), drag, &AnnotationCanvasView::vertexEditActiveID},
        {"line", EditorTool::shape(ShapeType::line), drag, &AnnotationCanvasView::vertexEditActiveID},
        {"polygon", K::polygon, polygon, &AnnotationCanvasView::vertexEditActiveID},
        {"distance", K::measureDistance, drag, &AnnotationCanvasView::measureActiveID},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const EditorTool& next : {EditorTool(K::select), EditorTool(K::pen)}) {
            ToolDriver d;
            // Given no factory, the activation makes working controllers, which this test needs
            // because it really draws.
            EditorToolActivation activation(d.context);
            // Connected before the first activation, or the view would miss the controller that
            // has to receive the drawing input.
            QObject::connect(&activation, &EditorToolActivation::controllerInstalled,
                             [&d](ToolController* c) { d.view.setController(c); });
            activation.activate(c.tool);
            c.draw(d);
            ASSERT_EQ(d.store->annotations().size(), 1u);
            // The handles must be showing first; otherwise the check after the switch would pass
            // without proving anything.
            ASSERT_EQ(d.canvas.*c.shown, d.store->annotations().front().id());
            activation.activate(next);
            EXPECT_FALSE(d.canvas.*c.shown) << next.displayName().toStdString();
            // Only the handles go; the drawn annotation itself stays in the store.
            EXPECT_EQ(d.store->annotations().size(), 1u);
            EXPECT_FALSE(d.store->selectedAnnotationID());
            d.view.setController(nullptr); // the activation owns it and goes first
        }
    }
}
