// Share and Save a Copy: the annotated document handed on without touching
// its own file. The prompts of all the export commands are filled in here.
#include "editor/EditorShareExportController.h"


#include "editor/EditorCommands.h"
#include "editor/EditorDocumentSession.h"

#include "editor/ExportTexts.h"
#include "design/UniqueFileURL.h"
#include "design/WidgetText.h"
#include "interchange/SaveErrorText.h"
#include "platform/core/Log.h"
#include "platform/core/Paths.h"
#include "platform/core/RecentDocuments.h"
#include "platform/core/SaveScratchFile.h"
#include "platform/ui/FileManagerReveal.h"
#include "platform/ui/ShareMenu.h"
#include "strings/Strings.h"

#include <QAbstractButton>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QTemporaryFile>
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

void EditorShareExportController::openWithDefaultOpener(const QString& path)
{
    if (defaultOpener())
        defaultOpener()(path);
}

EditorShareExportController::EditorShareExportController(EditorDocumentSession& session, QWidget* host)
    : m_session(session), m_host(host)
{
}

void EditorShareExportController::registerCommands(EditorCommands& commands)
{
    auto hasDocument = [this] { return !m_session.pdfDocument.isNull(); };
    commands.add(CommandId::share, hasDocument, [this] { shareDocument(); });
    commands.add(CommandId::saveAsCopy, hasDocument, [this] { saveCopy(); });
    commands.add(CommandId::exportFlattened, hasDocument, [this] { exportFlattened(); });
    commands.add(CommandId::reduceSize, hasDocument, [this] { showReduceFileSizeSheet(); });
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
        exportPrompts.showShareMenu = [self](QMenu* menu, QWidget* anchor) {
            menu->setAttribute(Qt::WA_DeleteOnClose);
            // No share control: the menu opens at the top right of the pages.
            if (self && anchor == self->m_host)
                menu->popup(anchor->mapToGlobal(QPoint(anchor->width() - 220, 8)));
            else
                menu->popup(anchor->mapToGlobal(QPoint(0, anchor->height() + 4)));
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
    emit openRequested(path);
}

bool EditorShareExportController::fileHoldsWhatIsShown() const
{
    if (m_session.pdfFileURL.isEmpty() || !QFileInfo(m_session.pdfFileURL).isFile())
        return false;
    if (m_session.hasEdits)
        return false;
    // An undecided signed document may keep its annotations in the sidecar
    // alone, out of its file.
    return m_session.signedSaveState != SignedSaveState::undecided || !m_session.store
           || m_session.store->annotations().empty();
}

std::optional<QString> EditorShareExportController::writeKeptShareCopy()
{
    // Beside the document, numbered as Save a Copy proposes; in Documents
    // when that folder cannot be written or there is none.
    const QString name = ExportTexts::shareFileName(m_session.pdfFileURL);
    QString folder = m_session.pdfFileURL.isEmpty() ? QString() : QFileInfo(m_session.pdfFileURL).absolutePath();
    if (folder.isEmpty() || !QFileInfo(folder).isWritable())
        folder = Paths::documentsFolder();
    const QString path = QDir(folder).filePath(uniqueFileURL(QDir(folder).filePath(name), folder));
    // Written once, straight into its place.
    if (const SaveStatus written = m_session.exportPDFFile(path, false); !written) {
        davuLog("[Editor]", "Sharing a copy failed: %s", qPrintable(written.error().detail));
        runExportAlert(Strings::exportFailed(), saveErrorText(written.error().reason), {});
        return std::nullopt;
    }
    return path;
}

std::optional<QString> EditorShareExportController::shareCopy()
{
    if (m_shareCopy && m_shareCopy->document == m_session.pdfDocument
        && m_shareCopy->documentFile == m_session.pdfFileURL && QFileInfo(m_shareCopy->path).isFile())
        return m_shareCopy->path;
    m_shareCopy.reset();
    const std::optional<QString> path = writeKeptShareCopy();
    if (path)
        m_shareCopy = ShareCopy{*path, m_session.pdfDocument, m_session.pdfFileURL};
    return path;
}

void EditorShareExportController::documentEdited()
{
    m_shareCopy.reset();
}

void EditorShareExportController::shareDocument()
{
    if (m_session.pdfDocument.isNull())
        return;
    wireExportPrompts();
    emit pendingWorkFinishRequested();
    QPointer<EditorShareExportController> self(this);
    ShareMenu::Files files;
    if (fileHoldsWhatIsShown()) {
        // Nothing unsaved: the document's own file, where it lies.
        files = [path = m_session.pdfFileURL] { return QStringList{path}; };
    } else {
        // The state on screen goes out as a copy the user can find and keep,
        // made when an entry first needs it and not again until an edit.
        files = [self]() -> QStringList {
            const std::optional<QString> path = self ? self->shareCopy() : std::nullopt;
            return path ? QStringList{*path} : QStringList{};
        };
    }
    QWidget* anchor = shareAnchorButton ? shareAnchorButton.data() : m_host;
    const ShareMenuTitles titles{Strings::shareEmail(), Strings::shareCopyFile(), Strings::shareShowInFolder(),
                                 Strings::shareEmailUnavailable()};
    QMenu* menu = ShareMenu::make(files, titles, anchor, [self](const QStringList& paths) {
        if (self)
            self->exportPrompts.revealInFolder(paths.constFirst());
    });
    exportPrompts.showShareMenu(menu, anchor);
}

void EditorShareExportController::saveCopy()
{
    if (m_session.pdfDocument.isNull())
        return;
    wireExportPrompts();
    emit pendingWorkFinishRequested();
    // Made before any panel, so the sidecar for these bytes exists even if
    // the user then cancels. Written once into a private file of its own
    // (the document's one write, with the sidecar for the copy's bytes).
    const std::unique_ptr<QTemporaryFile> made =
        Paths::makeTemporaryFile(QStringLiteral("vexa_copy_"), QStringLiteral(".pdf"));
    if (!made) {
        runExportAlert(Strings::saveAsCopyFailed(), saveErrorText(SaveErrorReason::WriteFailed), {});
        return;
    }
    made->close();
    // Written as a save writes the file (a damaged one appended to). Pages
    // nothing can be read of go into the copy as empty pages, and changes on
    // pages the document cannot read stay out of it, kept in the copy's
    // sidecar: the alert after it names both.
    QList<int> emptied;
    QList<int> unwritten;
    if (const SaveStatus written =
            m_session.exportPDFFile(made->fileName(), true, EditorDocumentSession::ExportInto::privateFile,
                                    PdfLostPages::writtenEmpty, &emptied, &unwritten);
        !written) {
        davuLog("[Editor]", "Making a copy failed: %s", qPrintable(written.error().detail));
        runExportAlert(Strings::saveAsCopyFailed(), saveErrorText(written.error().reason), {});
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
    // The user may have agreed to replace a file: it is replaced whole or not
    // at all, by a copy made beside it a block at a time.
    if (const Status<FileError> placed = SaveScratchFile::publishCopy(made->fileName(), *chosen); !placed) {
        davuLog("[Editor]", "Saving a copy failed: %s", qPrintable(placed.error().description));
        runExportAlert(Strings::saveAsCopyFailed(), placed.error().description, {});
        return;
    }
    showCopySavedAlert(*chosen, emptied, unwritten);
}

void EditorShareExportController::showCopySavedAlert(const QString& copyPath, const QList<int>& emptied,
                                                     const QList<int>& unwritten)
{
    RecentDocuments::noteNewRecentDocument(copyPath);
    QString text = ExportTexts::copySavedMessage(m_session.pdfFileURL, copyPath);
    if (!emptied.isEmpty())
        text += QStringLiteral("\n\n") + Strings::format(Strings::saveCopyPagesEmpty(), Strings::pageList(emptied));
    // Never plain "Copy saved" over a copy that lacks a change.
    if (!unwritten.isEmpty())
        text += QStringLiteral("\n\n")
                + Strings::format(Strings::saveCopyChangesKeptMessage(), Strings::pageList(unwritten));
    const int pressed =
        runExportAlert(unwritten.isEmpty() ? Strings::saveAsCopySuccess() : Strings::saveCopyChangesKeptTitle(), text,
                       {Strings::saveAsCopyOpen(), Strings::toolsRevealInFinder(), Strings::commonDone()});
    if (pressed == 0)
        openResultCopy(copyPath);
    else if (pressed == 1)
        exportPrompts.revealInFolder(copyPath);
}

} // namespace davu
