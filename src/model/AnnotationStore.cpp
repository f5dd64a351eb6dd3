/*
 * Holds the annotation list in memory and turns edits into undo steps whose actions call back into
 * the store. Adding and removing register each other as the inverse, and a restore registers the
 * values it replaces, so an action run by undo leaves behind the one that redo needs. Typed edits
 * pass through storeEdited, which records a step, or during a continuous change just notes that
 * something was edited and leaves the step to the end of the gesture. The list is changed and the
 * step registered before changed is sent, so listeners read the finished state.
 */
#include "model/AnnotationStore.h"

#include "model/CommentAuthor.h"

#include <QScopedValueRollback>
#include <algorithm>

namespace davu {

AnnotationStore::AnnotationStore() : m_undoManager(std::make_unique<UndoManager>())
{
    // Any undo or redo first drops the selected vertex and ends the nudge burst.
    const auto reset = [this] {
        // Set directly instead of through setSelectedVertexIndex, so no changed signal goes out
        // before the undo action itself has run.
        m_selectedVertexIndex = -1;
        endNudgeBurst();
    };
    // A direct connection runs reset inside the emission, so the vertex index is already -1 when
    // the emitting code goes on.
    QObject::connect(m_undoManager.get(), &UndoManager::willUndo, m_undoManager.get(), reset, Qt::DirectConnection);
    QObject::connect(m_undoManager.get(), &UndoManager::willRedo, m_undoManager.get(), reset, Qt::DirectConnection);
}

AnnotationStore::~AnnotationStore() = default;

void AnnotationStore::reportChange(bool selectionOnly)
{
    // A listener may change the store while it hears a change; the listeners after it
    // must still read the flag of the change they are told about.
    const QScopedValueRollback<bool> flag(m_isSelectionOnlyChange, selectionOnly);
    emit changed();
}

void AnnotationStore::notifyChanged()
{
    // While a deferring gesture runs, its interim edits are reported as selection-only;
    // endContinuousChange sends the report that closes them.
    reportChange(m_continuousOriginals && m_continuousDefersEdits);
}

std::vector<AnyAnnotation> AnnotationStore::annotationsOnPage(qint64 pageIndex) const
{
    std::vector<AnyAnnotation> out;
    for (const AnyAnnotation& a : m_annotations)
        if (a.pageIndex() == pageIndex)
            out.push_back(a);
    return out;
}

std::optional<AnyAnnotation> AnnotationStore::annotationWithID(const QUuid& id) const
{
    if (const auto i = indexOfAnnotation(id))
        return m_annotations[*i];
    return std::nullopt;
}

// Linear search that gives the first match. The index is good until the list is next inserted
// into, erased from or reordered, so undo actions keep ids and look the index up again.
std::optional<size_t> AnnotationStore::indexOfAnnotation(const QUuid& id) const
{
    for (size_t i = 0; i < m_annotations.size(); ++i)
        if (m_annotations[i].id() == id)
            return i;
    return std::nullopt;
}

std::vector<AnyAnnotation> AnnotationStore::multiSelectedAnnotations() const
{
    std::vector<AnyAnnotation> out;
    if (m_multiSelected.isEmpty())
        return out;
    // Walking the list instead of the set gives the result in drawing order; a QSet has no order
    // of its own.
    for (const AnyAnnotation& a : m_annotations)
        if (m_multiSelected.contains(a.id()))
            out.push_back(a);
    return out;
}

void AnnotationStore::addAnnotation(AnyAnnotation annotation)
{
    endNudgeBurst();
    if (!annotation.author())
        annotation.base().author = CommentAuthor::currentName();
    const QUuid id = annotation.id();
    m_annotations.push_back(std::move(annotation));
    // The action holds the id, not the position, which later edits may shift. It removes by force,
    // so a lock cannot stop the undo.
    m_undoManager->registerUndo([this, id] { forceRemoveAnnotation(id); });
    reportChange();
}

void AnnotationStore::addAnnotations(std::vector<AnyAnnotation> list)
{
    if (list.empty())
        return;
    endNudgeBurst();
    QSet<QUuid> ids;
    for (AnyAnnotation& a : list) {
        ids.insert(a.id());
        m_annotations.push_back(std::move(a));
    }
    m_undoManager->registerUndo([this, ids] { removeAnnotations(ids); });
    reportChange();
}

std::optional<AnyAnnotation> AnnotationStore::removeAnnotation(const QUuid& id, bool force)
{
    const auto index = indexOfAnnotation(id);
    if (!index)
        return std::nullopt;
    if (!force && m_annotations[*index].isLocked())
        return std::nullopt;
    endNudgeBurst();
    // Copied before the erase because the undo action needs the full value, along with its index,
    // to put it back at the same place in the drawing order.
    AnyAnnotation removed = m_annotations[*index];
    m_annotations.erase(m_annotations.begin() + qsizetype(*index));
    m_undoManager->registerUndo([this, removed, at = *index] { insertAnnotation(removed, at); });
    // This sends a selection-only report of its own, ahead of the full report below. The undo step
    // is already registered, so an edit that a listener makes in reply is recorded after it.
    if (m_selectedID == id)
        select(std::nullopt);
    if (m_multiSelected.remove(id))
        emit multiSelectionChanged(m_multiSelected);
    reportChange();
    return removed;
}

void AnnotationStore::forceRemoveAnnotation(const QUuid& id)
{
    removeAnnotation(id, true);
}

// Locks are not looked at here; deleteAnnotations filters out locked annotations before it calls
// this.
void AnnotationStore::removeAnnotations(const QSet<QUuid>& ids)
{
    std::vector<std::pair<size_t, AnyAnnotation>> pairs;
    for (size_t i = 0; i < m_annotations.size(); ++i)
        if (ids.contains(m_annotations[i].id()))
            pairs.emplace_back(i, m_annotations[i]);
    if (pairs.empty())
        return;
    endNudgeBurst();
    // Erases from the highest index down so that the remaining indexes stay right. With 1 and 3 to
    // remove, erasing 1 first would shift the other one to 2.
    for (auto it = pairs.rbegin(); it != pairs.rend(); ++it)
        m_annotations.erase(m_annotations.begin() + qsizetype(it->first));
    m_undoManager->registerUndo([this, pairs] { restoreRemovedAnnotations(pairs); });
    if (m_selectedID && ids.contains(*m_selectedID))
        select(std::nullopt);
    if (m_multiSelected.intersects(ids)) {
        m_multiSelected.subtract(ids);
        emit multiSelectionChanged(m_multiSelected);
    }
    reportChange();
}

qint64 AnnotationStore::deleteAnnotations(const std::vector<QUuid>& ids)
{
    if (m_continuousOriginals)
        return 0;
    // As a set, repeated ids count once in the returned number.
    const QSet<QUuid> wanted(ids.begin(), ids.end());
    QSet<QUuid> unlocked;
    for (const AnyAnnotation& a : m_annotations)
        if (wanted.contains(a.id()) && !a.isLocked())
            unlocked.insert(a.id());
    if (unlocked.isEmpty())
        return 0;
    removeAnnotations(unlocked);
    return unlocked.size();
}

void AnnotationStore::insertAnnotation(AnyAnnotation annotation, size_t index)
{
    const QUuid id = annotation.id();
    // The list may have become shorter than the remembered index; the annotation then goes to the
    // end.
    index = std::min(index, m_annotations.size());
    m_annotations.insert(m_annotations.begin() + qsizetype(index), std::move(annotation));
    m_undoManager->registerUndo([this, id] { forceRemoveAnnotation(id); });
    reportChange();
}

void AnnotationStore::restoreRemovedAnnotations(std::vector<std::pair<size_t, AnyAnnotation>> pairs)
{
    // Inserts in ascending order, the reverse of the removal. With B and D taken from A B C D E, B
    // goes back at 1 and then D at 3, giving the old order; D first would land behind E.
    std::sort(pairs.begin(), pairs.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    QSet<QUuid> ids;
    for (auto& [index, annotation] : pairs) {
        ids.insert(annotation.id());
        const size_t at = std::min(index, m_annotations.size());
        m_annotations.insert(m_annotations.begin() + qsizetype(at), std::move(annotation));
    }
    m_undoManager->registerUndo([this, ids] { removeAnnotations(ids); });
    reportChange();
}

void AnnotationStore::replaceAllAnnotations(std::vector<AnyAnnotation> list)
{
    endNudgeBurst();
    m_selectedVertexIndex = -1;
    m_annotations = std::move(list);
    m_selectedID.reset();
    m_multiSelected.clear();
    // The recorded actions refer to ids and values of the list just replaced, so they must go with
    // it.
    m_undoManager->removeAllActions();
    reportChange();
}

// ---- typed edits ---------------------------------------------------------------------

void AnnotationStore::registerUndo(const QUuid& id, AnyAnnotation previous)
{
    endNudgeBurst();
    m_undoManager->registerUndo([this, id, previous = std::move(previous)] { restoreAnnotation(id, previous); });
}

void AnnotationStore::restoreAnnotation(const QUuid& id, AnyAnnotation previous)
{
    const auto index = indexOfAnnotation(id);
    if (!index)
        return;
    // Recording the present value before overwriting it makes this method its own inverse, serving
    // both undo and redo. An id that is gone changes nothing and records nothing.
    registerUndo(id, m_annotations[*index]);
    m_annotations[*index] = std::move(previous);
    reportChange();
}

// Collects the current values first and overwrites afterwards, so the inverse step holds the state
// from before the restore. Values whose id is no longer in the list are skipped.
void AnnotationStore::restoreAnnotations(std::vector<AnyAnnotation> values)
{
    std::vector<AnyAnnotation> current;
    std::vector<std::pair<size_t, AnyAnnotation>> puts;
    for (AnyAnnotation& v : values) {
        if (const auto index = indexOfAnnotation(v.id())) {
            current.push_back(m_annotations[*index]);
            puts.emplace_back(*index, std::move(v));
        }
    }
    for (auto& [index, v] : puts)
        m_annotations[index] = std::move(v);
    registerGroupRestore(std::move(current));
    reportChange();
}

void AnnotationStore::registerGroupRestore(std::vector<AnyAnnotation> snapshots)
{
    endNudgeBurst();
    m_undoManager->registerUndo([this, snapshots = std::move(snapshots)] { restoreAnnotations(snapshots); });
}

void AnnotationStore::registerRestoreSteps(std::vector<AnyAnnotation> snapshots)
{
    if (snapshots.size() == 1) {
        // The id is copied out first, because the snapshot it belongs to is moved away in the next
        // call.
        const QUuid id = snapshots.front().id();
        registerUndo(id, std::move(snapshots.front()));
    } else if (!snapshots.empty()) {
        registerGroupRestore(std::move(snapshots));
    }
}

void AnnotationStore::storeEdited(size_t index, AnyAnnotation previous, AnyAnnotation edited)
{
    const QUuid id = previous.id();
    m_annotations[index] = std::move(edited);
    // A drag with 50 moves comes through here 50 times but just sets this flag;
    // endContinuousChange then makes one step from the values saved at the start.
    if (m_continuousOriginals)
        m_continuousDidMutate = true;
    else
        registerUndo(id, std::move(previous));
    notifyChanged();
}

void AnnotationStore::updateAnnotation(const QUuid& id, AnyAnnotation value)
{
    const auto index = indexOfAnnotation(id);
    // A value carrying another id is refused, since the undo step finds the annotation by its id.
    if (!index || value.id() != id)
        return;
    AnyAnnotation previous = m_annotations[*index];
    value.base().modifiedAt = QDateTime::currentDateTimeUtc();
    storeEdited(*index, std::move(previous), std::move(value));
}

} // namespace davu
