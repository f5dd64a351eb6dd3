// The File commands the save controller answers.
#include "editor/EditorSaveController.h"

#include "editor/EditorCommands.h"
#include "editor/EditorDocumentSession.h"
#include "platform/ui/FileManagerReveal.h"

#include <QWidget>

namespace davu {

// The lambdas hold this controller and host as raw pointers, so both must still exist whenever a
// command's condition or action runs.
void EditorSaveController::registerCommands(EditorCommands& commands, QWidget* host)
{
    auto hasDocument = [this] { return !m_session.pdfDocument.isNull(); };
    commands.add(CommandId::saveDocument, hasDocument, [this] { saveCommandAfterLoad(); });
    commands.add(CommandId::printDocument, hasDocument, [this] { printAfterLoad(); });
    commands.add(CommandId::pageSetup, hasDocument, [this, host] { runPageSetup(host->window()); });
    // Asks for a path, not a loaded document: an untitled document can be saved and printed but
    // has no file to show.
    commands.add(
        CommandId::revealInFileManager, [this] { return !m_session.pdfFileURL.isEmpty(); },
        [this] { FileManagerReveal::showInFolder({m_session.pdfFileURL}); });
}

} // namespace davu
