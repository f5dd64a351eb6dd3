// The tool commands that reach the editor window: one-shot tools, tabs, and
// Undo and Redo.
#include "editor/EditorToolActivation.h"

#include "editor/EditorChrome.h"
#include "editor/EditorFreeTextController.h"
#include "editor/EditorInsertsController.h"
#include "editor/EditorSecurityController.h"
#include "editor/EditorViewController.h"
#include "model/AnnotationStore.h"
#include "tools/canvas/AnnotationCanvasView.h"
#include "tools/controllers/ToolContext.h"

namespace davu {

bool EditorToolActivation::runOneShot(const EditorTool& tool)
{
    using K = EditorTool::Kind;
    if (!m_editor)
        return false;
    EditorInsertsController& inserts = m_editor->inserts();
    switch (tool.kind) {
    case K::chart:
    case K::measureScale:
    case K::fillDate: activate(tool); return true;
    case K::image: inserts.insertImage(QPointF(0, 0), 0, true); return true;
    case K::stampPicker: inserts.presentAssetPicker(false); return true;
    case K::sticker: inserts.presentAssetPicker(true); return true;
    case K::signature: inserts.presentSignatureSheet(); return true;
    case K::audio: inserts.presentVoiceRecorder(); return true;
    case K::fileAttach: inserts.insertAttachment(); return true;
    case K::password: m_editor->security().passwordCommand(); return true;
    default: return false;
    }
}

void EditorToolActivation::selectTool(const EditorTool& tool)
{
    if (!runOneShot(tool))
        activate(tool);
}

void EditorToolActivation::chooseTab(EditorTab tab)
{
    if (!m_editor)
        return;
    m_editor->chrome()->setCurrentTab(tab);
    activate(EditorTool(EditorTool::Kind::select));
}

EditorTab EditorToolActivation::currentTab() const
{
    return m_editor ? m_editor->chrome()->currentTab() : EditorTab::annotate;
}

void EditorToolActivation::undo()
{
    if (!m_editor)
        return;
    m_editor->freeText().finishFreeTextEditor();
    UndoManager& manager = m_context.store().undoManager();
    if (!manager.canUndo() || undoBlockedByGesture())
        return;
    manager.undo();
    m_editor->canvas()->update();
    m_editor->markEdited();
    m_editor->refreshUndoRedoButtons();
}

void EditorToolActivation::redo()
{
    if (!m_editor)
        return;
    m_editor->freeText().finishFreeTextEditor();
    UndoManager& manager = m_context.store().undoManager();
    if (!manager.canRedo() || undoBlockedByGesture())
        return;
    manager.redo();
    m_editor->canvas()->update();
    m_editor->markEdited();
    m_editor->refreshUndoRedoButtons();
}

} // namespace davu
