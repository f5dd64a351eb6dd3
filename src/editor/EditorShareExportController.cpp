// Share and Save a Copy: the annotated document handed on without touching
// its own file. The prompts of all the export commands are filled in here.
#include "editor/EditorShareExportController.h"

#include "editor/EditorDocumentLoader.h"
#include "editor/EditorFreeTextController.h"
#include "editor/EditorViewController.h"

#include "editor/EditorDocumentSession.h"

#include "editor/ExportTexts.h"
#include "design/UniqueFileURL.h"
#include "design/WidgetText.h"
#include "interchange/SaveErrorText.h"
#include "pages/ShareCopies.h"
#include "platform/core/Log.h"
#include "platform/core/Paths.h"
#include "platform/core/RecentDocuments.h"
#include "platform/ui/FileManagerReveal.h"
#include "platform/ui/ShareMenu.h"
#include "strings/Strings.h"

#include <QAbstractButton>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPointer>
#include <QWidget>

namespace davu {
namespace {

std::function<void(const QString&)>& defaultOpener()
{
    static std::function<void(const QString&)> open;
    return open;
}

} // namespace

void EditorShareExportController::setDefaultOpener(std::function<void(const QString&)> open)
{
    defaultOpener() = std::move(open);
}

EditorShareExportController::EditorShareExportController(EditorDocumentSession& session, QWidget* host)
    : m_session(session), m_host(host)
{
}

void EditorShareExportController::wireExportPrompts()
{
    QPointer<EditorShareExportController> self(this);
    if (!exportPrompts.chooseSavePath) {
        exportPrompts.chooseSavePath = [self](const QString& title,
                                              const QString& proposedPath) -> std::optional<QString> {
            QFileDialog panel(self ? self->m_host->window() : nullptr, title);
            panel.setAcceptMode(QFileDialog::AcceptSave);
            panel.setNameFilter(QStringLiteral("PDF (*.pdf)"));
            panel.setDefaultSuffix(QStringLiteral("pdf"));
            panel.setDirectory(QFileInfo(proposedPath).absolutePath());
            panel.selectFile(QFileInfo(proposedPath).fileName());
            if (panel.exec() != QDialog::Accepted || panel.selectedFiles().isEmpty())
                return std::nullopt;
            return panel.selectedFiles().constFirst();
        };
    }
    if (!exportPrompts.showAlert) {
        exportPrompts.showAlert = [self](const EditorAlert& alert) {
            return runEditorAlertBox(alert, self ? self->m_host->window() : nullptr);
        };
    }
    if (!exportPrompts.showShareMenu) {
        exportPrompts.showShareMenu = [self](const QString& path, QWidget* anchor) {
            const ShareMenuTitles titles{Strings::shareEmail(), Strings::shareCopyFile(), Strings::shareShowInFolder(),
                                         Strings::shareEmailUnavailable()};
            if (self && anchor == self->m_host) {
                // No share control: the menu opens at the top right of the pages.
                ShareMenu::popupAt({path}, titles, anchor, anchor->mapToGlobal(QPoint(anchor->width() - 220, 8)));
                return;
            }
            ShareMenu::popup({path}, titles, anchor);
        };
    }
    if (!exportPrompts.revealInFolder)
        exportPrompts.revealInFolder = [](const QString& path) { FileManagerReveal::showInFolder({path}); };
}

int EditorShareExportController::runExportAlert(const QString& message, const QString& informativeText,
                                         const QStringList& buttons)
{
    wireExportPrompts();
    return exportPrompts.showAlert({message, informativeText, buttons.isEmpty() ? QStringList{Strings::commonOK()} : buttons});
}

void EditorShareExportController::openResultCopy(const QString& path)
{
    if (openPDF)
        openPDF(path);
}

void EditorShareExportController::shareDocument()
{
    if (m_session.pdfDocument.isNull())
        return;
    wireExportPrompts();
    if (finishPendingWork)
        finishPendingWork();
    const SaveResult<QByteArray> bytes = m_session.exportPDFData(false);
    if (!bytes) {
        runExportAlert(Strings::exportFailed(), saveErrorText(bytes.error().reason), {});
        return;
    }
    const std::optional<QString> copy = makeShareCopy(bytes.value(), ExportTexts::shareFileName(m_session.pdfFileURL));
    if (!copy) {
        runExportAlert(Strings::exportFailed(), saveErrorText(SaveErrorReason::WriteFailed), {});
        return;
    }
    exportPrompts.showShareMenu(*copy, shareAnchorButton ? shareAnchorButton.data() : m_host);
}

void EditorShareExportController::saveCopy()
{
    if (m_session.pdfDocument.isNull())
        return;
    wireExportPrompts();
    if (finishPendingWork)
        finishPendingWork();
    // Made before any panel, so the sidecar for these bytes exists even if
    // the user then cancels.
    const SaveResult<QByteArray> bytes = m_session.exportPDFData(true);
    if (!bytes) {
        runExportAlert(Strings::saveAsCopyFailed(), saveErrorText(bytes.error().reason), {});
        return;
    }
    QString proposed;
    if (!m_session.pdfFileURL.isEmpty()) {
        const QString folder = QFileInfo(m_session.pdfFileURL).absolutePath();
        proposed = QDir(folder).filePath(uniqueFileURL(m_session.pdfFileURL, folder));
    } else {
        proposed = QDir(Paths::documentsFolder()).filePath(Strings::toolbarUntitledFile());
    }
    // Without a window on screen there is nothing to put a panel on.
    if (!m_host->window()->isVisible())
        return;
    const std::optional<QString> chosen = exportPrompts.chooseSavePath(Strings::moreSaveAsCopy(), proposed);
    if (!chosen)
        return;
    // The user may have agreed to replace a file: it is replaced whole or not at all.
    if (const Status<FileError> written = Paths::writeFileAtomically(*chosen, bytes.value()); !written) {
        davuLog("[Editor]", "Saving a copy failed: %s", qPrintable(written.error().description));
        runExportAlert(Strings::saveAsCopyFailed(), written.error().description, {});
        return;
    }
    showCopySavedAlert(*chosen);
}

void EditorShareExportController::showCopySavedAlert(const QString& copyPath)
{
    RecentDocuments::noteNewRecentDocument(copyPath);
    const int pressed = runExportAlert(Strings::saveAsCopySuccess(),
                                       ExportTexts::copySavedMessage(m_session.pdfFileURL, copyPath),
                                       {Strings::saveAsCopyOpen(), Strings::toolsRevealInFinder(), Strings::commonDone()});
    if (pressed == 0)
        openResultCopy(copyPath);
    else if (pressed == 1)
        exportPrompts.revealInFolder(copyPath);
}

void EditorShareExportController::connectTo(EditorViewController& editor)
{
    finishPendingWork = [&editor] {
        editor.loader().completeLoad();
        editor.freeText().finishFreeTextEditor();
    };
    hasEdits = [&editor] { return editor.hasEdits(); };
    openPDF = [&editor](const QString& path) {
        if (editor.onOpenPDF)
            editor.onOpenPDF(path);
        else if (defaultOpener())
            defaultOpener()(path);
    };
}

} // namespace davu
