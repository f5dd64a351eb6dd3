// The application's own free-text boxes typed and styled in place.
#include "app/EditorViewController.h"

#include "model/AnnotationStore.h"
#include "tools/EditorToolState.h"
#include "tools/PageViewGeometry.h"
#include "tools/canvas/AnnotationCanvasView.h"

#include <QTextEdit>

namespace davu {

// An existing box is edited as a copy. A new one is filled from the current tool's defaults and
// reaches the store only if the editor ends with a commit.
void EditorViewController::openFreeTextEditor(const std::optional<FreeTextAnnotation>& existing, QPointF point, int page)
{
    // Runs before the locked check, so opening a locked box still ends the edit in progress.
    finishFreeTextEditor();
    if (existing && existing->isLocked)
        return;
    FreeTextAnnotation box;
    const bool isNew = !existing;
    if (existing) {
        box = *existing;
    } else {
        const ToolDefaults defaults = m_toolState->currentToolDefaults();
        static_cast<AnnotationBase&>(box) = AnnotationBase::fresh(page);
        box.color = defaults.color;
        box.fontSize = defaults.fontSize;
        box.fontName = defaults.fontName;
        box.fontWeight = defaults.fontWeight;
        box.isItalic = defaults.isItalic;
        box.backgroundColor = defaults.fillColor;
        box.borderColor = defaults.textBorderColor;
        // The click is the box's top-left corner (page space is y up).
        const double height = box.fontSize * 1.4;
        // With font size 20 the height is 28, so a click at (100, 500) gives a box from y 472 to
        // 500, its top edge at the click.
        box.bounds = QRectF(point.x(), point.y() - height, 200, height);
    }
    auto* editor = new FreeTextInlineEditor(box, isNew, m_geometry, this);
    m_freeTextEditor = editor;
    // The box is drawn by the editor while it is open, not by the canvas.
    m_canvas->hiddenAnnotationIDs.insert(box.id);
    m_canvas->update();
    QPointer<EditorViewController> self(this);
    QPointer<FreeTextInlineEditor> weak(editor);
    const QUuid id = box.id;
    // The editor calls this from its own code, so deletion waits for the event loop. The id and
    // isNew are copied because the local box is gone by then.
    editor->onFinish = [self, weak, id, isNew](const FreeTextInlineEditor::Outcome& outcome) {
        if (weak)
            weak->deleteLater();
        if (self)
            self->applyFreeTextOutcome(outcome, id, isNew);
    };
    editor->show();
    editor->raise();
    editor->textView()->setFocus();
}

void EditorViewController::finishFreeTextEditor()
{
    if (FreeTextInlineEditor* editor = m_freeTextEditor) {
        // Cleared before finish(), so a nested call finds no editor and cannot finish the same one
        // twice.
        m_freeTextEditor = nullptr;
        editor->finish();
    }
}

void EditorViewController::applyFreeTextOutcome(const FreeTextInlineEditor::Outcome& outcome, const QUuid& id,
                                                bool isNew)
{
    // Unhidden for every outcome. One that is neither commit nor delete leaves the store alone,
    // and an existing box reappears as it was.
    m_canvas->hiddenAnnotationIDs.remove(id);
    if (const auto* commit = std::get_if<FreeTextInlineEditor::Commit>(&outcome)) {
        if (isNew)
            store().addAnnotation(commit->box);
        else
            store().updateAnnotation(id, commit->box);
    } else if (std::holds_alternative<FreeTextInlineEditor::Delete>(outcome)) {
        store().removeAnnotation(id);
    }
    m_canvas->update();
}

} // namespace davu
