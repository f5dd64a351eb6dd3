// Selection, continuous changes (drags, sliders), nudges and vertex edits.
#include "model/AnnotationStore.h"

#include "model/AnnotationTransforms.h"

namespace davu {

namespace {
constexpr double kNudgeBurstSeconds = 0.8;
}

void AnnotationStore::select(const std::optional<QUuid>& id)
{
    // Selecting the same annotation again keeps the chosen vertex. The signals below go out even
    // then.
    if (id != m_selectedID)
        m_selectedVertexIndex = -1;
    m_selectedID = id;
    emit selectionChanged(id);
    reportChange(true);
}

// Negative values are all stored as -1, meaning no vertex. The index is not compared with a vertex
// count here.
void AnnotationStore::setSelectedVertexIndex(qint64 index)
{
    if (index < 0)
        index = -1;
    if (index == m_selectedVertexIndex)
        return;
    m_selectedVertexIndex = index;
    reportChange(true);
}

void AnnotationStore::setMultiSelection(const QSet<QUuid>& ids)
{
    // Ids that are not in the list are dropped before the comparison, so a set of unknown ids acts
    // like an empty one.
    QSet<QUuid> known;
    for (const AnyAnnotation& a : m_annotations)
        if (ids.contains(a.id()))
            known.insert(a.id());
    if (known == m_multiSelected)
        return;
    m_multiSelected = std::move(known);
    emit multiSelectionChanged(m_multiSelected);
    reportChange(true);
}

void AnnotationStore::toggleMultiSelection(const QUuid& id)
{
    if (!indexOfAnnotation(id))
        return;
    if (!m_multiSelected.remove(id))
        m_multiSelected.insert(id);
    emit multiSelectionChanged(m_multiSelected);
    reportChange(true);
}

void AnnotationStore::clearMultiSelection()
{
    if (m_multiSelected.isEmpty())
        return;
    m_multiSelected.clear();
    emit multiSelectionChanged(m_multiSelected);
    reportChange(true);
}

// Saves the starting values for endContinuousChange. A second begin is ignored and the first
// snapshots stay. If none of the ids is found, no gesture starts and later edits record their own
// steps.
void AnnotationStore::beginContinuousChange(const std::vector<QUuid>& ids, bool defersEdits)
{
    if (m_continuousOriginals)
        return;
    std::vector<AnyAnnotation> snapshots;
    for (const QUuid& id : ids)
        if (const auto index = indexOfAnnotation(id))
            snapshots.push_back(m_annotations[*index]);
    if (snapshots.empty())
        return;
    // Without this, a nudge after the gesture could merge into a step recorded before it.
    endNudgeBurst();
    m_continuousOriginals = std::move(snapshots);
    m_continuousDidMutate = false;
    m_continuousDefersEdits = defersEdits;
}

void AnnotationStore::endContinuousChange()
{
    if (!m_continuousOriginals)
        return;
    // The gesture state is taken out and cleared before anything is reported, so a listener finds
    // no continuous change running and may begin one.
    std::vector<AnyAnnotation> snapshots = std::move(*m_continuousOriginals);
    const bool didMutate = m_continuousDidMutate;
    const bool deferred = m_continuousDefersEdits;
    m_continuousOriginals.reset();
    m_continuousDidMutate = false;
    m_continuousDefersEdits = false;
    if (!didMutate)
        return;

    bool unchanged = true;
    for (const AnyAnnotation& s : snapshots) {
        const auto index = indexOfAnnotation(s.id());
        // An annotation that has gone counts as a change. This is also why the loop below may
        // dereference the index without a check: unchanged means that each snapshot was found.
        if (!index || !isSameAnnotationContent(s, m_annotations[*index])) {
            unchanged = false;
            break;
        }
    }
    if (unchanged) {
        // Back to exactly the values of the start, modifiedAt included.
        for (AnyAnnotation& s : snapshots)
            m_annotations[*indexOfAnnotation(s.id())] = std::move(s);
        // The deferred edits were reported as selection-only and the content is back where it
        // began, so the flag stays true. No undo step is recorded.
        if (deferred)
            reportChange(true);
        return;
    }
    registerRestoreSteps(std::move(snapshots));
    // Without deferral, the edits have already sent full reports as they happened; with it, this
    // is the first one.
    if (deferred)
        reportChange();
}

qint64 AnnotationStore::nudge(const std::vector<QUuid>& ids, double dx, double dy, double time)
{
    if (m_continuousOriginals)
        return 0;
    const QSet<QUuid> wanted(ids.begin(), ids.end());
    std::vector<size_t> indexes;
    QSet<QUuid> moved;
    for (size_t i = 0; i < m_annotations.size(); ++i) {
        const AnyAnnotation& a = m_annotations[i];
        // The check against moved keeps an id that occurs twice in the list from being shifted
        // twice.
        if (wanted.contains(a.id()) && !a.isLocked() && !moved.contains(a.id())) {
            indexes.push_back(i);
            moved.insert(a.id());
        }
    }
    if (indexes.empty())
        return 0;
    // The gap is measured from the previous nudge, not the first. Nudges at 10.0, 10.5 and 11.2
    // form one step, and one at 12.1 starts another. A time that runs backwards does not merge.
    const bool merges = m_nudgeBurst && m_nudgeBurst->ids == moved && time >= m_nudgeBurst->time &&
                        time - m_nudgeBurst->time < kNudgeBurstSeconds;
    std::vector<AnyAnnotation> snapshots;
    const QDateTime now = QDateTime::currentDateTimeUtc();
    for (size_t i : indexes) {
        snapshots.push_back(m_annotations[i]);
        AnyAnnotation t = translatedAnnotation(m_annotations[i], dx, dy);
        t.base().modifiedAt = now;
        m_annotations[i] = std::move(t);
    }
    // A merged nudge drops its snapshots, since the step of the first nudge already holds the
    // positions from before the burst.
    if (!merges)
        registerRestoreSteps(std::move(snapshots));
    // Must follow registerRestoreSteps, which ends the burst as a side effect.
    m_nudgeBurst = NudgeBurst{moved, time};
    reportChange();
    return qint64(indexes.size());
}

void AnnotationStore::moveVertex(const QUuid& id, qint64 vertexIndex, const QPointF& point)
{
    const auto index = indexOfAnnotation(id);
    if (!index)
        return;
    AnyAnnotation edited = m_annotations[*index];
    // For a shape, the index is clamped before it is narrowed to int. Otherwise 4294967296 would
    // become 0 and name a real endpoint; clamped, it becomes 2. Other kinds are left alone.
    if (auto* p = edited.as<PolyShapeAnnotation>())
        p->moveVertex(vertexIndex, point);
    else if (auto* s = edited.as<ShapeAnnotation>())
        s->moveEndpoint(int(std::clamp<qint64>(vertexIndex, -1, 2)), point);
    else
        return;
    edited.base().modifiedAt = QDateTime::currentDateTimeUtc();
    // Going through storeEdited lets a drag call this repeatedly and still end up as one undo
    // step.
    storeEdited(*index, m_annotations[*index], std::move(edited));
}

bool AnnotationStore::deleteVertex(const QUuid& id, qint64 vertexIndex)
{
    if (m_continuousOriginals)
        return false;
    const auto index = indexOfAnnotation(id);
    if (!index || m_annotations[*index].isLocked() || !canDeleteVertex(m_annotations[*index]))
        return false;
    AnyAnnotation copy = m_annotations[*index];
    if (auto* p = copy.as<PolyShapeAnnotation>()) {
        if (!p->deleteVertex(vertexIndex))
            return false;
    } else if (auto* m = copy.as<MeasureAnnotation>()) {
        const qint64 n = qint64(m->vertices.size());
        // Refuses to go below the minimum. With a minimum of 3, a measurement of 4 vertices can
        // lose one, and the next attempt returns false.
        if (vertexIndex < 0 || vertexIndex >= n || n <= m->minimumVertexCount())
            return false;
        m->vertices.erase(m->vertices.begin() + vertexIndex);
        m->bounds = m->computedBounds();
    } else {
        return false;
    }
    // After the deletion the index would name another vertex or lie past the end, so it is cleared
    // before updateAnnotation reports the change.
    if (m_selectedID == id)
        m_selectedVertexIndex = -1;
    updateAnnotation(id, std::move(copy));
    return true;
}

} // namespace davu
