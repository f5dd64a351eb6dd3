// The editor window's save, close, quit and print commands: a load still
// waiting finishes first, so what is written holds every annotation.
#include "editor/EditorSaveController.h"

#include "editor/EditorDocumentSession.h"

namespace davu {

SaveStatus EditorSaveController::saveCommandAfterLoad()
{
    emit completeLoadRequested();
    return saveCommand();
}

SaveStatus EditorSaveController::saveInPlaceAfterLoad()
{
    emit completeLoadRequested();
    return saveInPlace();
}

bool EditorSaveController::closeCheck()
{
    if (edited())
        emit completeLoadRequested();
    return confirmClose();
}

void EditorSaveController::saveOnQuit()
{
    if (!edited())
        return;
    emit completeLoadRequested();
    // Quitting never asks: a signed document not yet decided keeps its file
    // and gets its sidecar alone.
    if (m_session.signedSaveState == SignedSaveState::undecided) {
        saveSidecarOnly();
        return;
    }
    // Nor over pages nothing can be read of: the file stays as it was, and
    // the edits are kept in the sidecar (as they are where the file cannot
    // take them, or no save can write it).
    m_quitting = true;
    saveInPlace();
    m_quitting = false;
}

void EditorSaveController::printAfterLoad()
{
    emit completeLoadRequested();
    const SaveStatus printed = printDocument(m_prompts ? m_prompts->dialogParent() : nullptr);
    if (!printed.ok() && m_prompts)
        m_prompts->showPrintFailure(printed.error());
}

} // namespace davu
