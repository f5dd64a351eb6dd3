#pragma once

#include "model/AnyAnnotation.h"
#include "model/MeasureScale.h"
#include "model/UndoManager.h"

#include <QObject>
#include <QSet>
#include <QUuid>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace davu {

struct AnnotationStyle;

// The annotations of one open document, in drawing order, with selection, the document's
// measurement scale and the document's undo history. Every change goes through here and
// is one undo step; every change ends in the changed signal, sent synchronously, so any
// number of views can follow the document. Which tool is current and what a gesture is
// doing belong to the editor, not here. Main thread only.
class AnnotationStore : public QObject {
    Q_OBJECT
public:
    AnnotationStore();
    ~AnnotationStore() override;
    AnnotationStore(const AnnotationStore&) = delete;
    AnnotationStore& operator=(const AnnotationStore&) = delete;

    // ---- state -------------------------------------------------------------------------
    const std::vector<AnyAnnotation>& annotations() const { return m_annotations; }
    const std::optional<QUuid>& selectedAnnotationID() const { return m_selectedID; }
    const QSet<QUuid>& multiSelectedIDs() const { return m_multiSelected; }
    qint64 selectedVertexIndex() const { return m_selectedVertexIndex; }
    const MeasureScale& documentMeasureScale() const { return m_documentMeasureScale; }
    bool isSelectionOnlyChange() const { return m_isSelectionOnlyChange; }
    bool isContinuousChangeRunning() const { return m_continuousOriginals.has_value(); }
    UndoManager& undoManager() { return *m_undoManager; }

    // ---- lookups -----------------------------------------------------------------------
    std::vector<AnyAnnotation> annotationsOnPage(qint64 pageIndex) const;
    std::optional<AnyAnnotation> annotationWithID(const QUuid& id) const;
    std::optional<size_t> indexOfAnnotation(const QUuid& id) const;
    std::vector<AnyAnnotation> multiSelectedAnnotations() const;

    // ---- list changes ------------------------------------------------------------------
    // Appends, stamps the comment author when the annotation has none; one undo step.
    void addAnnotation(AnyAnnotation annotation);
    // Paste and duplicate: appended as given (no author stamp, dates untouched).
    void addAnnotations(std::vector<AnyAnnotation> list);
    std::optional<AnyAnnotation> removeAnnotation(const QUuid& id, bool force = false);
    void forceRemoveAnnotation(const QUuid& id);
    void removeAnnotations(const QSet<QUuid>& ids);
    // The user's delete: locked annotations stay; refused during a continuous change.
    qint64 deleteAnnotations(const std::vector<QUuid>& ids);
    // Replaces the whole list (document loaded), clears selection and undo history.
    void replaceAllAnnotations(std::vector<AnyAnnotation> list);
    void notifyChanged();

    // ---- typed edits -------------------------------------------------------------------
    // Replaces the annotation with a complete new value of the same id; stamps modifiedAt.
    void updateAnnotation(const QUuid& id, AnyAnnotation value);
    // Edits an annotation of kind K in place; does nothing for another kind.
    template <typename K>
    void modifyAnnotation(const QUuid& id, const std::function<void(K&)>& edit);
    // Records the previous value of an annotation changed by the caller's own means.
    void registerUndo(const QUuid& id, AnyAnnotation previous);

    // ---- selection and gestures --------------------------------------------------------
    void select(const std::optional<QUuid>& id);
    void setSelectedVertexIndex(qint64 index);
    void setMultiSelection(const QSet<QUuid>& ids);
    void toggleMultiSelection(const QUuid& id);
    void clearMultiSelection();
    void beginContinuousChange(const std::vector<QUuid>& ids, bool defersEdits);
    void endContinuousChange();
    // Arrow-key move; nudges of the same set less than 0.8 s apart form one undo step.
    // time is the caller's monotonic clock in seconds.
    qint64 nudge(const std::vector<QUuid>& ids, double dx, double dy, double time);
    void moveVertex(const QUuid& id, qint64 vertexIndex, const QPointF& point);
    bool deleteVertex(const QUuid& id, qint64 vertexIndex);

    // ---- arrangement and batch edits ---------------------------------------------------
    bool setLocked(const std::vector<QUuid>& ids, bool locked);
    qint64 moveAnnotations(const std::vector<QUuid>& ids, const std::vector<QPointF>& offsets);
    bool reverseArrow(const QUuid& id);
    bool replaceImage(const QUuid& id, const QString& fileName, const QSizeF& size);
    std::optional<std::vector<QUuid>> zOrderedAnnotations(const std::vector<QUuid>& ids, bool toFront) const;
    void setAnnotationOrder(const std::vector<QUuid>& ids);
    void applyMeasureScale(const MeasureScale& scale, bool alsoExisting);
    void setDocumentMeasureScale(const MeasureScale& scale, const std::vector<AnyAnnotation>& updatedMeasurements);

    // ---- style paste -------------------------------------------------------------------
    // Gives the style to the unlocked annotations among ids as one undo step; false when
    // none changed or a continuous change runs.
    bool applyStyle(const std::vector<QUuid>& ids, const AnnotationStyle& style);

signals:
    // After every change of the list, the selection or the document scale, once the change
    // is complete. Listeners read what they need; isSelectionOnlyChange() is true while
    // it runs for a change that left the stored content as it was.
    void changed();
    // Sent by select, before its changed.
    void selectionChanged(const std::optional<QUuid>& id);
    // The new multi-selection, before the changed of the same operation.
    void multiSelectionChanged(const QSet<QUuid>& ids);
    // The new document scale, before the changed of the same operation.
    void measureScaleChanged(const MeasureScale& scale);

private:
    struct NudgeBurst {
        QSet<QUuid> ids;
        double time = 0;
    };

    void reportChange(bool selectionOnly = false);
    void endNudgeBurst() { m_nudgeBurst.reset(); }
    void insertAnnotation(AnyAnnotation annotation, size_t index);
    void restoreRemovedAnnotations(std::vector<std::pair<size_t, AnyAnnotation>> pairs);
    void restoreAnnotation(const QUuid& id, AnyAnnotation previous);
    void restoreAnnotations(std::vector<AnyAnnotation> values);
    // One snapshot: single restore; several: group restore (ending the nudge burst).
    void registerRestoreSteps(std::vector<AnyAnnotation> snapshots);
    void registerGroupRestore(std::vector<AnyAnnotation> snapshots);
    // Puts the edited value in place and records the step (or marks the running gesture).
    void storeEdited(size_t index, AnyAnnotation previous, AnyAnnotation edited);

    std::vector<AnyAnnotation> m_annotations;
    std::optional<QUuid> m_selectedID;
    QSet<QUuid> m_multiSelected;
    qint64 m_selectedVertexIndex = -1;
    MeasureScale m_documentMeasureScale;
    std::unique_ptr<UndoManager> m_undoManager;
    std::optional<std::vector<AnyAnnotation>> m_continuousOriginals;
    bool m_continuousDidMutate = false;
    bool m_continuousDefersEdits = false;
    bool m_isSelectionOnlyChange = false;
    std::optional<NudgeBurst> m_nudgeBurst;
};

template <typename K>
void AnnotationStore::modifyAnnotation(const QUuid& id, const std::function<void(K&)>& edit)
{
    const auto index = indexOfAnnotation(id);
    if (!index || !m_annotations[*index].is<K>())
        return;
    AnyAnnotation previous = m_annotations[*index];
    K working = *previous.as<K>();
    if (edit)
        edit(working);
    working.modifiedAt = QDateTime::currentDateTimeUtc();
    storeEdited(*index, std::move(previous), AnyAnnotation(std::move(working)));
}

} // namespace davu
