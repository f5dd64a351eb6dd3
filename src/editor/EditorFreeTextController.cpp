/*
 * Runs the typing of a text box in place, from the request to the stored result, with one inline
 * editor open at a time. A request is screened first: a locked box gets a hint, turned text goes
 * to a dialog, and the rest opens an editor on a copy of the box. While it is open the canvas
 * hides the stored box, and the inspector reads and changes the draft through closures. When the
 * editor finishes, its outcome is applied to the store, the canvas shows the box again and the
 * keyboard may go back to the pages.
 */
#include "editor/EditorFreeTextController.h"

#include "editor/EditorAnnotationDialogs.h"
#include "editor/EditorDocumentSession.h"

#include "inspector/SwatchInspectorView.h"
#include "model/AnnotationStore.h"
#include "platform/pdf/PdfPage.h"
#include "strings/Strings.h"
#include "tools/state/EditorToolState.h"
#include "tools/controllers/InteractionView.h"
#include "tools/geometry/PageViewGeometry.h"
#include "tools/canvas/AnnotationCanvasView.h"

#include <QTextEdit>

namespace davu {

EditorFreeTextController::EditorFreeTextController(EditorDocumentSession& session,
                                                   std::shared_ptr<EditorToolState> toolState,
                                                   std::shared_ptr<PageViewGeometry> geometry,
                                                   EditorAnnotationDialogs& dialogs, const Views& views)
    : m_session(session)
    , m_toolState(std::move(toolState))
    , m_geometry(std::move(geometry))
    , m_dialogs(dialogs)
    , m_views(views)
{
}

AnnotationStore& EditorFreeTextController::store() const
{
    return *m_session.store;
}

void EditorFreeTextController::beginFreeTextEdit(const std::optional<FreeTextAnnotation>& existing, QPointF point,
                                                 int page, std::optional<QPointF> tapPoint)
{
    if (existing && existing->isLocked) {
        emit toastRequested(Strings::selectionLockedHint());
        return;
    }
    // A page index outside 0 to pageCount() - 1 is dropped without a message, before the page is
    // asked for its rotation.
    const PdfDocument document = m_session.pdfDocument;
    if (document.isNull() || page < 0 || page >= document.pageCount())
        return;
    // Typing in place follows upright text only: a turned page or box is typed in the dialog.
    const bool turned = document.page(page).rotation() % 360 != 0 || (existing && existing->rotation != 0);
    // A page rotation of 360 leaves 0 and counts as upright, 90 does not; the box's own rotation
    // has to be exactly 0.
    if (turned) {
        finishFreeTextEditor();
        m_dialogs.editFreeTextInSheet(existing, page, point);
        return;
    }
    openFreeTextEditor(existing, point, page, tapPoint);
}

void EditorFreeTextController::openFreeTextEditor(const std::optional<FreeTextAnnotation>& existing, QPointF point,
                                                  int page, std::optional<QPointF> tapPoint)
{
    // The previous edit is ended before anything is set up for the next, because m_freeTextEditor
    // holds just one editor.
    finishFreeTextEditor();
    // Tested here as well, since this method is public and can be reached without
    // beginFreeTextEdit.
    if (existing && existing->isLocked)
        return;
    FreeTextAnnotation box;
    const bool isNew = !existing;
    if (existing) {
        box = *existing;
    } else {
        const ToolDefaults defaults = m_toolState->toolDefaultsForKey(EditorTool(EditorTool::Kind::text));
        // Assigns the base part alone; the fields that belong to the text box keep their initial
        // values until the defaults are applied.
        static_cast<AnnotationBase&>(box) = AnnotationBase::fresh(page);
        box.applyTextDefaults(defaults);
        // These settings follow applyTextDefaults so that they win over the tool's defaults, and
        // the bounds come last because the box works them out itself.
        box.backgroundColor = std::nullopt;
        box.autoSize = true;
        box.borderWidth = 1;
        box.bounds = box.newBoxBounds(point);
    }
    auto* editor = new FreeTextInlineEditor(box, isNew, m_geometry, m_views.host, isNew ? std::nullopt : tapPoint);
    m_freeTextEditor = editor;
    // The box is drawn by the editor while it is open, not by the canvas.
    AnnotationCanvasView* canvas = m_views.canvas;
    // Must be undone with the same id when the edit ends, which applyFreeTextOutcome does;
    // otherwise the box would stay invisible.
    canvas->hiddenAnnotationIDs.insert(box.id);
    if (store().selectedAnnotationID() == box.id)
        store().select(std::nullopt);
    canvas->update();
    // The inline editor is a child of the window and may outlast this controller
    // while the window closes.
    QPointer<QWidget> window(m_views.host);
    SwatchInspectorView* inspector = m_views.inspector;
    QPointer<EditorFreeTextController> self(this);
    QPointer<FreeTextInlineEditor> weak(editor);
    const QUuid id = box.id;
    // The inspector is held as a plain pointer, so the host still being alive is taken as the sign
    // that it may be used.
    editor->onDraftChanged = [window, inspector] {
        if (window)
            inspector->reload();
    };
    // The editor is still running its own callback here, so it is deleted later and not at once.
    // The outcome is applied only while both the host and this controller live.
    editor->onFinish = [window, self, weak, id, isNew](const FreeTextInlineEditor::Outcome& outcome) {
        if (weak)
            weak->deleteLater();
        if (window && self)
            self->applyFreeTextOutcome(outcome, id, isNew);
    };
    // The style inspector shows and changes the draft while it is typed.
    SwatchInspectorView* panel = m_views.inspector;
    // Looks up the open editor at each call instead of holding this one, and gives no draft once
    // that editor has finished.
    panel->subject().textDraft = [self]() -> std::optional<FreeTextAnnotation> {
        FreeTextInlineEditor* open = self ? self->freeTextEditor() : nullptr;
        if (!open || open->isFinished())
            return std::nullopt;
        return open->draft();
    };
    panel->subject().applyToTextDraft = [self](const SwatchInspectorView::TextDraftChange& change) {
        if (FreeTextInlineEditor* open = self ? self->freeTextEditor() : nullptr)
            open->updateDraft(change);
    };
    // Comes after all the callbacks are set, so that nothing the editor reports from here on is
    // missed.
    editor->begin();
    panel->reload();
}

void EditorFreeTextController::finishFreeTextEditor()
{
    if (FreeTextInlineEditor* editor = m_freeTextEditor) {
        // Cleared before finish(), so that a call that comes back in from the editor's callback
        // finds no open editor and does not finish it twice.
        m_freeTextEditor = nullptr;
        editor->finish();
    }
}

void EditorFreeTextController::applyFreeTextOutcome(const FreeTextInlineEditor::Outcome& outcome, const QUuid& id,
                                                    bool isNew)
{
    // An editor that ended by itself is still held here, as its deletion is deferred. One that is
    // open and unfinished is left in place.
    if (m_freeTextEditor && m_freeTextEditor->isFinished())
        m_freeTextEditor = nullptr;
    AnnotationStore& store = this->store();
    m_views.canvas->hiddenAnnotationIDs.remove(id);
    if (const auto* commit = std::get_if<FreeTextInlineEditor::Commit>(&outcome)) {
        if (isNew) {
            // A new box reaches the store here for the first time. An existing one is updated only
            // if its id still leads to a text box, so a box removed during the edit is not brought
            // back.
            store.addAnnotation(commit->box);
        } else if (const std::optional<AnyAnnotation> stored = store.annotationWithID(id);
                   stored && stored->is<FreeTextAnnotation>()) {
            FreeTextAnnotation box = commit->box;
            box.modifiedAt = QDateTime::currentDateTimeUtc();
            store.updateAnnotation(id, box);
        }
    } else if (std::holds_alternative<FreeTextInlineEditor::Delete>(outcome)) {
        // A new box that is given up was never stored, so nothing is found and nothing is removed.
        const std::optional<AnyAnnotation> stored = store.annotationWithID(id);
        if (stored && !stored->isLocked())
            store.removeAnnotation(id);
    }
    m_views.canvas->update();
    m_views.inspector->reload();
    // The keyboard is taken only when no other widget in the window has it, so a click into an
    // inspector field that ended the edit keeps its focus.
    QWidget* window = m_views.host->window();
    QWidget* focus = window ? window->focusWidget() : nullptr;
    if (!focus || focus == window)
        m_views.interaction->setFocus();
}

void EditorFreeTextController::requestTextEditor(const std::optional<FreeTextAnnotation>& existing, int pageIndex,
                                                 QPointF point)
{
    // Opened from a menu, not by a click into the box: the caret goes to the
    // end. Upright boxes are typed in place, turned ones in the dialog.
    beginFreeTextEdit(existing, point, pageIndex, std::nullopt);
}

} // namespace davu
