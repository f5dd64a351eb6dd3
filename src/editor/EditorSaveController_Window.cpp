// The editor window's save, close, quit and print commands: a load still
// waiting finishes first, so what is written holds every annotation.
#include "editor/EditorSaveController.h"

#include "editor/EditorDocumentSession.h"

namespace davu {

void EditorSaveController::saveCommandAfterLoad()
{
    if (finishLoad)
        finishLoad();
    saveCommand();
}

bool EditorSaveController::saveInPlaceAfterLoad()
{
    if (finishLoad)
        finishLoad();
    return saveInPlace().ok();
}

bool EditorSaveController::closeCheck()
{
    if (hasEdits && hasEdits() && finishLoad)
        finishLoad();
    return confirmClose();
}

void EditorSaveController::saveOnQuit()
{
    if (!hasEdits || !hasEdits())
        return;
    if (finishLoad)
        finishLoad();
    // Quitting never asks: a signed document not yet decided keeps its file
    // and gets its sidecar alone.
    if (m_session.signedSaveState == SignedSaveState::undecided)
        saveSidecarOnly();
    else
        saveInPlace();
}

void EditorSaveController::printAfterLoad()
{
    if (finishLoad)
        finishLoad();
    const SaveStatus printed = printDocument(parentWindow ? parentWindow() : nullptr);
    if (!printed.ok() && showPrintFailure)
        showPrintFailure(printed.error());
}

} // namespace davu
