// The save controller's ties to its editor window: the edited state, the
// file name shown, and the file dialogs and alerts over the window.
#include "editor/EditorSaveController.h"

#include "editor/EditorChrome.h"
#include "editor/EditorDocumentLoader.h"
#include "editor/EditorFreeTextController.h"
#include "editor/EditorPageEditController.h"
#include "editor/EditorSaveDialogs.h"
#include "editor/EditorViewController.h"
#include "platform/core/RecentDocuments.h"

#include <QFileInfo>

namespace davu {

// Call it once for each editor: a second call would add every connection again, and each signal
// would then run its handler twice. The editor is the receiver in each connection, so Qt drops
// them when it is destroyed.
void EditorSaveController::connectTo(EditorViewController& editor)
{
    EditorViewController* self = &editor;
    setPrompts(std::make_unique<EditorSaveDialogs>(self));
    hasEdits = [self] { return self->hasEdits(); };
    connect(this, &EditorSaveController::editsSettled, self, &EditorViewController::markSaved);
    // The window's title and file path follow the document.
    connect(this, &EditorSaveController::documentMoved, self, [self](const QString& path) {
        self->setPdfFileURL(path);
        // An editor that is its own top-level window keeps its title.
        if (QWidget* top = self->window(); top && top != self) {
            // Qt shows its modified mark where "[*]" stands: "/a/report.pdf" gives
            // "report.pdf[*]".
            top->setWindowTitle(QFileInfo(path).fileName() + QStringLiteral("[*]"));
            top->setWindowFilePath(path);
        }
    });
    // Runs inside the emit, so the load is complete before saveCommandAfterLoad() and the like go
    // on to write.
    connect(this, &EditorSaveController::completeLoadRequested, self, [self] { self->loader().completeLoad(); });
    connect(this, &EditorSaveController::savedTo, self, [self](const QString& path) {
        RecentDocuments::noteNewRecentDocument(path);
        self->chrome()->setDocumentName(QFileInfo(path).fileName());
    });
    connect(this, &EditorSaveController::noticeRequested, self, &EditorViewController::showToast);
    connect(this, &EditorSaveController::finishTextRequested, self,
            [self] { self->freeText().finishFreeTextEditor(); });
    // targetOverRewrittenFile() emits this after reopening the session, so the editor has the new
    // document before that method returns the path to write.
    connect(this, &EditorSaveController::documentReplaced, self, [self](const PdfDocument& document) {
        self->installFlattenedDocument(document);
        self->pageEdits().forgetEditedBytes();
    });
}

} // namespace davu
