// Redaction, link and erase-text tools: a dragged rectangle above a minimum size.
#include "tools/controllers/EraseTextToolController.h"
#include "tools/controllers/EraserToolController.h"
#include "tools/controllers/LinkToolController.h"
#include "tools/controllers/RedactToolController.h"
#include "tools/support/ToolDriver.h"

#include <gtest/gtest.h>

using namespace davu;
using davu::test::ToolDriver;

namespace {

// The link and erase tools report through callbacks, which the fixture records as {rectangle,
// page}, while redaction writes straight to the store. The callbacks capture this, so a fixture
// must stay where it was built and must not be copied or moved.
struct RectFixture : ToolDriver {
    RedactToolController redact{context};
    LinkToolController link{context};
    EraseTextToolController erase{context};
    std::vector<std::pair<QRectF, int>> links, erased;
    RectFixture()
    {
        context.requestLinkEditor = [this](QRectF r, int page) { links.push_back({r, page}); };
        erase.onErase = [this](int page, const QRectF& r) { erased.push_back({r, page}); };
    }
    // How many times the tool acted on a drag of w × h page points from (100, 100).
    size_t actions(ToolController& tool, double w, double h)
    {
        // The sum covers all three outlets and is never reset, so it equals the number of actions
        // of one drag only on a fresh fixture.
        use(tool);
        dragLine(at({100, 100}), at({100 + w, 100 + h}));
        return store->annotations().size() + links.size() + erased.size();
    }
};

} // namespace

TEST(RectDragTools, EachToolHasItsMinimumSize)
{
    struct Case {
        const char* tool;
        double w, h;
        bool acts;
    };
    // The pairs enclose each limit: redaction refuses a width of 6 and takes 6.5, the link tool
    // refuses 8 and takes 9, erase-text refuses 2 and takes 3. In 6 x 50 and 2 x 40 the height is
    // ample, so one short side is enough to refuse the drag.
    const std::vector<Case> cases = {
        {"redact", 6, 50, false}, {"redact", 6.5, 50, true},
        {"link", 8, 8, false},    {"link", 9, 9, true},
        {"erase", 3, 3, true},    {"erase", 2, 40, false},
    };
    for (const auto& c : cases) {
        RectFixture f;
        // The three tools are unrelated types to the conditional operator, so the casts give its
        // branches the common type ToolController&.
        ToolController& tool = std::string(c.tool) == "redact" ? static_cast<ToolController&>(f.redact)
                               : std::string(c.tool) == "link" ? static_cast<ToolController&>(f.link)
                                                               : f.erase;
        EXPECT_EQ(f.actions(tool, c.w, c.h), c.acts ? 1u : 0u) << c.tool << " " << c.w << "x" << c.h;
        // The preview has to be gone after a refused drag as well, hence the check before the
        // early continue.
        EXPECT_FALSE(f.canvas.shapePreviewStart);
        if (!c.acts)
            continue;
        const QRectF expected(100, 100, c.w, c.h);
        if (!f.links.empty()) {
            EXPECT_EQ(f.links[0], std::pair(expected, 0));
        }
        if (!f.erased.empty()) {
            EXPECT_EQ(f.erased[0], std::pair(expected, 0));
        }
        if (!f.store->annotations().empty()) {
            EXPECT_EQ(f.store->annotations()[0].bounds(), expected);
        }
    }
}

TEST(RectDragTools, RedactionIsOpaqueAndTheRectangleIgnoresDragDirection)
{
    RectFixture f;
    f.useTool(EditorTool::Kind::redact);
    // Half opacity is set so that the later check for 1 proves that redaction ignores the default,
    // while the default colour is taken over.
    f.toolState().setDefaultOpacity(0.5);
    f.toolState().setDefaultColor("#222222");
    f.use(f.redact);
    // This drag runs from the largest corner to the smallest, the next one the other way. Both
    // must give x 100, y 150, width 100, height 50, never a negative size.
    f.dragLine(f.at({200, 200}), f.at({100, 150}));
    f.dragLine(f.at({100, 150}), f.at({200, 200}));
    const auto r = f.all<RedactAnnotation>();
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r[0].bounds, QRectF(100, 150, 100, 50));
    EXPECT_EQ(r[1].bounds, r[0].bounds);
    EXPECT_EQ(r[0].opacity, 1);
    EXPECT_EQ(r[0].color, "#222222");
    EXPECT_EQ(f.undoSteps(), 2);
}

TEST(RectDragTools, PreviewAndClampAtThePageEdge)
{
    RectFixture f;
    // The string is no valid colour, which forces the tool onto its own fallback.
    f.toolState().setDefaultColor("nope");
    f.use(f.link);
    f.press(f.at({500, 100}));
    // The end lies outside the page on both axes. Clamping turns (900, -50) into (612, 0), so the
    // link rectangle spans x 500 to 612 and y 0 to 100.
    f.drag(f.at({900, -50}));
    EXPECT_EQ(f.canvas.shapePreviewStart, QPointF(500, 100));
    EXPECT_EQ(f.canvas.shapePreviewEnd, QPointF(612, 0));
    EXPECT_EQ(f.canvas.shapePreviewType, ShapeType::rectangle);
    EXPECT_EQ(f.canvas.shapePreviewColor, QColor(0, 122, 255)); // the link tool's fallback
    EXPECT_EQ(f.canvas.shapePreviewLineWidth, 1.5);
    f.release(f.at({900, -50}));
    ASSERT_EQ(f.links.size(), 1u);
    EXPECT_EQ(f.links[0].first, QRectF(500, 0, 112, 100));
    // A plain click shows no preview and does nothing.
    f.click(f.at({300, 300}));
    EXPECT_EQ(f.links.size(), 1u);
    EXPECT_FALSE(f.canvas.shapePreviewStart);
}

TEST(EraserTool, RemovesTheTopmostUnlockedTouchedAnnotationPerEvent)
{
    ToolDriver f;
    EraserToolController eraser(f.context);
    f.use(eraser);
    auto add = [&](QRectF bounds, bool locked = false) {
        ShapeAnnotation s;
        // Assigning through the base reference replaces only the shared part, here with page 0 and
        // the given bounds. The shape's own fields keep their defaults.
        static_cast<AnnotationBase&>(s) = AnnotationBase::fresh(0, bounds);
        s.isLocked = locked;
        f.store->addAnnotation(s);
        return s.id;
    };
    const QUuid lower = add({100, 100, 50, 50});
    const QUuid middle = add({100, 100, 50, 50});
    // All three share the same bounds, so only stacking order and the lock decide. The locked one
    // on top is passed over, not treated as a shield for those below.
    const QUuid lockedTop = add({100, 100, 50, 50}, true);
    f.press(f.at({160, 125})); // 10 points right of the bounds: within reach
    EXPECT_FALSE(f.store->annotationWithID(middle));
    EXPECT_TRUE(f.store->annotationWithID(lower));
    // The press already erased one annotation, and this event takes the next one down.
    f.drag(f.at({161, 125}));
    f.release(f.at({161, 125}));
    EXPECT_FALSE(f.store->annotationWithID(lower));
    EXPECT_TRUE(f.store->annotationWithID(lockedTop));
    EXPECT_FALSE(eraser.erase({175, 125}, 0)); // 25 points away: nothing
}

TEST(EraserTool, StrokesAreTouchedAtTheirPointsOnly)
{
    ToolDriver f;
    EraserToolController eraser(f.context);
    InkAnnotation ink;
    static_cast<AnnotationBase&>(ink) = AnnotationBase::fresh(0, QRectF(100, 100, 100, 2));
    ink.strokes = {{{100, 100}, {200, 100}}};
    SignatureAnnotation typed;
    static_cast<AnnotationBase&>(typed) = AnnotationBase::fresh(0, QRectF(300, 300, 100, 40));
    typed.kind = SignatureKind::text;
    SignatureAnnotation drawn = typed;
    drawn.id = QUuid::createUuid();
    drawn.kind = SignatureKind::draw;
    drawn.bounds = QRectF(300, 500, 100, 40);
    drawn.strokes = {{{300, 500}, {400, 540}}};
    struct Case {
        AnyAnnotation annotation;
        QPointF point;
        bool hit;
    };
    // Only recorded points count for ink: (150, 100) lies on the line but 50 points from both ends
    // and misses, while (195, 105) is about 7 points from an end and hits. A typed signature is
    // touched through its box, whose right edge is x 400: 11 points beyond it hits, 13 misses.
    const std::vector<Case> cases = {
        {ink, {150, 100}, false}, {ink, {195, 105}, true},   {typed, {350, 350}, true},
        {typed, {411, 320}, true}, {typed, {413, 320}, false}, {drawn, {350, 520}, false},
        {drawn, {305, 505}, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(eraser.hitTest(c.annotation, c.point), c.hit) << c.point.x() << "," << c.point.y();
}

TEST(EraserTool, SweepAcrossFiveAnnotationsIsFiveUndoSteps)
{
    ToolDriver f;
    EraserToolController eraser(f.context);
    f.use(eraser);
    // The stamps are 20 wide and start 60 apart, which leaves gaps of 40, so an event at the
    // centre of one cannot reach its neighbour. Closing the group after each addition makes five
    // separate undo steps.
    for (int i = 0; i < 5; ++i) {
        StampAnnotation s;
        static_cast<AnnotationBase&>(s) = AnnotationBase::fresh(0, QRectF(100 + 60 * i, 100, 20, 20));
        f.store->addAnnotation(s);
        f.store->undoManager().closeGroup();
    }
    f.press(f.at({110, 110}));
    f.store->undoManager().closeGroup();
    for (int i = 1; i < 5; ++i) {
        f.drag(f.at({110.0 + 60 * i, 110}));
        f.store->undoManager().closeGroup();
    }
    f.release(f.at({350, 110}));
    EXPECT_TRUE(f.store->annotations().empty());
    // Five additions plus five erasures, each closed as its own group.
    EXPECT_EQ(f.undoSteps(), 10);
}
