// The tool commands that reach the editor window: one-shot tools, tabs, and
// Undo and Redo.
#include "editor/EditorToolActivation.h"

#include "editor/EditorChrome.h"
#include "editor/EditorFreeTextController.h"
#include "editor/EditorInsertsController.h"
#include "editor/EditorSecurityController.h"
#include "editor/EditorServices.h"
#include "model/AnnotationStore.h"
#include "tools/canvas/AnnotationCanvasView.h"
#include "tools/controllers/ToolContext.h"

namespace davu {

bool EditorToolActivation::runOneShot(const EditorTool& tool)
{
    using Run = ToolOneShot;
    const ToolTraits& traits = toolTraits(tool);
    if (!m_services || !traits.isOneShot())
        return false;
    EditorInsertsController& inserts = *m_services->inserts;
    switch (traits.oneShot) {
    case Run::none: return false;
    case Run::activate: activate(tool); break;
    case Run::insertPicture: inserts.insertImage(QPointF(0, 0), 0, true); break;
    case Run::pickAsset: inserts.presentAssetPicker(traits.inserts == InsertKind::sticker); break;
    case Run::signatureSheet: inserts.presentSignatureSheet(); break;
    case Run::voiceRecorder: inserts.presentVoiceRecorder(); break;
    case Run::attachFile: inserts.insertAttachment(); break;
    case Run::passwordCommand: m_services->security->passwordCommand(); break;
    }
    return true;
}

void EditorToolActivation::selectTool(const EditorTool& tool)
{
    if (!runOneShot(tool))
        activate(tool);
}

void EditorToolActivation::chooseTab(EditorTab tab)
{
    if (!m_services)
        return;
    m_services->chrome->setCurrentTab(tab);
    activate(EditorTool(EditorTool::Kind::select));
}

EditorTab EditorToolActivation::currentTab() const
{
    return m_services ? m_services->chrome->currentTab() : EditorTab::annotate;
}

void EditorToolActivation::undo()
{
    if (!m_services)
        return;
    m_services->freeText->finishFreeTextEditor();
    UndoManager& manager = m_context.store().undoManager();
    if (!manager.canUndo() || undoBlockedByGesture())
        return;
    manager.undo();
    m_services->canvas->update();
    emit storeUndoneOrRedone();
}

void EditorToolActivation::redo()
{
    if (!m_services)
        return;
    m_services->freeText->finishFreeTextEditor();
    UndoManager& manager = m_context.store().undoManager();
    if (!manager.canRedo() || undoBlockedByGesture())
        return;
    manager.redo();
    m_services->canvas->update();
    emit storeUndoneOrRedone();
}

} // namespace davu
