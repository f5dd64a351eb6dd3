#include "SampleAnnotations.h"
#include "model/AnnotationStore.h"
#include "model/CommentAuthor.h"
#include "support/TempEnvironment.h"

#include <gtest/gtest.h>

using namespace davu;

namespace {

AnyAnnotation redact(double x, qint64 page = 0)
{
    RedactAnnotation r;
    static_cast<AnnotationBase&>(r) = AnnotationBase::fresh(page, QRectF(x, 0, 10, 10));
    r.createdAt = r.modifiedAt = QDateTime(QDate(2024, 1, 1), QTime(0, 0), Qt::UTC);
    return r;
}

class StoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        store.onChange = [this] { log.push_back(store.isSelectionOnlyChange() ? "change(sel)" : "change"); };
        store.onSelectionChanged = [this](const std::optional<QUuid>& id) { log.push_back(id ? "select" : "select(none)"); };
        store.onMultiSelectionChanged = [this](const QSet<QUuid>&) { log.push_back("multi"); };
    }
    std::vector<QUuid> ids() const
    {
        std::vector<QUuid> out;
        for (const auto& a : store.annotations())
            out.push_back(a.id());
        return out;
    }
    double x(const QUuid& id) const { return store.annotationWithID(id)->bounds().x(); }
    void step() { store.undoManager().closeGroup(); }

    test::TempEnvironment env;
    AnnotationStore store;
    std::vector<std::string> log;
};

TEST_F(StoreTest, AddStampsAuthorAndUndoRedoRestoresPositions)
{
    CommentAuthor::setName(QString("  Ann  "));
    AnyAnnotation withAuthor = redact(0);
    withAuthor.base().author = QString();
    store.addAnnotation(redact(1));
    store.addAnnotation(withAuthor);
    step();
    EXPECT_EQ(store.annotations()[0].author(), QString("Ann"));
    EXPECT_EQ(store.annotations()[1].author(), QString()); // an empty author is kept

    std::vector<AnyAnnotation> batch{redact(2), redact(3), redact(4)};
    store.addAnnotations(batch);
    step();
    EXPECT_FALSE(store.annotations()[2].author()); // batches are stored as given
    const auto before = ids();
    // Remove non-adjacent entries, then undo / redo / undo.
    store.removeAnnotations({before[1], before[3]});
    step();
    EXPECT_EQ(ids(), (std::vector<QUuid>{before[0], before[2], before[4]}));
    store.undoManager().undo();
    EXPECT_EQ(ids(), before);
    store.undoManager().redo();
    EXPECT_EQ(ids().size(), 3u);
    store.undoManager().undo();
    EXPECT_EQ(ids(), before);
    store.undoManager().undo(); // the batch add
    EXPECT_EQ(ids(), (std::vector<QUuid>{before[0], before[1]}));
    store.undoManager().redo();
    EXPECT_EQ(ids(), before);
}

TEST_F(StoreTest, RemovalOfSelectionReportsInOrderAndRespectsLocks)
{
    auto a = redact(0), b = redact(1);
    b.base().isLocked = true;
    store.addAnnotations({a, b});
    store.select(a.id());
    store.setMultiSelection({a.id(), b.id(), QUuid::createUuid()});
    EXPECT_EQ(store.multiSelectedIDs().size(), 2);
    log.clear();
    EXPECT_TRUE(store.removeAnnotation(a.id()));
    EXPECT_EQ(log, (std::vector<std::string>{"select(none)", "change(sel)", "multi", "change"}));
    step();
    EXPECT_FALSE(store.removeAnnotation(b.id()));
    EXPECT_EQ(store.deleteAnnotations({b.id()}), 0);
    EXPECT_TRUE(store.removeAnnotation(b.id(), true));
    step();
    store.undoManager().undo();
    EXPECT_EQ(ids(), (std::vector<QUuid>{b.id()}));
    // Undo of an addition removes even a locked annotation.
    store.replaceAllAnnotations({});
    auto c = redact(5);
    store.addAnnotation(c);
    step();
    store.setLocked({c.id()}, true);
    step();
    store.undoManager().undo();
    store.undoManager().undo();
    EXPECT_TRUE(store.annotations().empty());
}

TEST_F(StoreTest, ReplaceAllEmptiesHistoryWithoutSelectionCallbacks)
{
    auto a = redact(0);
    store.addAnnotation(a);
    store.select(a.id());
    log.clear();
    store.replaceAllAnnotations({redact(1)});
    EXPECT_EQ(log, (std::vector<std::string>{"change"}));
    EXPECT_FALSE(store.undoManager().canUndo());
    EXPECT_FALSE(store.selectedAnnotationID());
}

TEST_F(StoreTest, SelectionAndToolRules)
{
    auto a = redact(0), b = redact(1);
    store.addAnnotations({a, b});
    store.select(a.id());
    store.setSelectedVertexIndex(-5);
    EXPECT_EQ(store.selectedVertexIndex(), -1);
    store.setSelectedVertexIndex(2);
    log.clear();
    store.select(a.id()); // same id: callbacks again, vertex kept
    EXPECT_EQ(store.selectedVertexIndex(), 2);
    EXPECT_EQ(log, (std::vector<std::string>{"select", "change(sel)"}));
    store.select(b.id());
    EXPECT_EQ(store.selectedVertexIndex(), -1);
    store.setSelectedVertexIndex(1);
    int toolCalls = 0;
    store.onToolChanged = [&](const EditorTool&) { ++toolCalls; };
    store.setCurrentTool(store.currentTool());
    EXPECT_EQ(toolCalls, 1);
    EXPECT_EQ(store.selectedVertexIndex(), -1);
    // Any undo clears the selected vertex.
    store.setSelectedVertexIndex(1);
    store.undoManager().undo();
    EXPECT_EQ(store.selectedVertexIndex(), -1);
}

TEST_F(StoreTest, EditsRecordPreviousValueAndKindMustMatch)
{
    auto a = redact(0);
    ShapeAnnotation s;
    static_cast<AnnotationBase&>(s) = AnnotationBase::fresh(0, QRectF(0, 0, 1, 1));
    store.addAnnotations({a, AnyAnnotation(s)});
    step();
    const QDateTime oldModified = store.annotations()[0].modifiedAt();
    AnyAnnotation moved = store.annotations()[0];
    moved.base().bounds.moveLeft(50);
    store.updateAnnotation(a.id(), moved);
    step();
    EXPECT_EQ(x(a.id()), 50);
    EXPECT_GT(store.annotations()[0].modifiedAt(), oldModified);
    store.undoManager().undo();
    EXPECT_EQ(x(a.id()), 0);
    EXPECT_EQ(store.annotations()[0].modifiedAt(), oldModified);
    store.undoManager().redo();
    EXPECT_EQ(x(a.id()), 50);

    AnyAnnotation other = moved;
    other.base().id = QUuid::createUuid();
    store.updateAnnotation(a.id(), other); // id mismatch: nothing
    EXPECT_EQ(store.annotations()[0].id(), a.id());

    bool called = false;
    store.modifyAnnotation<FreeTextAnnotation>(s.id, [&](FreeTextAnnotation&) { called = true; });
    EXPECT_FALSE(called);
    store.undoManager().closeGroup();
    const bool couldRedo = store.undoManager().canRedo();
    store.modifyAnnotation<ShapeAnnotation>(s.id, [](ShapeAnnotation& sh) { sh.lineWidth = 7; });
    EXPECT_EQ(store.annotations()[1].as<ShapeAnnotation>()->lineWidth, 7);
    EXPECT_FALSE(couldRedo && store.undoManager().canRedo());
    // A restore whose annotation is gone does nothing.
    step();
    store.forceRemoveAnnotation(s.id);
    log.clear();
    step();
    store.undoManager().undo(); // puts the shape back
    EXPECT_TRUE(store.annotationWithID(s.id));
}

TEST_F(StoreTest, ContinuousChangeIsOneStepOrNoneWhenUnchanged)
{
    auto a = redact(0), b = redact(20), c = redact(40);
    store.addAnnotations({a, b, c});
    step();
    // A drag that ends where it began: no step, former modifiedAt back.
    const QDateTime before = store.annotations()[0].modifiedAt();
    store.beginContinuousChange({a.id()}, true);
    for (double dx : {5.0, -5.0}) {
        AnyAnnotation v = *store.annotationWithID(a.id());
        v.base().bounds.translate(dx, 0);
        log.clear();
        store.updateAnnotation(a.id(), v);
        EXPECT_EQ(log, (std::vector<std::string>{"change(sel)"}));
    }
    EXPECT_EQ(store.deleteAnnotations({a.id()}), 0); // refused while the gesture runs
    log.clear();
    store.endContinuousChange();
    EXPECT_EQ(log, (std::vector<std::string>{"change(sel)"}));
    EXPECT_EQ(store.annotations()[0].modifiedAt(), before);
    store.undoManager().closeGroup();
    store.undoManager().undo(); // undoes the batch add, not a drag
    EXPECT_TRUE(store.annotations().empty());
    store.undoManager().redo();

    // Three annotations, one not moved: one group step restoring all three.
    store.beginContinuousChange({a.id(), b.id(), c.id()}, false);
    for (const QUuid& id : {a.id(), c.id()}) {
        AnyAnnotation v = *store.annotationWithID(id);
        v.base().bounds.translate(3, 0);
        store.updateAnnotation(id, v);
    }
    store.endContinuousChange();
    step();
    EXPECT_EQ(x(a.id()), 3);
    store.undoManager().undo();
    EXPECT_EQ(x(a.id()), 0);
    EXPECT_EQ(x(c.id()), 40);
    store.undoManager().redo();
    EXPECT_EQ(x(c.id()), 43);

    // Begin with unknown ids starts nothing: the next edit has its own step.
    store.beginContinuousChange({QUuid::createUuid()}, true);
    EXPECT_FALSE(store.isContinuousChangeRunning());
}

TEST_F(StoreTest, NudgeBurstsMergeWithinPointEightSeconds)
{
    auto a = redact(0), locked = redact(100);
    locked.base().isLocked = true;
    store.addAnnotations({a, locked});
    step();
    struct Nudge {
        double time;
        qint64 moved;
    };
    const Nudge burst[] = {{10.0, 1}, {10.5, 1}, {11.0, 1}, {11.5, 1}, {12.4, 1}};
    for (const Nudge& n : burst) {
        EXPECT_EQ(store.nudge({a.id(), locked.id()}, 1, 0, n.time), n.moved);
        step();
    }
    EXPECT_EQ(x(a.id()), 5);
    EXPECT_EQ(x(locked.id()), 100);
    store.undoManager().undo(); // the fifth nudge (0.9 s after the fourth)
    EXPECT_EQ(x(a.id()), 4);
    store.undoManager().undo(); // the first four together
    EXPECT_EQ(x(a.id()), 0);
    store.undoManager().redo();
    store.undoManager().redo();
    // An undo ends the burst; so does an earlier time stamp.
    store.undoManager().undo();
    store.nudge({a.id()}, 1, 0, 12.5);
    step();
    store.nudge({a.id()}, 1, 0, 12.0);
    step();
    store.undoManager().undo();
    EXPECT_EQ(x(a.id()), 5);
}

TEST_F(StoreTest, VertexEditsAndArrangement)
{
    PolyShapeAnnotation poly;
    static_cast<AnnotationBase&>(poly) = AnnotationBase::fresh();
    poly.vertices = {{0, 0}, {10, 0}, {10, 10}};
    poly.isClosed = true;
    poly.lineWidth = 2;
    MeasureAnnotation dist;
    static_cast<AnnotationBase&>(dist) = AnnotationBase::fresh();
    dist.kind = MeasureKind::distance;
    dist.vertices = {{0, 0}, {5, 0}, {9, 9}};
    ShapeAnnotation arrow;
    static_cast<AnnotationBase&>(arrow) = AnnotationBase::fresh(1);
    arrow.shapeType = ShapeType::arrow;
    arrow.startPoint = {0, 0};
    arrow.endPoint = {10, 0};
    arrow.bounds = QRectF(-1, -1, 12, 2);
    store.addAnnotations({poly, dist, arrow});
    step();
    EXPECT_FALSE(store.deleteVertex(poly.id, 0)); // closed polygon of three
    store.moveVertex(poly.id, 3, QPointF(1, 1));   // out of range, still a step
    store.moveVertex(poly.id, 1, QPointF(20, 0));
    step();
    EXPECT_EQ(store.annotationWithID(poly.id)->as<PolyShapeAnnotation>()->vertices[1], QPointF(20, 0));
    EXPECT_EQ(store.annotationWithID(poly.id)->bounds(), QRectF(-1, -1, 22, 12));
    EXPECT_FALSE(store.deleteVertex(dist.id, 0));
    EXPECT_TRUE(store.reverseArrow(arrow.id));
    const ShapeAnnotation r = *store.annotationWithID(arrow.id)->as<ShapeAnnotation>();
    EXPECT_EQ(r.startPoint, QPointF(10, 0));
    EXPECT_EQ(r.bounds, QRectF(-1, -1, 12, 2));

    // Drawing order: bring the polygon to the front of page 0.
    EXPECT_FALSE(store.zOrderedAnnotations({dist.id}, true)); // already last on its page
    const auto order = store.zOrderedAnnotations({poly.id}, true);
    ASSERT_TRUE(order);
    store.setAnnotationOrder(*order);
    step();
    EXPECT_EQ(ids(), (std::vector<QUuid>{dist.id, arrow.id, poly.id}));
    store.undoManager().undo();
    EXPECT_EQ(ids(), (std::vector<QUuid>{poly.id, dist.id, arrow.id}));

    // Locking: two change, one group step.
    store.setLocked({poly.id}, true);
    step();
    EXPECT_TRUE(store.setLocked({poly.id, dist.id, arrow.id}, true));
    step();
    EXPECT_FALSE(store.setLocked({poly.id}, true));
    store.undoManager().undo();
    EXPECT_TRUE(store.annotationWithID(poly.id)->isLocked());
    EXPECT_FALSE(store.annotationWithID(dist.id)->isLocked());
    EXPECT_FALSE(store.annotationWithID(arrow.id)->isLocked());

    // Offsets: pairs by position, tiny offsets skipped, a single move is still a step.
    EXPECT_EQ(store.moveAnnotations({dist.id, arrow.id, poly.id}, {QPointF(0.0005, -0.0009), QPointF(2, 0)}), 1);
}

TEST_F(StoreTest, MeasureScaleChangesAreUndoable)
{
    MeasureAnnotation m;
    static_cast<AnnotationBase&>(m) = AnnotationBase::fresh();
    m.vertices = {{0, 0}, {10, 0}};
    store.addAnnotation(m);
    step();
    std::vector<MeasureScale> reported;
    store.onMeasureScaleChanged = [&](const MeasureScale& s) { reported.push_back(s); };
    const MeasureScale s{1, MeasureUnit::inch, 1, MeasureUnit::ft, 1};
    store.applyMeasureScale(s, true);
    step();
    EXPECT_EQ(store.documentMeasureScale(), s);
    EXPECT_EQ(store.annotations()[0].as<MeasureAnnotation>()->scale, s);
    store.undoManager().undo();
    EXPECT_EQ(store.documentMeasureScale(), MeasureScale::defaultScale());
    EXPECT_EQ(store.annotations()[0].as<MeasureAnnotation>()->scale, MeasureScale::defaultScale());
    EXPECT_EQ(reported.size(), 2u);
    store.applyMeasureScale(MeasureScale::defaultScale(), true); // nothing differs
    EXPECT_EQ(reported.size(), 2u);
}

} // namespace
