#pragma once
// Free-text boxes typed and styled in place: one inline editor at a time over
// the pages, its draft shown and restyled by the inspector while it is open,
// and its outcome stored as one change when it ends.
#include "model/AnyAnnotation.h"
#include "pageedit/FreeTextInlineEditor.h"

#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QString>
#include <QUuid>

#include <memory>
#include <optional>

namespace davu {

class AnnotationCanvasView;
class AnnotationStore;
class EditorAnnotationDialogs;
class EditorDocumentSession;
class EditorToolState;
class InteractionView;
class PageViewGeometry;
class SwatchInspectorView;

// A QObject so the inline editor's closures can tell whether it still lives.
class EditorFreeTextController : public QObject {
    Q_OBJECT
public:
    // The pieces of the editor the boxes are typed in.
    struct Views {
        // The editor's view: the inline editor's parent.
        QWidget* host = nullptr;
        // Draws the annotations; the open box is hidden from it.
        AnnotationCanvasView* canvas = nullptr;
        // Takes the keyboard back when an edit ends.
        InteractionView* interaction = nullptr;
        // Shows and restyles the draft while it is typed.
        SwatchInspectorView* inspector = nullptr;
    };
    // geometry: the pages' geometry the inline editor follows; dialogs: where
    // a turned box is typed.
    EditorFreeTextController(EditorDocumentSession& session, std::shared_ptr<EditorToolState> toolState,
                             std::shared_ptr<PageViewGeometry> geometry, EditorAnnotationDialogs& dialogs,
                             const Views& views);

    // Opens the inline editor on a box (new when absent); `tapPoint` places the caret.
    void openFreeTextEditor(const std::optional<FreeTextAnnotation>& box, QPointF point, int page,
                            std::optional<QPointF> tapPoint = std::nullopt);
    // A locked box shows its hint; a turned page or box goes to the dialog; others open in place.
    void beginFreeTextEdit(const std::optional<FreeTextAnnotation>& box, QPointF point, int page,
                           std::optional<QPointF> tapPoint);
    // A text box to edit, or a new one at point (page space, its top left),
    // opened from a menu: the caret goes to the end.
    void requestTextEditor(const std::optional<FreeTextAnnotation>& existing, int pageIndex, QPointF point);
    // Ends an open free-text edit, storing what it holds.
    void finishFreeTextEditor();
    FreeTextInlineEditor* freeTextEditor() const { return m_freeTextEditor; }

signals:
    void toastRequested(const QString& message);

private:
    void applyFreeTextOutcome(const FreeTextInlineEditor::Outcome& outcome, const QUuid& id, bool isNew);
    AnnotationStore& store() const;

    EditorDocumentSession& m_session;
    std::shared_ptr<EditorToolState> m_toolState;
    std::shared_ptr<PageViewGeometry> m_geometry;
    EditorAnnotationDialogs& m_dialogs;
    Views m_views;
    QPointer<FreeTextInlineEditor> m_freeTextEditor;
};

} // namespace davu
