// Locking, moving by offsets, arrow reversal, image replacement, drawing order and the
// document's measurement scale.
#include "model/AnnotationStore.h"

#include "model/AnnotationTransforms.h"

#include <QMap>
#include <cmath>

namespace davu {

// Returns false when a continuous change runs or when no annotation had to change.
bool AnnotationStore::setLocked(const std::vector<QUuid>& ids, bool locked)
{
    if (m_continuousOriginals)
        return false;
    const QSet<QUuid> wanted(ids.begin(), ids.end());
    const QDateTime now = QDateTime::currentDateTimeUtc();
    std::vector<AnyAnnotation> snapshots;
    for (AnyAnnotation& a : m_annotations) {
        // Annotations already in the wanted state keep their modifiedAt and stay out of the step.
        // Locking three of which one is locked snapshots two.
        if (!wanted.contains(a.id()) || a.isLocked() == locked)
            continue;
        snapshots.push_back(a);
        a.base().isLocked = locked;
        a.base().modifiedAt = now;
    }
    if (snapshots.empty())
        return false;
    // Locking drops the selected vertex of the selected annotation, as deleteVertex refuses locked
    // ones. Unlocking leaves the index alone.
    if (locked && m_selectedID && wanted.contains(*m_selectedID))
        m_selectedVertexIndex = -1;
    registerRestoreSteps(std::move(snapshots));
    reportChange();
    return true;
}

qint64 AnnotationStore::moveAnnotations(const std::vector<QUuid>& ids, const std::vector<QPointF>& offsets)
{
    if (m_continuousOriginals)
        return 0;
    const QDateTime now = QDateTime::currentDateTimeUtc();
    std::vector<AnyAnnotation> snapshots;
    // Ids and offsets are paired by position; what the longer list has beyond the shorter one is
    // ignored.
    const size_t n = std::min(ids.size(), offsets.size());
    for (size_t k = 0; k < n; ++k) {
        const auto index = indexOfAnnotation(ids[k]);
        const QPointF d = offsets[k];
        // An offset is skipped when it is tiny on both axes: (0.0005, 0.0005) does nothing, while
        // (0.0005, 2) still moves the annotation. Skipped ones do not count in the result.
        if (!index || m_annotations[*index].isLocked() || (std::fabs(d.x()) < 0.001 && std::fabs(d.y()) < 0.001))
            continue;
        snapshots.push_back(m_annotations[*index]);
        AnyAnnotation t = translatedAnnotation(m_annotations[*index], d.x(), d.y());
        t.base().modifiedAt = now;
        m_annotations[*index] = std::move(t);
    }
    if (snapshots.empty())
        return 0;
    const qint64 moved = qint64(snapshots.size());
    registerGroupRestore(std::move(snapshots));
    reportChange();
    return moved;
}

bool AnnotationStore::reverseArrow(const QUuid& id)
{
    if (m_continuousOriginals)
        return false;
    const auto index = indexOfAnnotation(id);
    if (!index)
        return false;
    const auto* shape = m_annotations[*index].as<ShapeAnnotation>();
    if (!shape || shape->shapeType != ShapeType::arrow || shape->isLocked)
        return false;
    // Works on a copy because shape points into the list and the old value is still needed for the
    // undo step.
    ShapeAnnotation copy = *shape;
    std::swap(copy.startPoint, copy.endPoint);
    copy.modifiedAt = QDateTime::currentDateTimeUtc();
    AnyAnnotation previous = m_annotations[*index];
    m_annotations[*index] = AnyAnnotation(std::move(copy));
    registerUndo(id, std::move(previous));
    // A continuous change was ruled out at the top, so this sends a full report, not a
    // selection-only one.
    notifyChanged();
    return true;
}

bool AnnotationStore::replaceImage(const QUuid& id, const QString& fileName, const QSizeF& size)
{
    if (m_continuousOriginals)
        return false;
    const auto index = indexOfAnnotation(id);
    if (!index)
        return false;
    const auto* image = m_annotations[*index].as<ImageAnnotation>();
    // Written as a negated comparison so that NaN is refused too. A width above zero is also what
    // makes the division below possible.
    if (!image || image->isLocked || fileName.isEmpty() || !(size.width() > 0) || !(size.height() > 0))
        return false;
    ImageAnnotation copy = *image;
    const QRectF b = copy.bounds;
    // Keeps the left edge, the width and the vertical centre and fits the height to the new image.
    // Bounds at top 100, 200 wide and 100 high have their centre at 150; a 400 x 300 image gives
    // height 300 * 200 / 400 = 150 and top 75.
    const double height = size.height() * b.width() / size.width();
    copy.bounds = QRectF(b.left(), b.center().y() - height / 2, b.width(), height);
    copy.imageFileName = fileName;
    copy.originalSize = size;
    copy.modifiedAt = QDateTime::currentDateTimeUtc();
    AnyAnnotation previous = m_annotations[*index];
    m_annotations[*index] = AnyAnnotation(std::move(copy));
    registerUndo(id, std::move(previous));
    notifyChanged();
    return true;
}

// Works out a new order without applying it; the result can be passed to setAnnotationOrder. None
// means that there is nothing to reorder.
std::optional<std::vector<QUuid>> AnnotationStore::zOrderedAnnotations(const std::vector<QUuid>& ids,
                                                                        bool toFront) const
{
    if (m_continuousOriginals || ids.empty())
        return std::nullopt;
    const QSet<QUuid> wanted(ids.begin(), ids.end());
    // Pointers into the list avoid copying annotations; they hold because nothing here changes the
    // list.
    std::vector<const AnyAnnotation*> chosen, others;
    for (const AnyAnnotation& a : m_annotations)
        (wanted.contains(a.id()) ? chosen : others).push_back(&a);
    if (chosen.empty())
        return std::nullopt;
    // Both groups keep their inner order. With A B C D and A, C chosen, to front gives B D A C and
    // to back gives A C B D.
    std::vector<const AnyAnnotation*> order = toFront ? others : chosen;
    const auto& rest = toFront ? chosen : others;
    order.insert(order.end(), rest.begin(), rest.end());

    const auto byPage = [](const auto& list) {
        QMap<qint64, std::vector<QUuid>> pages;
        for (const AnyAnnotation* a : list)
            pages[a->pageIndex()].push_back(a->id());
        return pages;
    };
    std::vector<const AnyAnnotation*> current;
    for (const AnyAnnotation& a : m_annotations)
        current.push_back(&a);
    // Compares the order page by page, as annotations on different pages do not overlap. With A on
    // page 0 and B on page 1, bringing A to front gives B A, yet each page looks as before, so the
    // answer is none.
    if (byPage(order) == byPage(current))
        return std::nullopt;
    std::vector<QUuid> result;
    for (const AnyAnnotation* a : order)
        result.push_back(a->id());
    return result;
}

// Undo calls this same method with the former order, which in turn records the order it replaces.
// A step is recorded even if the order comes out the same.
void AnnotationStore::setAnnotationOrder(const std::vector<QUuid>& ids)
{
    endNudgeBurst();
    std::vector<QUuid> previous;
    for (const AnyAnnotation& a : m_annotations)
        previous.push_back(a.id());
    std::vector<AnyAnnotation> reordered;
    // Marks entries already moved out. A repeated id cannot take the same entry twice, and the
    // test comes before id() so that a moved-from annotation is not read.
    std::vector<bool> taken(m_annotations.size(), false);
    for (const QUuid& id : ids) {
        for (size_t i = 0; i < m_annotations.size(); ++i) {
            if (!taken[i] && m_annotations[i].id() == id) {
                taken[i] = true;
                reordered.push_back(std::move(m_annotations[i]));
                break;
            }
        }
    }
    // Annotations not named in ids follow at the end in their old order, so none is lost: A B C
    // with ids C, A becomes C A B.
    for (size_t i = 0; i < m_annotations.size(); ++i)
        if (!taken[i])
            reordered.push_back(std::move(m_annotations[i]));
    m_annotations = std::move(reordered);
    m_undoManager->registerUndo([this, previous] { setAnnotationOrder(previous); });
    reportChange();
}

void AnnotationStore::applyMeasureScale(const MeasureScale& scale, bool alsoExisting)
{
    // This local list hides the signal of the same name within the method.
    std::vector<AnyAnnotation> changed;
    if (alsoExisting) {
        for (const AnyAnnotation& a : m_annotations) {
            const auto* m = a.as<MeasureAnnotation>();
            if (!m || m->scale == scale)
                continue;
            MeasureAnnotation copy = *m;
            copy.scale = scale;
            // Recomputed after the copy has its new scale, so the bounds belong to the value being
            // stored.
            copy.bounds = copy.computedBounds();
            copy.modifiedAt = QDateTime::currentDateTimeUtc();
            changed.emplace_back(std::move(copy));
        }
    }
    // Measurements can differ from the document scale, so a step may be needed even when the
    // document scale itself stays the same.
    if (!(scale == m_documentMeasureScale) || !changed.empty())
        setDocumentMeasureScale(scale, changed);
}

void AnnotationStore::setDocumentMeasureScale(const MeasureScale& scale,
                                              const std::vector<AnyAnnotation>& updatedMeasurements)
{
    endNudgeBurst();
    const MeasureScale previousScale = m_documentMeasureScale;
    // The old values are gathered before the overwriting loop below. They carry their old
    // modifiedAt, which undo therefore brings back as well.
    std::vector<AnyAnnotation> previousValues;
    for (const AnyAnnotation& u : updatedMeasurements)
        if (const auto index = indexOfAnnotation(u.id()))
            previousValues.push_back(m_annotations[*index]);
    m_documentMeasureScale = scale;
    for (const AnyAnnotation& u : updatedMeasurements)
        if (const auto index = indexOfAnnotation(u.id()))
            m_annotations[*index] = u;
    // Scale and measurements share one step, so undo cannot leave them at odds; the action calls
    // this method with the former pair.
    m_undoManager->registerUndo(
        [this, previousScale, previousValues] { setDocumentMeasureScale(previousScale, previousValues); });
    // Sent once both the scale and the measurements are in place, so a listener that reads the
    // store here sees them agree.
    emit measureScaleChanged(scale);
    reportChange();
}

} // namespace davu
