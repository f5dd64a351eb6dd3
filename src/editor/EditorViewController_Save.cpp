// The save controller's ties to its editor window: the edited state, the
// file name shown, and the file dialogs and alerts over the window.
#include "editor/EditorViewController.h"

#include "editor/EditorChrome.h"
#include "editor/EditorDocumentLoader.h"
#include "editor/EditorFreeTextController.h"
#include "editor/EditorPageEditController.h"
#include "editor/EditorSaveController.h"
#include "editor/EditorSaveDialogs.h"
#include "editor/EditorShareExportController.h"
#include "editor/FileReadingWait.h"
#include "platform/core/RecentDocuments.h"
#include "strings/Strings.h"

#include <QFileInfo>

namespace davu {

void EditorViewController::wireSave()
{
    m_save = std::make_unique<EditorSaveController>(m_session);
    EditorSaveController* save = m_save.get();
    save->setPrompts(std::make_unique<EditorSaveDialogs>(this));
    // Proving the file after another program wrote into it reads it whole:
    // off the UI thread, the window drawn meanwhile.
    m_session.whileReadingFile = [this](const std::function<void()>& work) {
        waitWhileReading(
            this, Strings::format(Strings::saveCheckingFileFormat(), QFileInfo(m_session.pdfFileURL).fileName()), work);
    };
    // So are the pictures a sidecar names that nobody made yet.
    m_session.whileMakingPictures = [](const std::function<void()>& work) { waitWhileReading(nullptr, {}, work); };
    connect(save, &EditorSaveController::editsSettled, this, &EditorViewController::markSaved);
    // The window's title and file path follow the document.
    connect(save, &EditorSaveController::documentMoved, this, [this](const QString& path) {
        setPdfFileURL(path);
        if (QWidget* top = window(); top && top != this) {
            top->setWindowTitle(QFileInfo(path).fileName() + QStringLiteral("[*]"));
            top->setWindowFilePath(path);
        }
    });
    connect(save, &EditorSaveController::completeLoadRequested, this, [this] { m_loader->completeLoad(); });
    connect(save, &EditorSaveController::savedTo, this, [this](const QString& path) {
        RecentDocuments::noteNewRecentDocument(path);
        m_chrome->setDocumentName(QFileInfo(path).fileName());
    });
    connect(save, &EditorSaveController::noticeRequested, this, &EditorViewController::showToast);
    connect(save, &EditorSaveController::finishTextRequested, this, [this] { m_freeText->finishFreeTextEditor(); });
    connect(save, &EditorSaveController::documentReplaced, this, [this](const PdfDocument& document) {
        installFlattenedDocument(document);
        m_pageEdits->forgetEditedBytes();
    });
    // What a save refused over pages nothing can be read of offers instead,
    // once that save is over.
    connect(save, &EditorSaveController::saveCopyRequested, m_shareExport, &EditorShareExportController::saveCopy,
            Qt::QueuedConnection);
    connect(save, &EditorSaveController::repairRequested, m_shareExport, &EditorShareExportController::repairFile,
            Qt::QueuedConnection);
}

} // namespace davu
