// The tools that act on a click: text boxes, sticky notes and check/cross stamps.
#include "tools/controllers/FillStampToolController.h"
#include "tools/controllers/StickyNoteToolController.h"
#include "tools/controllers/TextToolController.h"
#include "tools/support/ToolDriver.h"

#include <gtest/gtest.h>

using namespace davu;
using davu::test::ToolDriver;

namespace {

// One editor request as a tool made it. An empty id means the tool asked for a new annotation, a
// set id that it wants to edit an existing one.
struct Opened {
    std::optional<QUuid> id;
    QPointF point;
    int page = -1;
};

// Both controllers are built before the constructor body sets the callbacks, so the tests rely on
// the tools looking at the context when a click arrives, not when they are created.
struct ClickFixture : ToolDriver {
    TextToolController text{context};
    StickyNoteToolController note{context};
    std::vector<Opened> opened;
    int lockedHints = 0;
    // At scale 2, six view points are three page points, so a limit measured in the wrong space
    // gives a different result.
    ClickFixture() : ToolDriver(2) // view distances differ from page distances
    {
        // The lambdas keep this, so a fixture has to stay where it was built. No editor opens
        // here: the request is only noted down.
        context.requestTextEditor = [this](const std::optional<FreeTextAnnotation>& t, QPointF p, int page) {
            opened.push_back({t ? std::optional<QUuid>(t->id) : std::nullopt, p, page});
        };
        context.requestNoteEditor = [this](const std::optional<StickyNoteAnnotation>& n, QPointF p, int page) {
            opened.push_back({n ? std::optional<QUuid>(n->id) : std::nullopt, p, page});
        };
        context.showLockedHint = [this] { ++lockedHints; };
    }
    // Puts an annotation straight into the store. Only the base part is taken from fresh(), so the
    // fields of the kind itself keep their defaults. Later calls land on top of earlier ones,
    // which the stacking tests depend on.
    template <typename K> QUuid add(QRectF bounds, bool locked = false, int page = 0)
    {
        K k;
        static_cast<AnnotationBase&>(k) = AnnotationBase::fresh(page, bounds);
        k.isLocked = locked;
        store->addAnnotation(k);
        return k.id;
    }
};

} // namespace

TEST(ClickTools, TextAndNoteTreatSixViewPointsAsTheClickLimit)
{
    struct Case {
        double travel; // view points between press and release
        bool opens;
    };
    // A travel of 6 still counts as a click, so the limit is inclusive. 6.5 view points are only
    // 3.25 page points and must still be refused.
    for (const bool noteTool : {false, true})
        for (const Case c : {Case{0, true}, Case{6, true}, Case{6.5, false}}) {
            ClickFixture f;
            f.use(noteTool ? static_cast<ToolController&>(f.note) : f.text);
            const QPointF v = f.at({100, 100});
            f.press(v);
            f.release(v + QPointF(c.travel, 0));
            EXPECT_EQ(f.opened.size(), c.opens ? 1u : 0u) << noteTool << " " << c.travel;
            if (c.opens) {
                EXPECT_FALSE(f.opened[0].id);
                EXPECT_EQ(f.opened[0].page, 0);
                // The editor gets the release point, not the press point: after a travel of 6 the
                // page x is 103, not 100.
                EXPECT_EQ(f.opened[0].point, f.pdfOf(v + QPointF(c.travel, 0)));
            }
        }
}

TEST(ClickTools, ClickOpensTheTopmostOwnKindWithinFivePoints)
{
    struct Case {
        const char* name;
        QPointF click;
        bool hitsTop; // else: a new one
    };
    // Both boxes end at x = 200, so 204 is 4 page points outside each of them and only the
    // stacking order decides. That is 8 view points at this scale, so the reach is counted in page
    // points.
    const std::vector<Case> cases = {
        {"inside both: the upper one", {150, 150}, true},
        {"4 points outside", {204, 150}, true},
        {"6 points outside", {206, 150}, false},
    };
    for (const bool noteTool : {false, true})
        for (const auto& c : cases) {
            ClickFixture f;
            QUuid lower, upper;
            if (noteTool) {
                lower = f.add<StickyNoteAnnotation>({100, 100, 100, 100});
                upper = f.add<StickyNoteAnnotation>({120, 120, 80, 80});
                f.use(f.note);
            } else {
                lower = f.add<FreeTextAnnotation>({100, 100, 100, 100});
                upper = f.add<FreeTextAnnotation>({120, 120, 80, 80});
                f.use(f.text);
            }
            // Another kind on top of both is passed over.
            f.add<ShapeAnnotation>({0, 0, 400, 400});
            f.click(f.at(c.click));
            ASSERT_EQ(f.opened.size(), 1u) << c.name;
            EXPECT_EQ(f.opened[0].id, c.hitsTop ? std::optional<QUuid>(upper) : std::nullopt) << c.name;
            (void)lower;
        }
}

TEST(ClickTools, LockedTopOneShowsTheHintOnly)
{
    for (const bool noteTool : {false, true}) {
        ClickFixture f;
        if (noteTool) {
            f.add<StickyNoteAnnotation>({100, 100, 100, 100});
            // The locked one covers an unlocked one with the same bounds. The click must neither
            // fall through to the lower one nor ask for a new annotation.
            f.add<StickyNoteAnnotation>({100, 100, 100, 100}, true);
            f.use(f.note);
        } else {
            f.add<FreeTextAnnotation>({100, 100, 100, 100});
            f.add<FreeTextAnnotation>({100, 100, 100, 100}, true);
            f.use(f.text);
        }
        f.click(f.at({150, 150}));
        EXPECT_TRUE(f.opened.empty());
        EXPECT_EQ(f.lockedHints, 1);
    }
}

TEST(ClickTools, WithoutCallbacksAClickChangesNothing)
{
    ClickFixture f;
    f.context.requestTextEditor = nullptr;
    f.use(f.text);
    f.click(f.at({150, 150}));
    // The tool leaves storing to the editor it asks for, so without one there is neither an
    // annotation nor an empty undo step.
    EXPECT_TRUE(f.store->annotations().empty());
    EXPECT_FALSE(f.store->undoManager().canUndo());
}

TEST(FillStampTool, StampIsCentredAndKeptInsideThePage)
{
    struct Case {
        QPointF click;
        QRectF bounds;
    };
    // The centre is kept 18 points from each edge of the 612 by 792 page. A click at (610, 790)
    // moves the centre to (594, 774), which puts the corner at (576, 756).
    const std::vector<Case> cases = {
        {{300, 400}, {282, 382, 36, 36}},
        {{5, 400}, {0, 382, 36, 36}},      // left edge: centre at minX + 18
        {{610, 790}, {576, 756, 36, 36}},  // top-right corner
    };
    for (const auto& c : cases) {
        ToolDriver f;
        FillStampToolController tool(f.context);
        f.useTool(EditorTool::Kind::fillCheckmark);
        f.toolState().setDefaultOpacity(0.6);
        f.use(tool);
        f.click(f.at(c.click));
        const auto stamps = f.all<StampAnnotation>();
        ASSERT_EQ(stamps.size(), 1u);
        EXPECT_EQ(stamps[0].bounds, c.bounds) << c.click.x();
        EXPECT_EQ(stamps[0].imageAssetName, "ic_stamp_check1");
        EXPECT_EQ(stamps[0].color, "#000000");
        EXPECT_EQ(stamps[0].opacity, 0.6);
    }
}

TEST(FillStampTool, DragPlacesNothingAndEachClickAddsItsOwnStamp)
{
    ToolDriver f;
    FillStampToolController tool(f.context);
    f.use(tool);
    f.press(f.at({100, 100}));
    f.release(f.at({107, 100}));
    EXPECT_TRUE(f.store->annotations().empty());
    f.click(f.at({100, 100}));
    // The asset name is read at each click, so changing it between clicks affects only the next
    // stamp. The second click hits the first stamp and still adds a new one.
    tool.imageAssetName = FillStampToolController::crossAsset;
    f.click(f.at({100, 100}));
    const auto stamps = f.all<StampAnnotation>();
    ASSERT_EQ(stamps.size(), 2u);
    EXPECT_EQ(stamps[1].imageAssetName, "ic_stamp_close1");
    EXPECT_EQ(f.undoSteps(), 2);
}
