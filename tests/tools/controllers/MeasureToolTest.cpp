/*
 * Drives a MeasureToolController with drags, clicks and keys and checks which measurements end up
 * in the store. A gesture in view points becomes a draft, shown as the canvas preview, and then a
 * stored annotation that is made active; in calibrate mode only a length goes to the delegate.
 * Gesture limits are in view points and stored vertices in page points, so some tests run at more
 * than one scale. The active measurement lives on between gestures and changes what the next press
 * does, so the order of clicks and setActiveMeasure calls matters.
 */
#include "render/MeasureMath.h"
#include "tools/controllers/MeasureToolController.h"
#include "tools/controllers/MeasureToolControllerDelegate.h"
#include "tools/support/ToolDriver.h"

#include <gtest/gtest.h>
#include <cmath>
#include <numbers>

using namespace davu;
using davu::test::ToolDriver;
using Mode = MeasureToolController::Mode;

namespace {

// Counts or collects the calls and does nothing else, so a test can check both that the tool
// reported something and how often.
struct RecordingDelegate : MeasureToolControllerDelegate {
    int refreshes = 0;
    std::vector<QUuid> warned;
    std::vector<double> calibrations;
    void refreshMeasureHUD() override { ++refreshes; }
    void warnIfSelfIntersecting(const MeasureAnnotation& m) override { warned.push_back(m.id); }
    void calibrationLineDrawn(double length) override { calibrations.push_back(length); }
};

struct MeasureFixture : ToolDriver {
    MeasureToolController tool{context};
    RecordingDelegate delegate;
    explicit MeasureFixture(Mode mode = Mode::distance, double scale = 1) : ToolDriver(scale)
    {
        // Indexed by the mode's number, so the entries must follow the order of Mode. Calibrate
        // comes last and shares the kind of the distance tool.
        const EditorTool::Kind kinds[] = {EditorTool::Kind::measureDistance, EditorTool::Kind::measurePerimeter,
                                          EditorTool::Kind::measureArea, EditorTool::Kind::measureAngle,
                                          EditorTool::Kind::measureDistance};
        useTool(kinds[int(mode)]);
        tool.delegate = &delegate;
        tool.mode = mode;
        use(tool);
    }
    std::vector<MeasureAnnotation> measures() const { return all<MeasureAnnotation>(); }
    // A stored distance from a to b (page points), not made by the tool.
    QUuid addDistance(QPointF a, QPointF b, bool locked = false)
    {
        MeasureAnnotation m;
        static_cast<AnnotationBase&>(m) = AnnotationBase::fresh(0);
        m.vertices = {a, b};
        m.isLocked = locked;
        // Worked out from the vertices, so it has to come after they are set.
        m.bounds = m.computedBounds();
        store->addAnnotation(m);
        // Ends the undo step here; otherwise what the tool does next could be joined with this
        // addition and undoSteps would count too few.
        store->undoManager().closeGroup();
        return m.id;
    }
    void clickPage(std::initializer_list<QPointF> points)
    {
        for (const QPointF& p : points)
            click(at(p));
    }
};

// A view point at a screen angle (degrees, y down) and distance from a page point.
QPointF towards(const ToolDriver& f, QPointF fromPdf, double degrees, double length)
{
    // The angle is applied in view space, where y runs down: 43 degrees points down to the right,
    // -88 almost straight up. The length is in view points too, whatever the scale.
    const double r = degrees * std::numbers::pi / 180;
    return f.at(fromPdf) + length * QPointF(std::cos(r), std::sin(r));
}

} // namespace

TEST(MeasureTool, DistanceNeedsSixViewPointsAndBecomesActive)
{
    struct Case {
        double length; // view points
        bool stores;
    };
    for (const double scale : {1.0, 2.0})
        for (const Case c : {Case{0, false}, Case{5.9, false}, Case{6.5, true}, Case{120, true}}) {
            MeasureFixture f(Mode::distance, scale);
            const QPointF a = f.at({100, 100});
            f.dragLine(a, a + QPointF(c.length, 0));
            const auto stored = f.measures();
            ASSERT_EQ(stored.size(), c.stores ? 1u : 0u) << c.length;
            // The draft and its preview are cleared whether or not the line was long enough, so a
            // short slip leaves nothing behind for the next press.
            EXPECT_TRUE(f.tool.vertices.empty());
            EXPECT_FALSE(f.canvas.measurePreview);
            if (!c.stores)
                continue;
            EXPECT_EQ(stored[0].kind, MeasureKind::distance);
            EXPECT_EQ(stored[0].vertices.size(), 2u);
            EXPECT_NEAR(stored[0].vertices[1].x() - stored[0].vertices[0].x(), c.length / scale, 1e-9);
            EXPECT_EQ(stored[0].bounds, stored[0].computedBounds());
            EXPECT_EQ(f.tool.activeMeasureID, stored[0].id);
            EXPECT_EQ(f.canvas.measureActiveID, stored[0].id);
            // The tool reports each stored measurement once, even a distance; whether there is
            // anything to warn about is left to the delegate.
            EXPECT_EQ(f.delegate.warned, std::vector<QUuid>{stored[0].id});
            EXPECT_EQ(f.undoSteps(), 1);
        }
}

TEST(MeasureTool, SecondEndShowsOnlyBeyondFourViewPoints)
{
    MeasureFixture f;
    f.press(f.at({100, 100}));
    // Three points away is still taken as an unsteady press, so there is neither a second end nor
    // a preview. At 40 points both appear, along with the status text.
    f.drag(f.at({103, 100}));
    EXPECT_FALSE(f.tool.candidate);
    EXPECT_FALSE(f.canvas.measurePreview);
    f.drag(f.at({140, 100}));
    ASSERT_TRUE(f.canvas.measurePreview);
    EXPECT_EQ(f.canvas.measurePreview->vertices.back(), QPointF(140, 100));
    EXPECT_TRUE(f.tool.statusText());
    f.release(f.at({140, 100}));
}

TEST(MeasureTool, AngleSnapTurnsNearMultiplesOf45Degrees)
{
    struct Case {
        double degrees, length; // screen direction and view length from the first point
        bool snaps;
    };
    // The line turns only when it is less than 3 degrees off a multiple of 45: 43 is 2 off and
    // turns, 42 is exactly 3 off and stays. It must also be long enough, since 19.9 view points at
    // 43 degrees are left alone.
    for (const Case c : {Case{43, 100, true}, Case{47, 100, true}, Case{42, 100, false}, Case{-88, 50, true},
                         Case{43, 19.9, false}, Case{2.9, 60, true}}) {
        MeasureFixture f;
        const QPointF start(200, 400);
        f.dragLine(f.at(start), towards(f, start, c.degrees, c.length));
        const auto m = f.measures();
        ASSERT_EQ(m.size(), 1u) << c.degrees;
        const QPointF v = f.at(m[0].vertices[1]) - f.at(start);
        const double got = std::atan2(v.y(), v.x()) * 180 / std::numbers::pi;
        // For -88 this rounds -1.96 to -2, which gives -90.
        const double expected = c.snaps ? std::round(c.degrees / 45) * 45 : c.degrees;
        EXPECT_NEAR(got, expected, 1e-6) << c.degrees << " " << c.length;
        // The end is turned around the first point, not projected onto the snapped line, which
        // would shorten 100 to about 99.94.
        EXPECT_NEAR(std::hypot(v.x(), v.y()), c.length, 1e-6) << "the length is kept";
    }
}

TEST(MeasureTool, VertexSnapAndPageEdge)
{
    struct Case {
        const char* name;
        QPointF release;  // page points
        QPointF expected; // the stored second end
    };
    // A locked measurement still offers its vertices for snapping. The outline attracts nothing:
    // (312, 250) is 12 points from the line but about 51 from both of its ends, so it stays.
    const std::vector<Case> cases = {
        {"11 points from a locked measurement's vertex", {311, 200}, {300, 200}},
        {"12 points away: no snap", {312, 250}, {312, 250}},
        {"beyond the edge: on the media box", {700, 250}, {612, 250}},
    };
    for (const auto& c : cases) {
        MeasureFixture f;
        f.addDistance({300, 200}, {300, 300}, true);
        f.dragLine(f.at({200, 250}), f.at(c.release));
        const auto m = f.measures();
        ASSERT_EQ(m.size(), 2u) << c.name;
        EXPECT_EQ(m[1].vertices[1], c.expected) << c.name;
    }
}

TEST(MeasureTool, PressOnAMeasurementActivatesItInsteadOfDrawing)
{
    MeasureFixture f;
    const QUuid id = f.addDistance({100, 400}, {400, 400});
    const auto label = MeasureMath::labelLayout(*f.store->annotationWithID(id)->as<MeasureAnnotation>(), 0);
    ASSERT_TRUE(label);
    // The drag is 100 points long, enough to draw a line, so an unchanged count shows that the
    // press was taken by the label.
    f.dragLine(f.at(label->center), f.at(label->center + QPointF(0, -100)));
    EXPECT_EQ(f.tool.activeMeasureID, id);
    EXPECT_EQ(f.measures().size(), 1u);
    f.tool.setActiveMeasure(std::nullopt);
    // Only 2 points off the line and 100 from the nearer vertex, so it is the outline that is hit.
    // The active one was cleared before, so this press alone activates it.
    f.dragLine(f.at({200, 402}), f.at({200, 300})); // on the outline, away from the vertices
    EXPECT_EQ(f.tool.activeMeasureID, id);
    EXPECT_EQ(f.measures().size(), 1u);
    // In distance mode one gesture both deactivates and draws. The modes built from clicks use up
    // the first click for deactivating.
    f.dragLine(f.at({200, 100}), f.at({300, 100})); // empty page: deactivates and draws
    EXPECT_EQ(f.measures().size(), 2u);
    EXPECT_NE(f.tool.activeMeasureID, id);
    f.store->setLocked({id}, true);
    f.tool.setActiveMeasure(std::nullopt);
    f.dragLine(f.at(label->center), f.at(label->center + QPointF(0, -100)));
    // The same drag on the label now draws a third line, as the press passes through the locked
    // one.
    EXPECT_EQ(f.measures().size(), 3u) << "a locked measurement is never hit";
}

TEST(MeasureTool, AreaDraftPreviewAndClosing)
{
    MeasureFixture f(Mode::area);
    f.click(f.at({100, 100}));
    f.hover(f.at({300, 110}));
    ASSERT_TRUE(f.canvas.measurePreview);
    // One placed vertex and the pointer make only two points, which enclose nothing, so the draft
    // is shown as an open line. From three points on, the preview becomes an area.
    EXPECT_EQ(f.canvas.measurePreview->kind, MeasureKind::perimeter);
    EXPECT_FALSE(f.canvas.measurePreview->isClosed);
    f.click(f.at({300, 110}));
    // Not handled, so the key can travel on and the draft stays as it is.
    EXPECT_FALSE(f.key(Qt::Key_Return)); // two vertices are not an area
    f.hover(f.at({300, 300}));
    EXPECT_EQ(f.canvas.measurePreview->kind, MeasureKind::area);
    f.click(f.at({300, 300}));
    EXPECT_TRUE(f.canvas.measurePreviewClosable);
    // Closes the shape without adding a point of its own, which is why three vertices are stored
    // and not four.
    f.click(f.at({100, 113})); // 13 view points from the first vertex
    const auto m = f.measures();
    ASSERT_EQ(m.size(), 1u);
    EXPECT_EQ(m[0].kind, MeasureKind::area);
    EXPECT_TRUE(m[0].isClosed);
    EXPECT_EQ(m[0].vertices.size(), 3u);
    EXPECT_EQ(f.tool.activeMeasureID, m[0].id);
    EXPECT_TRUE(f.tool.vertices.empty());
}

TEST(MeasureTool, PerimeterEndsOpenOrClosed)
{
    struct Case {
        const char* name;
        std::function<void(MeasureFixture&)> finish;
        bool closed;
        size_t vertices;
    };
    // Return stores the two vertices already placed. The double click adds its own point once, not
    // once per press, giving 3. The click 2 points from the first vertex closes the line and adds
    // nothing.
    const std::vector<Case> cases = {
        {"Return", [](MeasureFixture& f) { EXPECT_TRUE(f.key(Qt::Key_Return)); }, false, 2},
        {"double click", [](MeasureFixture& f) { f.doubleClick(f.at({300, 300})); }, false, 3},
        {"click on the first vertex",
         [](MeasureFixture& f) {
             f.click(f.at({300, 300}));
             f.click(f.at({102, 100}));
         },
         true, 3},
    };
    for (const auto& c : cases) {
        MeasureFixture f(Mode::perimeter);
        f.clickPage({{100, 100}, {300, 100}});
        c.finish(f);
        const auto m = f.measures();
        ASSERT_EQ(m.size(), 1u) << c.name;
        EXPECT_EQ(m[0].kind, MeasureKind::perimeter) << c.name;
        EXPECT_EQ(m[0].isClosed, c.closed) << c.name;
        EXPECT_EQ(m[0].vertices.size(), c.vertices) << c.name;
    }
}

TEST(MeasureTool, AngleCommitsOnItsThirdVertexAndKeys)
{
    MeasureFixture f(Mode::angle);
    // With neither a draft nor an active measurement there is nothing to cancel or delete, so the
    // keys are left to others.
    EXPECT_FALSE(f.key(Qt::Key_Escape));
    EXPECT_FALSE(f.key(Qt::Key_Backspace));
    f.clickPage({{100, 100}, {300, 100}});
    EXPECT_FALSE(f.key(Qt::Key_Return));
    // While a draft exists, Backspace and Delete take back its last vertex: two become one, then
    // none.
    EXPECT_TRUE(f.key(Qt::Key_Backspace));
    EXPECT_EQ(f.tool.vertices.size(), 1u);
    EXPECT_TRUE(f.key(Qt::Key_Delete));
    EXPECT_FALSE(f.tool.currentPageIndex); // the draft page is free again
    // The third click stores the angle without Return. Had the earlier draft left a vertex behind,
    // it would have been stored after the second click.
    f.clickPage({{100, 100}, {300, 100}, {300, 300}});
    const auto m = f.measures();
    ASSERT_EQ(m.size(), 1u);
    EXPECT_EQ(m[0].kind, MeasureKind::angle);
    EXPECT_EQ(m[0].vertices.size(), 3u);
    EXPECT_TRUE(f.key(Qt::Key_Backspace)); // deletes the active measurement
    EXPECT_TRUE(f.measures().empty());
    EXPECT_FALSE(f.key(Qt::Key_Escape));
}

TEST(MeasureTool, LockedActiveMeasurementIsOnlyDeactivatedByDelete)
{
    MeasureFixture f;
    const QUuid id = f.addDistance({100, 100}, {300, 100}, true);
    f.tool.setActiveMeasure(id);
    // The ID is set, but activeMeasure() gives nothing for a locked annotation, so callers can't
    // edit it by way of the active one.
    EXPECT_FALSE(f.tool.activeMeasure());
    // The key counts as handled even though nothing is deleted, so it doesn't go on to another
    // delete handler.
    EXPECT_TRUE(f.key(Qt::Key_Backspace));
    EXPECT_FALSE(f.tool.activeMeasureID);
    EXPECT_EQ(f.measures().size(), 1u);
}

TEST(MeasureTool, HandlesReachAndWhoOffersThem)
{
    struct Case {
        Mode mode;
        double offset;
        bool grabs;
    };
    // At scale 1 the reach ends between 11 and 12 points. Calibrate offers no handle even right on
    // the vertex, while area mode offers those of a distance, so the measurement's kind needn't
    // match the mode.
    for (const Case c : {Case{Mode::distance, 11, true}, Case{Mode::distance, 12, false},
                         Case{Mode::calibrate, 0, false}, Case{Mode::area, 5, true}}) {
        MeasureFixture f(c.mode);
        const QUuid id = f.addDistance({100, 100}, {300, 100});
        f.tool.setActiveMeasure(id);
        EXPECT_EQ(f.tool.handleAt(f.at({300 + c.offset, 100})).has_value(), c.grabs) << int(c.mode) << c.offset;
    }
    // Equally near a draft vertex and a vertex of the active measurement: the draft wins.
    MeasureFixture f(Mode::perimeter);
    const QUuid id = f.addDistance({100, 100}, {300, 100});
    f.clickPage({{300, 120}});
    // Set only after the draft vertex is placed, because a click with an active measurement would
    // deactivate it instead of adding a vertex. The point tested next is 10 from the draft vertex
    // and 10 from the active one.
    f.tool.setActiveMeasure(id);
    EXPECT_EQ(f.tool.handleAt(f.at({300, 110})),
              std::optional<MeasureToolController::HandleTarget>(MeasureToolController::DraftVertex{0}));
}

TEST(MeasureTool, DraggingACommittedVertexIsOneUndoStepAndSnapsOnlyToOthers)
{
    MeasureFixture f;
    const QUuid other = f.addDistance({400, 500}, {500, 500});
    f.dragLine(f.at({100, 100}), f.at({200, 160}));
    const QUuid id = f.tool.activeMeasureID.value();
    // Looks the annotation up again on each call, so it shows the state after the latest drag.
    auto vertex = [&](int i) { return f.store->annotationWithID(id)->as<MeasureAnnotation>()->vertices[size_t(i)]; };
    // Onto the other measurement's vertex: exact snap.
    f.dragLine(f.at({200, 160}), f.at({405, 505}));
    EXPECT_EQ(vertex(1), QPointF(400, 500));
    // Towards its own first vertex: no snap, so it lands where the pointer is.
    f.dragLine(f.at({400, 500}), f.at({105, 108}), 6);
    EXPECT_EQ(vertex(1), QPointF(105, 108));
    // Out and back: no step.
    f.press(f.at({105, 108}));
    f.drag(f.at({300, 300}));
    f.drag(f.at({105, 108}));
    f.release(f.at({105, 108}));
    const auto m = *f.store->annotationWithID(id)->as<MeasureAnnotation>();
    EXPECT_EQ(m.bounds, m.computedBounds());
    (void)other;
    EXPECT_EQ(f.undoSteps(), 1 + 1 + 2); // the other, the line, two real drags
}

TEST(MeasureTool, LockedMeasurementKeepsItsVertices)
{
    MeasureFixture f;
    const QUuid id = f.addDistance({100, 100}, {300, 100});
    f.tool.setActiveMeasure(id);
    // Locked after it was made active, so the press has to check the lock itself and can't rely on
    // the activation.
    f.store->setLocked({id}, true);
    f.dragLine(f.at({300, 100}), f.at({300, 200}));
    EXPECT_EQ(f.store->annotationWithID(id)->as<MeasureAnnotation>()->vertices[1], QPointF(300, 100));
}

TEST(MeasureTool, CalibrationHandsOverThePageLengthAndStoresNothing)
{
    for (const double scale : {1.0, 2.5}) {
        MeasureFixture f(Mode::calibrate, scale);
        // Two view points are too short to report. The tool stays in calibrate mode, and the next
        // drag works as the first try would have.
        f.dragLine(f.at({100, 100}), f.at({100, 102})); // too short: calibration goes on
        EXPECT_TRUE(f.delegate.calibrations.empty());
        f.dragLine(f.at({100, 100}), f.at({400, 100}));
        ASSERT_EQ(f.delegate.calibrations.size(), 1u);
        // The length is in page points: at scale 2.5 the pointer travels 750 view points and 300
        // is handed over.
        EXPECT_NEAR(f.delegate.calibrations[0], 300, 1e-9) << scale;
        EXPECT_TRUE(f.measures().empty());
        EXPECT_FALSE(f.tool.activeMeasureID);
        EXPECT_FALSE(f.store->undoManager().canUndo());
    }
    // Its ends snap onto existing measurements' vertices.
    MeasureFixture g(Mode::calibrate);
    g.addDistance({100, 100}, {300, 100});
    g.dragLine(g.at({105, 300}), g.at({303, 296}));
    ASSERT_EQ(g.delegate.calibrations.size(), 1u);
    EXPECT_NEAR(g.delegate.calibrations[0], std::hypot(303 - 105, 4.0), 1e-9);
}

TEST(MeasureTool, ModeChangeDropsDraftAndActiveMeasurement)
{
    MeasureFixture f(Mode::perimeter);
    const QUuid id = f.addDistance({100, 100}, {300, 100});
    f.tool.setActiveMeasure(id);
    f.clickPage({{200, 400}});
    EXPECT_TRUE(f.tool.vertices.empty()) << "the first click only deactivates";
    EXPECT_FALSE(f.tool.activeMeasureID);
    f.clickPage({{200, 400}});
    f.tool.setActiveMeasure(id);
    // Setting the mode it already has keeps the draft. Only a real change drops it, together with
    // the active measurement.
    f.tool.setMode(Mode::perimeter);
    EXPECT_FALSE(f.tool.vertices.empty());
    f.tool.setMode(Mode::area);
    EXPECT_TRUE(f.tool.vertices.empty());
    EXPECT_FALSE(f.tool.activeMeasureID);
    EXPECT_GT(f.delegate.refreshes, 0);
}
