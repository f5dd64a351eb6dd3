// The tool commands that reach the editor: one-shot tools, tabs, and Undo
// and Redo.
#include "editor/EditorToolActivation.h"

#include "editor/EditorChrome.h"
#include "editor/EditorCommands.h"
#include "editor/EditorInsertsController.h"
#include "model/AnnotationStore.h"
#include "tools/controllers/ToolContext.h"

namespace davu {

bool EditorToolActivation::runOneShot(const EditorTool& tool)
{
    using Run = ToolOneShot;
    const ToolTraits& traits = toolTraits(tool);
    switch (traits.oneShot) {
    case Run::none: return false;
    case Run::activate: activate(tool); return true;
    // The command's own answer, as its menu item runs it.
    case Run::command: return traits.command && m_editor.commands && m_editor.commands->runCommand(*traits.command);
    case Run::insertPicture:
    case Run::pickAsset:
    case Run::signatureSheet:
    case Run::voiceRecorder:
    // The five kinds that place something leave this switch together, so that the inserts
    // controller is tested once below and not in each case.
    case Run::attachFile: break;
    }
    if (!m_editor.inserts)
        return false;
    EditorInsertsController& inserts = *m_editor.inserts;
    switch (traits.oneShot) {
    case Run::insertPicture: inserts.insertImage(QPointF(0, 0), 0, true); break;
    // One picker serves two sorts of tool; the flag is true only for the tool whose traits insert
    // stickers.
    case Run::pickAsset: inserts.presentAssetPicker(traits.inserts == InsertKind::sticker); break;
    case Run::signatureSheet: inserts.presentSignatureSheet(); break;
    case Run::voiceRecorder: inserts.presentVoiceRecorder(); break;
    case Run::attachFile: inserts.insertAttachment(); break;
    default: break;
    }
    // True means the request was handed over, not that anything was placed: the results of the
    // calls above are not looked at. It keeps selectTool() from activating the tool as well.
    return true;
}

void EditorToolActivation::selectTool(const EditorTool& tool)
{
    if (!runOneShot(tool))
        activate(tool);
}

void EditorToolActivation::chooseTab(EditorTab tab)
{
    if (!m_editor.chrome)
        return;
    // The tab row changes before the activation, so whatever reacts to the activation and asks for
    // currentTab() is answered by the updated row.
    m_editor.chrome->setCurrentTab(tab);
    activate(EditorTool(EditorTool::Kind::select));
}

EditorTab EditorToolActivation::currentTab() const
{
    // Without a tab row the answer is a fixed annotate, and chooseTab() then changes nothing.
    return m_editor.chrome ? m_editor.chrome->currentTab() : EditorTab::annotate;
}

void EditorToolActivation::undo()
{
    // Sent before canUndo() is asked, because finishing an open text box can add the very change
    // to be undone. With an empty history and a box being typed in, testing first would return
    // without undoing it.
    emit aboutToUndoOrRedo();
    UndoManager& manager = m_context.store().undoManager();
    if (!manager.canUndo() || undoBlockedByGesture())
        return;
    manager.undo();
    // Sent only when the store was really undone; after the early return above, listeners have had
    // aboutToUndoOrRedo() alone.
    emit storeUndoneOrRedone();
}

void EditorToolActivation::redo()
{
    // A text box finished here may alter the history, so canRedo() is asked after the signal and
    // not before it.
    emit aboutToUndoOrRedo();
    UndoManager& manager = m_context.store().undoManager();
    if (!manager.canRedo() || undoBlockedByGesture())
        return;
    manager.redo();
    emit storeUndoneOrRedone();
}

} // namespace davu
