/*
 * Exercises AnnotationStore through its public calls and checks three things against each other:
 * the stored annotations, the undo history and the order in which callbacks arrive. The fixture
 * turns signals into words in a log, and step() closes the current undo group, so a test decides
 * which edits are undone together. Many tests start from replaceAllAnnotations because it leaves
 * an empty history, which makes later canUndo() checks exact. Further tests cover the text
 * encoding used to decide whether an annotation's content has changed, and how listeners outside
 * the fixture hear the store.
 */
#include "SampleAnnotations.h"
#include "model/AnnotationStore.h"
#include "model/AnnotationTransforms.h"
#include "model/CommentAuthor.h"
#include "support/TempEnvironment.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>

using namespace davu;

namespace {

AnyAnnotation redact(double x, qint64 page = 0)
{
    RedactAnnotation r;
    // Assigning through the base reference fills only the shared fields and leaves the kind's own
    // at their defaults. The fixed dates from 2024 make a later modification stamp reliably
    // greater and undone values easy to compare.
    static_cast<AnnotationBase&>(r) = AnnotationBase::fresh(page, QRectF(x, 0, 10, 10));
    r.createdAt = r.modifiedAt = QDateTime(QDate(2024, 1, 1), QTime(0, 0), Qt::UTC);
    return r;
}

// Gives each test a fresh store and a log of its callbacks in the order they arrive.
class StoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // isSelectionOnlyChange() is read inside the callback because it describes the change
        // being reported; read afterwards it would be false again.
        QObject::connect(&store, &AnnotationStore::changed, &store,
                         [this] { log.push_back(store.isSelectionOnlyChange() ? "change(sel)" : "change"); });
        QObject::connect(&store, &AnnotationStore::selectionChanged, &store,
                         [this](const std::optional<QUuid>& id) { log.push_back(id ? "select" : "select(none)"); });
        QObject::connect(&store, &AnnotationStore::multiSelectionChanged, &store,
                         [this](const QSet<QUuid>&) { log.push_back("multi"); });
    }
    std::vector<QUuid> ids() const
    {
        std::vector<QUuid> out;
        for (const auto& a : store.annotations())
            out.push_back(a.id());
        return out;
    }
    // The id has to be stored, since the lookup's result is dereferenced without a test.
    double x(const QUuid& id) const { return store.annotationWithID(id)->bounds().x(); }
    // Ends the current undo group. Without it, edits made one after another could fall into the
    // same group, and one undo() would take back more than the test intends.
    void step() { store.undoManager().closeGroup(); }

    test::TempEnvironment env;
    AnnotationStore store;
    std::vector<std::string> log;
};

TEST_F(StoreTest, AddStampsAuthorAndUndoRedoRestoresPositions)
{
    CommentAuthor::setName(QString("  Ann  "));
    AnyAnnotation withAuthor = redact(0);
    // The author is optional: a present but empty string counts as given, whereas redact(1), which
    // has none, is stamped with the trimmed name.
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
    // The third id is unknown to the store and is dropped, which leaves two.
    store.setMultiSelection({a.id(), b.id(), QUuid::createUuid()});
    EXPECT_EQ(store.multiSelectedIDs().size(), 2);
    log.clear();
    EXPECT_TRUE(store.removeAnnotation(a.id()));
    // Both selections are cleared and reported before the removal itself, so a listener hears the
    // real change last.
    EXPECT_EQ(log, (std::vector<std::string>{"select(none)", "change(sel)", "multi", "change"}));
    step();
    // Locked annotations refuse the plain calls and yield only when true is passed as second
    // argument.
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
    // The selected annotation vanishes with the old contents, yet no "select(none)" is logged; a
    // listener learns of it through the plain change alone.
    EXPECT_EQ(log, (std::vector<std::string>{"change"}));
    EXPECT_FALSE(store.undoManager().canUndo());
    EXPECT_FALSE(store.selectedAnnotationID());
}

TEST_F(StoreTest, SelectionAndToolRules)
{
    auto a = redact(0), b = redact(1);
    store.addAnnotations({a, b});
    store.select(a.id());
    // -1 stands for no vertex, and lower values are raised to it.
    store.setSelectedVertexIndex(-5);
    EXPECT_EQ(store.selectedVertexIndex(), -1);
    store.setSelectedVertexIndex(2);
    log.clear();
    store.select(a.id()); // same id: callbacks again, vertex kept
    EXPECT_EQ(store.selectedVertexIndex(), 2);
    EXPECT_EQ(log, (std::vector<std::string>{"select", "change(sel)"}));
    store.select(b.id());
    EXPECT_EQ(store.selectedVertexIndex(), -1);
    // Any undo clears the selected vertex.
    store.setSelectedVertexIndex(1);
    // Selecting is not recorded, so the step undone here is the addition of both annotations.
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
    // Taken before the edit, because undo has to restore the former date along with the bounds.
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

    // Another kind: the edit is not called, nothing is stored, recorded or reported.
    const AnyAnnotation shapeBefore = store.annotations()[1];
    bool called = false;
    log.clear();
    store.modifyAnnotation<FreeTextAnnotation>(s.id, [&](FreeTextAnnotation&) { called = true; });
    step();
    EXPECT_FALSE(called);
    EXPECT_EQ(store.annotations()[1], shapeBefore);
    EXPECT_TRUE(log.empty());
    // If the mismatched calls above had been recorded, this undo would hit them and x would still
    // be 50.
    store.undoManager().undo(); // the next step back is still the update
    EXPECT_EQ(x(a.id()), 0);
    // Puts x back to 50, which the check after the next undo relies on.
    store.undoManager().redo();

    store.modifyAnnotation<ShapeAnnotation>(s.id, [](ShapeAnnotation& sh) { sh.lineWidth = 7; });
    step();
    EXPECT_EQ(store.annotations()[1].as<ShapeAnnotation>()->lineWidth, 7);
    store.undoManager().undo();
    EXPECT_EQ(store.annotations()[1], shapeBefore);
    EXPECT_EQ(x(a.id()), 50); // only the modification was undone

    // Undoing a forced removal puts the shape back at its index.
    store.forceRemoveAnnotation(s.id);
    step();
    EXPECT_FALSE(store.annotationWithID(s.id));
    store.undoManager().undo();
    EXPECT_EQ(ids(), (std::vector<QUuid>{a.id(), s.id}));
}

TEST_F(StoreTest, ModifyWithoutChangeStillStampsAndRecords)
{
    ShapeAnnotation s;
    static_cast<AnnotationBase&>(s) = AnnotationBase::fresh(0, QRectF(0, 0, 1, 1));
    s.modifiedAt = QDateTime(QDate(2024, 1, 1), QTime(0, 0), Qt::UTC);
    // Sets the contents without leaving history, so the single undo step found later can only come
    // from the empty edit.
    store.replaceAllAnnotations({AnyAnnotation(s)});
    const AnyAnnotation before = store.annotations()[0];
    log.clear();
    // Calling the edit is enough for a new date, a step and a callback, even if it alters nothing.
    // A continuous change behaves differently: it leaves no step when nothing differs at its end.
    store.modifyAnnotation<ShapeAnnotation>(s.id, [](ShapeAnnotation&) {});
    step();
    EXPECT_GT(store.annotations()[0].modifiedAt(), before.modifiedAt());
    EXPECT_EQ(log, (std::vector<std::string>{"change"}));
    ASSERT_TRUE(store.undoManager().canUndo());
    store.undoManager().undo();
    EXPECT_EQ(store.annotations()[0], before);
    EXPECT_FALSE(store.undoManager().canUndo());
    EXPECT_TRUE(store.undoManager().canRedo());
}

TEST_F(StoreTest, RestoreOfAnnotationThatIsGoneDoesNothing)
{
    auto a = redact(0), gone = redact(50);
    store.replaceAllAnnotations({a});
    const auto before = store.annotations();
    // Registers a restore by hand for an id that is not stored, the same state as when an
    // annotation disappears after an edit to it was recorded.
    store.registerUndo(gone.id(), gone);
    step();
    log.clear();
    store.undoManager().undo();
    EXPECT_EQ(store.annotations(), before);
    EXPECT_TRUE(log.empty());
    EXPECT_FALSE(store.undoManager().canRedo()); // nothing to redo: it registered no inverse
}

TEST_F(StoreTest, UndoAndRedoRemoveLockedAnnotationsByForce)
{
    auto a = redact(0), b = redact(10), c = redact(20);
    // c is locked before it enters, so undo and redo both have to bypass the lock that would stop
    // an ordinary removal.
    c.base().isLocked = true;
    store.replaceAllAnnotations({a, b});
    // An addition that is locked when it is undone goes all the same; redo puts it back.
    store.addAnnotation(c);
    step();
    store.undoManager().undo();
    EXPECT_EQ(ids(), (std::vector<QUuid>{a.id(), b.id()}));
    store.undoManager().redo();
    EXPECT_EQ(ids(), (std::vector<QUuid>{a.id(), b.id(), c.id()}));
    EXPECT_TRUE(store.annotations()[2].isLocked());

    // A forced removal of a locked annotation: undo inserts it, redo removes it again.
    store.forceRemoveAnnotation(c.id());
    step();
    store.undoManager().undo();
    EXPECT_EQ(store.indexOfAnnotation(c.id()), 2u);
    store.undoManager().redo();
    EXPECT_FALSE(store.annotationWithID(c.id()));
    store.undoManager().undo();
    EXPECT_EQ(store.indexOfAnnotation(c.id()), 2u);
}

TEST_F(StoreTest, ContinuousChangeIsOneStepOrNoneWhenUnchanged)
{
    auto a = redact(0), b = redact(20), c = redact(40);
    store.addAnnotations({a, b, c});
    step();
    // A drag that ends where it began: no step, former modifiedAt back.
    const QDateTime before = store.annotations()[0].modifiedAt();
    // With true as second argument, edits during the gesture are reported as selection-only
    // changes, and a real change is announced at the end if there was one.
    store.beginContinuousChange({a.id()}, true);
    // +5 and then -5 brings the bounds back to where they began, so the end of the gesture has
    // nothing to record.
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
    // Needed because the undo emptied the store and the next part drags the same three
    // annotations.
    store.undoManager().redo();

    // Three annotations, one not moved: one group step restoring all three.
    store.beginContinuousChange({a.id(), b.id(), c.id()}, false);
    // b takes part in the gesture but is not edited; the undo below has to cope with a member that
    // did not change.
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
        // Expected return value: the locked annotation is skipped and not counted.
        qint64 moved;
    };
    // The gaps are 0.5, 0.5, 0.5 and 0.9 s. The first four nudges span 1.5 s and still merge, so
    // the limit applies to the time since the previous nudge and not since the start of the burst.
    const Nudge burst[] = {{10.0, 1}, {10.5, 1}, {11.0, 1}, {11.5, 1}, {12.4, 1}};
    for (const Nudge& n : burst) {
        EXPECT_EQ(store.nudge({a.id(), locked.id()}, 1, 0, n.time), n.moved);
        // Closing the group after each nudge does not prevent merging; a nudge joins the previous
        // step by its time stamp.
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
    // x is 4 after the undo. This nudge makes it 5 and the next, stamped half a second earlier,
    // makes it 6 in a step of its own, so one undo ends at 5. Had the two merged, it would end at
    // 4.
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
    // The vertices now span 0 to 20 by 0 to 10; half the line width of 2 is added on each side,
    // giving (-1, -1, 22, 12).
    EXPECT_EQ(store.annotationWithID(poly.id)->bounds(), QRectF(-1, -1, 22, 12));
    // A distance measurement refuses even though it holds three points here, so the refusal
    // depends on the kind and not on the count.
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
    // The polygon is already locked by the previous step, so this step holds the other two only,
    // and undoing it leaves the polygon locked.
    EXPECT_TRUE(store.setLocked({poly.id, dist.id, arrow.id}, true));
    step();
    // Nothing changes, so the answer is false and no step is added; the undo that follows still
    // reaches the group above.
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
    QObject::connect(&store, &AnnotationStore::measureScaleChanged, &store,
                     [&](const MeasureScale& s) { reported.push_back(s); });
    const MeasureScale s{1, MeasureUnit::inch, 1, MeasureUnit::ft, 1};
    // With true as second argument, the existing measurement takes the new scale along with the
    // document, and one undo reverts both.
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

// An image shown at its natural size, with a rotation and a 2024 date, so a test can tell what a
// replacement alters and what it keeps.
AnyAnnotation image(const QRectF& frame, bool locked = false)
{
    ImageAnnotation i;
    static_cast<AnnotationBase&>(i) = AnnotationBase::fresh(0, frame);
    i.modifiedAt = QDateTime(QDate(2024, 1, 1), QTime(0, 0), Qt::UTC);
    i.rotation = 30;
    i.imageFileName = "old.png";
    i.originalSize = QSizeF(50, 80);
    i.isLocked = locked;
    return i;
}

TEST_F(StoreTest, ReplaceImageRefitsToThePictureAndUndoes)
{
    const AnyAnnotation pic = image(QRectF(10, 100, 50, 80));
    store.replaceAllAnnotations({redact(0), pic});
    log.clear();
    ASSERT_TRUE(store.replaceImage(pic.id(), "new.png", QSizeF(200, 100)));
    step();
    EXPECT_EQ(log, (std::vector<std::string>{"change"}));
    const ImageAnnotation now = *store.annotations()[1].as<ImageAnnotation>();
    // Left edge, width and vertical centre kept; the height follows the picture.
    EXPECT_EQ(now.bounds, QRectF(10, 127.5, 50, 25));
    EXPECT_EQ(now.imageFileName, "new.png");
    EXPECT_EQ(now.originalSize, QSizeF(200, 100));
    EXPECT_EQ(now.rotation, 30);
    EXPECT_GT(now.modifiedAt, pic.modifiedAt());
    store.undoManager().undo();
    EXPECT_EQ(store.annotations()[1], pic);
    EXPECT_FALSE(store.undoManager().canUndo());
    store.undoManager().redo();
    EXPECT_EQ(store.annotations()[1], AnyAnnotation(now));
}

TEST_F(StoreTest, ReplaceImageRefusals)
{
    const AnyAnnotation pic = image(QRectF(10, 100, 50, 80));
    const AnyAnnotation lockedPic = image(QRectF(10, 100, 50, 80), true);
    const AnyAnnotation other = redact(0);
    struct Case {
        const char* name;
        QUuid id;
        QString fileName;
        QSizeF size;
        // Starts a gesture on the picture before the call; replacing is refused while it runs.
        bool duringDrag;
    };
    const Case cases[] = {
        {"zero width", pic.id(), "new.png", QSizeF(0, 100), false},
        {"negative height", pic.id(), "new.png", QSizeF(200, -1), false},
        {"empty name", pic.id(), "", QSizeF(200, 100), false},
        {"locked", lockedPic.id(), "new.png", QSizeF(200, 100), false},
        {"not an image", other.id(), "new.png", QSizeF(200, 100), false},
        {"unknown id", QUuid::createUuid(), "new.png", QSizeF(200, 100), false},
        {"during a drag", pic.id(), "new.png", QSizeF(200, 100), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Resets contents and history for each row, so a step recorded by one case cannot spill
        // into the next.
        store.replaceAllAnnotations({pic, lockedPic, other});
        if (c.duringDrag)
            store.beginContinuousChange({pic.id()}, false);
        const auto before = store.annotations();
        log.clear();
        EXPECT_FALSE(store.replaceImage(c.id, c.fileName, c.size));
        // Called in each case, also when no gesture was begun; then it has to do nothing, since
        // the log must stay empty.
        store.endContinuousChange();
        EXPECT_EQ(store.annotations(), before);
        EXPECT_TRUE(log.empty());
        EXPECT_FALSE(store.undoManager().canUndo());
    }
}

TEST_F(StoreTest, DeleteVertexRefitsAndIsOneStep)
{
    PolyShapeAnnotation poly;
    static_cast<AnnotationBase&>(poly) = AnnotationBase::fresh();
    poly.vertices = {{0, 0}, {10, 0}, {20, 10}, {0, 10}};
    poly.isClosed = true;
    poly.lineWidth = 2;
    poly.bounds = QRectF(-1, -1, 22, 12);
    // The starting bounds lie far from the vertices on purpose, so a deletion that forgets to
    // refit them is noticed.
    auto measure = [](MeasureKind kind, std::vector<QPointF> vertices) {
        MeasureAnnotation m;
        static_cast<AnnotationBase&>(m) = AnnotationBase::fresh(0, QRectF(-500, -500, 1, 1));
        m.kind = kind;
        m.vertices = std::move(vertices);
        m.lineWidth = 2;
        return m;
    };
    struct Case {
        const char* name;
        AnyAnnotation annotation;
        qint64 index;
        bool deleted;
        std::vector<QPointF> vertices; // after the call
    };
    const std::vector<QPointF> tri{{0, 0}, {40, 0}, {40, 30}};
    const std::vector<QPointF> quad{{0, 0}, {40, 0}, {40, 30}, {0, 30}};
    // How many points must remain depends on the kind: three for an area, two for a perimeter,
    // while an angle gives up none of its three. Perimeter and area each appear once above their
    // limit and once at it, next to indexes that lie outside the list.
    const Case cases[] = {
        {"polygon of four", poly, 2, true, {{0, 0}, {10, 0}, {0, 10}}},
        {"polygon, index past the end", poly, 4, false, poly.vertices},
        {"perimeter of three", measure(MeasureKind::perimeter, tri), 1, true, {{0, 0}, {40, 30}}},
        {"perimeter of two", measure(MeasureKind::perimeter, {{0, 0}, {40, 0}}), 0, false, {{0, 0}, {40, 0}}},
        {"area of four", measure(MeasureKind::area, quad), 3, true, tri},
        {"area of three", measure(MeasureKind::area, tri), 0, false, tri},
        {"area, negative index", measure(MeasureKind::area, quad), -1, false, quad},
        {"angle", measure(MeasureKind::angle, tri), 0, false, tri},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        store.replaceAllAnnotations({c.annotation});
        const QUuid id = c.annotation.id();
        store.select(id);
        // A negative case index cannot be selected, since the store would turn it into -1; vertex
        // 0 is used so that a wrongly cleared selection can be seen.
        store.setSelectedVertexIndex(c.index < 0 ? 0 : c.index);
        const qint64 vertexBefore = store.selectedVertexIndex();
        EXPECT_EQ(store.deleteVertex(id, c.index), c.deleted);
        step();
        const AnyAnnotation after = store.annotations()[0];
        const auto vertices = after.as<PolyShapeAnnotation>() ? after.as<PolyShapeAnnotation>()->vertices
                                                              : after.as<MeasureAnnotation>()->vertices;
        EXPECT_EQ(vertices, c.vertices);
        if (!c.deleted) {
            EXPECT_EQ(after, c.annotation);
            // A refused deletion must not even clear the selected vertex.
            EXPECT_EQ(store.selectedVertexIndex(), vertexBefore);
            EXPECT_FALSE(store.undoManager().canUndo());
            continue;
        }
        EXPECT_EQ(store.selectedVertexIndex(), -1);
        EXPECT_NE(after.bounds(), c.annotation.bounds());
        // For the polygon, the vertices left are (0, 0), (10, 0) and (0, 10); widened by 1 on each
        // side, that is a 12 by 12 box starting at -1.
        if (const auto* m = after.as<MeasureAnnotation>())
            EXPECT_EQ(m->bounds, m->computedBounds());
        else
            EXPECT_EQ(after.bounds(), QRectF(-1, -1, 12, 12));
        store.undoManager().undo();
        EXPECT_EQ(store.annotations()[0], c.annotation);
        EXPECT_FALSE(store.undoManager().canUndo());
    }
}

TEST_F(StoreTest, MultiSelectionToggleAndClear)
{
    auto a = redact(0), b = redact(10);
    store.replaceAllAnnotations({a, b});
    // One call, the set expected after it and the callbacks it makes. The rows build on each
    // other, so their order matters.
    struct Case {
        const char* name;
        std::function<void()> op;
        QSet<QUuid> expected;
        std::vector<std::string> calls;
    };
    const std::vector<std::string> reported{"multi", "change(sel)"};
    const Case cases[] = {
        {"clear an empty set", [&] { store.clearMultiSelection(); }, {}, {}},
        {"toggle an unknown id", [&] { store.toggleMultiSelection(QUuid::createUuid()); }, {}, {}},
        {"toggle a in", [&] { store.toggleMultiSelection(a.id()); }, {a.id()}, reported},
        {"toggle b in", [&] { store.toggleMultiSelection(b.id()); }, {a.id(), b.id()}, reported},
        {"toggle a out", [&] { store.toggleMultiSelection(a.id()); }, {b.id()}, reported},
        {"clear", [&] { store.clearMultiSelection(); }, {}, reported},
        {"clear again", [&] { store.clearMultiSelection(); }, {}, {}},
    };
    // Starts with an id that no case expects, so a missing report cannot pass for a report of the
    // empty set.
    QSet<QUuid> lastReported{QUuid::createUuid()};
    // The fixture's own listener logs "multi"; this one keeps what was reported.
    QObject::connect(&store, &AnnotationStore::multiSelectionChanged, &store,
                     [&](const QSet<QUuid>& ids) { lastReported = ids; });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log.clear();
        c.op();
        EXPECT_EQ(store.multiSelectedIDs(), c.expected);
        EXPECT_EQ(log, c.calls);
        if (!c.calls.empty()) {
            EXPECT_EQ(lastReported, c.expected);
        }
    }
    // Multi-selection is not part of the undo history.
    EXPECT_FALSE(store.undoManager().canUndo());
    EXPECT_FALSE(store.selectedAnnotationID()); // the single selection is left alone
}

TEST_F(StoreTest, DragThatChangesIsOneSingleRestoreStep)
{
    PolyShapeAnnotation poly;
    static_cast<AnnotationBase&>(poly) = AnnotationBase::fresh();
    poly.vertices = {{0, 0}, {10, 0}, {10, 10}};
    poly.lineWidth = 2;
    poly.bounds = QRectF(-1, -1, 12, 12);
    poly.modifiedAt = QDateTime(QDate(2024, 1, 1), QTime(0, 0), Qt::UTC);
    // defers is the second argument of beginContinuousChange; the other fields are the log entry
    // expected for each edit and the whole log at the end.
    struct Case {
        bool defers;
        std::string duringEdit;
        std::vector<std::string> atEnd;
    };
    const Case cases[] = {
        {true, "change(sel)", {"change"}}, // the edit becomes real only at the end
        {false, "change", {}},             // already reported plainly on the way
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.defers ? "defers edits" : "reports edits");
        store.replaceAllAnnotations({redact(50), AnyAnnotation(poly)});
        store.beginContinuousChange({poly.id}, c.defers);
        log.clear();
        // Three different ways of editing follow, to show that each of them goes through the
        // running gesture and reports once.
        store.moveVertex(poly.id, 1, QPointF(15, 0));
        store.modifyAnnotation<PolyShapeAnnotation>(poly.id, [](PolyShapeAnnotation& p) { p.lineWidth = 4; });
        AnyAnnotation v = *store.annotationWithID(poly.id);
        v.base().color = "#00FF00";
        store.updateAnnotation(poly.id, v);
        EXPECT_EQ(log, std::vector<std::string>(3, c.duringEdit));
        EXPECT_FALSE(store.undoManager().canUndo()); // nothing recorded while it runs
        log.clear();
        store.endContinuousChange();
        step();
        EXPECT_EQ(log, c.atEnd);
        const AnyAnnotation dragged = store.annotations()[1];
        EXPECT_EQ(dragged.as<PolyShapeAnnotation>()->vertices[1], QPointF(15, 0));
        EXPECT_EQ(dragged.color(), "#00FF00");
        store.undoManager().undo();
        EXPECT_EQ(store.annotations()[1], AnyAnnotation(poly));
        EXPECT_FALSE(store.undoManager().canUndo()); // the whole drag was one step
        store.undoManager().redo();
        EXPECT_EQ(store.annotations()[1], dragged);
    }
}

TEST_F(StoreTest, MoveAnnotationsIsOneGroupStep)
{
    auto a = redact(0), b = redact(20), locked = redact(40);
    locked.base().isLocked = true;
    const QDateTime old = a.modifiedAt();
    store.replaceAllAnnotations({a, b, locked});
    log.clear();
    // An id that is unknown or locked uses up its offset: if the pairs closed up instead, b would
    // move by (9, 9) rather than (-3, 2).
    EXPECT_EQ(store.moveAnnotations({a.id(), QUuid::createUuid(), locked.id(), b.id()},
                                    {QPointF(5, 1), QPointF(9, 9), QPointF(9, 9), QPointF(-3, 2)}),
              2);
    step();
    EXPECT_EQ(log, (std::vector<std::string>{"change"}));
    EXPECT_EQ(store.annotations()[0].bounds(), QRectF(5, 1, 10, 10));
    EXPECT_EQ(store.annotations()[1].bounds(), QRectF(17, 2, 10, 10));
    EXPECT_EQ(store.annotations()[2], AnyAnnotation(locked));
    EXPECT_GT(store.annotations()[0].modifiedAt(), old);
    EXPECT_EQ(store.annotations()[0].modifiedAt(), store.annotations()[1].modifiedAt()); // one date for all
    store.undoManager().undo();
    EXPECT_EQ(store.annotations(), (std::vector<AnyAnnotation>{a, b, locked}));
    EXPECT_FALSE(store.undoManager().canUndo());
    store.undoManager().redo();
    EXPECT_EQ(x(a.id()), 5);
    EXPECT_EQ(x(b.id()), 17);

    // Nothing to move: no step, no callback.
    log.clear();
    // One id is locked and the other's offset is below the size that counts.
    EXPECT_EQ(store.moveAnnotations({locked.id(), a.id()}, {QPointF(1, 1), QPointF(0.0005, -0.0009)}), 0);
    EXPECT_TRUE(log.empty());
}

TEST_F(StoreTest, LockingTheSelectedAnnotationClearsItsVertex)
{
    auto a = redact(0), b = redact(20);
    struct Case {
        const char* name;
        bool lockedBefore;
        bool lock;
        bool lockSelected; // otherwise the call concerns the other annotation
        qint64 vertexAfter;
    };
    const Case cases[] = {
        {"lock the selected", false, true, true, -1},
        {"unlock the selected", true, false, true, 2},
        {"lock another", false, true, false, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto sel = a, other = b;
        // Both annotations start in the same state, the opposite of c.lock, so the call has
        // something to change whichever one it concerns.
        sel.base().isLocked = other.base().isLocked = c.lockedBefore;
        store.replaceAllAnnotations({sel, other});
        store.select(sel.id());
        store.setSelectedVertexIndex(2);
        // Locking clears the vertex of the selected annotation only; unlocking it or locking
        // another one keeps vertex 2.
        EXPECT_TRUE(store.setLocked({c.lockSelected ? sel.id() : other.id()}, c.lock));
        step();
        EXPECT_EQ(store.selectedVertexIndex(), c.vertexAfter);
        EXPECT_EQ(store.annotations()[c.lockSelected ? 0 : 1].isLocked(), c.lock);
        store.undoManager().undo();
        EXPECT_EQ(store.annotations(), (std::vector<AnyAnnotation>{sel, other}));
    }
}

TEST_F(StoreTest, SendToBackAndPartialOrders)
{
    // Pages interleaved: 0, 1, 0, 1, 1.
    auto p0a = redact(0, 0), p1a = redact(1, 1), p0b = redact(2, 0), p1b = redact(3, 1), p1c = redact(4, 1);
    store.replaceAllAnnotations({p0a, p1a, p0b, p1b, p1c});
    const auto original = ids();

    EXPECT_FALSE(store.zOrderedAnnotations({p0a.id()}, false)); // already first on its page
    // The ids are given as p1c, p1b, but the result has p1b first: moved annotations keep their
    // order among themselves. They go ahead of the whole list, which leaves the order within page
    // 0 untouched.
    const auto order = store.zOrderedAnnotations({p1c.id(), p1b.id()}, false);
    ASSERT_TRUE(order);
    EXPECT_EQ(*order, (std::vector<QUuid>{p1b.id(), p1c.id(), p0a.id(), p1a.id(), p0b.id()}));
    // Set so that the reordering can be shown to leave both selections alone and to log nothing
    // but one plain change.
    store.select(p1a.id());
    store.setMultiSelection({p0b.id()});
    log.clear();
    store.setAnnotationOrder(*order);
    step();
    EXPECT_EQ(ids(), *order);
    EXPECT_EQ(log, (std::vector<std::string>{"change"}));
    EXPECT_EQ(store.selectedAnnotationID(), p1a.id());
    EXPECT_EQ(store.multiSelectedIDs(), QSet<QUuid>{p0b.id()});
    store.undoManager().undo();
    EXPECT_EQ(ids(), original);
    store.undoManager().redo();
    EXPECT_EQ(ids(), *order);
    store.undoManager().undo();

    // A partial list: listed ones first (each once, unknown skipped), the rest after in
    // their old order.
    store.setAnnotationOrder({p0b.id(), QUuid::createUuid(), p1a.id(), p0b.id()});
    step();
    EXPECT_EQ(ids(), (std::vector<QUuid>{p0b.id(), p1a.id(), p0a.id(), p1b.id(), p1c.id()}));
    store.undoManager().undo();
    EXPECT_EQ(ids(), original);
}

// Collects every object's member names, in the order the text lists them.
void memberOrders(const Json& value, std::vector<std::vector<std::string>>& out)
{
    // Goes depth first, so a nested object's names are added before those of the object around it;
    // the caller checks each list by itself, so that order does not matter. The check has meaning
    // only if Json keeps members in text order.
    if (value.is_object()) {
        std::vector<std::string> keys;
        for (const auto& [key, member] : value.items()) {
            keys.push_back(key);
            memberOrders(member, out);
        }
        out.push_back(std::move(keys));
    } else if (value.is_array()) {
        for (const Json& element : value)
            memberOrders(element, out);
    }
}

TEST(ComparisonEncoderTest, SortedKeysAndWholeSecondDates)
{
    for (const AnyAnnotation& a : test::sampleAnnotations()) {
        SCOPED_TRACE(a.id().toString().toStdString());
        const auto text = comparisonEncoder(a);
        ASSERT_TRUE(text);
        std::vector<std::vector<std::string>> orders;
        memberOrders(Json::parse(*text), orders);
        for (const auto& keys : orders)
            EXPECT_TRUE(std::is_sorted(keys.begin(), keys.end()));

        // Dates within the same second are alike; a second apart they are not.
        AnyAnnotation b = a;
        // 400 ms stay within the second only if the sample's own milliseconds are below 600, a
        // condition new sample data has to meet.
        b.base().createdAt = a.createdAt().addMSecs(400);
        EXPECT_EQ(comparisonEncoder(b), text);
        EXPECT_TRUE(isSameAnnotationContent(a, b));
        b.base().createdAt = a.createdAt().addSecs(1);
        EXPECT_FALSE(isSameAnnotationContent(a, b));
    }
    AnyAnnotation broken = test::sampleAnnotations()[0];
    // JSON has no way to write NaN, so encoding fails and gives no text.
    broken.base().bounds.setWidth(std::numeric_limits<double>::quiet_NaN());
    EXPECT_FALSE(comparisonEncoder(broken));
    EXPECT_FALSE(isSameAnnotationContent(broken, broken)); // unencodable counts as changed
}

// The canvas, the inspector, the thumbnails and the annotation list all follow one store.
TEST_F(StoreTest, EveryListenerHearsEachChangeUntilItIsDestroyed)
{
    // Held by pointer so it can be destroyed halfway. It is the context object of its connections,
    // and Qt drops these when the context dies, so no explicit disconnect is needed.
    auto canvas = std::make_unique<QObject>();
    QObject list;
    std::vector<std::string> heard;
    QObject::connect(&store, &AnnotationStore::changed, canvas.get(), [&] { heard.push_back("canvas"); });
    QObject::connect(&store, &AnnotationStore::changed, &list, [&] { heard.push_back("list"); });
    QObject::connect(&store, &AnnotationStore::selectionChanged, canvas.get(), [&] { heard.push_back("canvas:select"); });

    const auto a = redact(0);
    store.addAnnotation(a);
    store.select(a.id());
    // Receivers are called in the order they were connected. Adding gives one change; selecting
    // gives the selection signal first and then a change.
    EXPECT_EQ(heard, (std::vector<std::string>{"canvas", "list", "canvas:select", "canvas", "list"}));

    canvas.reset();
    heard.clear();
    // Deselecting first means the removal has no selection left to clear and reports a single
    // change.
    store.select(std::nullopt);
    store.removeAnnotation(a.id());
    EXPECT_EQ(heard, (std::vector<std::string>{"list", "list"}));
}

TEST_F(StoreTest, AListenerThatEditsDuringAChangeLeavesTheFlagForTheListenersAfterIt)
{
    const auto a = redact(0);
    store.addAnnotation(a);
    bool added = false;
    std::vector<bool> seenByLater;
    // The first listener answers a selection by adding an annotation: a nested, real change.
    QObject::connect(&store, &AnnotationStore::changed, &store, [&] {
        // The nested addition runs to its end, second listener included, while the outer change is
        // still on this listener. The later listener thus hears false before true, and the store
        // has to bring the flag back to true once the nested call returns.
        if (store.isSelectionOnlyChange() && !added) {
            added = true;
            store.addAnnotation(redact(20));
        }
    });
    QObject::connect(&store, &AnnotationStore::changed, &store,
                     [&] { seenByLater.push_back(store.isSelectionOnlyChange()); });
    store.select(a.id());
    EXPECT_EQ(seenByLater, (std::vector<bool>{false, true})) << "the nested change, then the selection";
    EXPECT_FALSE(store.isSelectionOnlyChange());
}

} // namespace
