// The editor window's save, close, quit and print commands: a load still
// waiting finishes first, so what is written holds every annotation.
#include "editor/EditorSaveController.h"

#include "editor/EditorDocumentSession.h"
#include "platform/core/Log.h"

#include <QFileInfo>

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

bool EditorSaveController::quitCheck()
{
    emit finishTextRequested();
    if (!edited())
        return true;
    emit completeLoadRequested();
    // The sidecar keeps every annotation and brings it back at the next
    // opening; the signed file stays as it was signed.
    if (m_session.signedSaveState == SignedSaveState::undecided && !m_session.pdfFileURL.isEmpty()
        && !m_session.documentChanges.any()) {
        saveSidecarOnly();
        return true;
    }
    return confirmClose();
}

void EditorSaveController::saveOnQuit()
{
    if (!edited())
        return;
    emit completeLoadRequested();
    // Quitting never asks: a signed document not yet decided keeps its file
    // and gets its sidecar; what the sidecar cannot keep goes into a copy
    // beside it, as a changed file's edits do.
    if (m_session.signedSaveState == SignedSaveState::undecided) {
        saveSidecarOnly();
        if (m_session.documentChanges.any() && !m_session.pdfFileURL.isEmpty()) {
            QList<int> unwritten;
            const QString copy = copyBeside(m_session.pdfFileURL);
            const bool kept = std::holds_alternative<std::monostate>(putDocument(copy, unwritten));
            davuLog("[Editor]", kept ? "Signed PDF — its changes kept in a copy beside it: %s"
                                     : "Signed PDF — its changes could not be kept in a copy beside it: %s",
                    qPrintable(QFileInfo(copy).fileName()));
        }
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
