// Style paste onto the chosen annotations.
#include "model/AnnotationStore.h"

#include "model/AnnotationStyle.h"

namespace davu {

// Locked annotations and ids not found in the store are skipped without an error. Nothing in the
// store is touched until every edited copy is ready.
bool AnnotationStore::applyStyle(const std::vector<QUuid>& ids, const AnnotationStyle& style)
{
    if (m_continuousOriginals)
        return false;
    const QSet<QUuid> wanted(ids.begin(), ids.end());
    std::vector<std::pair<size_t, AnyAnnotation>> changed;
    for (size_t i = 0; i < m_annotations.size(); ++i) {
        const AnyAnnotation& a = m_annotations[i];
        if (!wanted.contains(a.id()) || a.isLocked())
            continue;
        AnyAnnotation copy = a;
        if (style.apply(copy))
            changed.emplace_back(i, std::move(copy));
    }
    // When each chosen annotation already has this look, no undo step is registered and no change
    // is reported.
    if (changed.empty())
        return false;
    const QDateTime now = QDateTime::currentDateTimeUtc();
    std::vector<AnyAnnotation> snapshots;
    snapshots.reserve(changed.size());
    for (auto& [index, copy] : changed) {
        // The old value must be saved before the move below overwrites the slot. All changed
        // annotations share one modifiedAt.
        snapshots.push_back(m_annotations[index]);
        copy.base().modifiedAt = now;
        m_annotations[index] = std::move(copy);
    }
    // A group restore even for one annotation, so undo brings back exactly these values.
    registerGroupRestore(std::move(snapshots));
    reportChange();
    return true;
}

} // namespace davu
