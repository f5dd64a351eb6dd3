// The library's file commands: information, sharing and flattened export.
#include "home/FileBrowserViewController.h"

#include "design/ClosureMenuItem.h"
#include "doctools/SecurityEngines.h"
#include "doctools_ui/ToolProgressController.h"
#include "editor/sheets/PasswordUnlockSheet.h"
#include "platform/core/Dispatch.h"
#include "platform/pdf/PdfDocument.h"
#include "platform/ui/FileManagerReveal.h"
#include "platform/ui/ShareMenu.h"
#include "strings/Strings.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>

namespace davu {

namespace {

// Goes by the name alone, in any case, and does not look into the file. A folder named like a PDF
// would pass too, so addFileMenuItems() turns folders away first.
bool isPDF(const QString& path) { return QFileInfo(path).suffix().toLower() == QLatin1String("pdf"); }

} // namespace

void FileBrowserViewController::addFileMenuItems(QMenu* menu, const BrowserEntry& entry,
                                                 std::optional<BrowserIndexPath> anchor)
{
    QPointer<FileBrowserViewController> weak(this);
    menu->addAction(new ClosureMenuItem(Strings::fmGetInfo(), [weak, entry] {
        if (weak)
            weak->showInfo(entry);
    }, menu));
    // Folders get only the information command; sharing and exporting work on a single file.
    if (entry.isDirectory)
        return;
    // The anchor is kept as an index and turned into a widget only when the command is chosen, so
    // no widget pointer is held while the menu is open. Without an anchor, share() uses the page
    // itself.
    menu->addAction(new ClosureMenuItem(Strings::fmShare(), [weak, entry, anchor] {
        if (weak)
            weak->share(entry.url, anchor ? weak->anchorView(*anchor) : nullptr);
    }, menu));
    if (isPDF(entry.url)) {
        menu->addAction(new ClosureMenuItem(Strings::fmExportFlattened(), [weak, entry] {
            if (weak)
                weak->exportFlattened(entry.url);
        }, menu));
    }
}

QWidget* FileBrowserViewController::anchorView(BrowserIndexPath index) const
{
    return collectionView()->itemAt(index);
}

void FileBrowserViewController::share(const QString& path, QWidget* anchor)
{
    // Linux has no share sheet: mail it, copy it as a file, or show it.
    ShareMenu::popup({path},
                     {Strings::shareEmail(), Strings::shareCopyFile(), Strings::shareShowInFolder(),
                      Strings::shareEmailUnavailable()},
                     anchor ? anchor : this);
}

void FileBrowserViewController::exportFlattened(const QString& path)
{
    auto opened = PdfDocument::openFile(path);
    if (!opened.ok()) {
        reportError(Strings::exportFailed() + QLatin1Char('\n') + Strings::toolsErrCannotOpen());
        return;
    }
    PdfDocument document = opened.value();
    // An empty text, not a missing value: a file that is not locked needs no password, and a
    // missing value would mean that the user cancelled.
    std::optional<QString> password = QString();
    if (document.isLocked()) {
        if (unlockPassword) {
            password = unlockPassword(document, QFileInfo(path).fileName());
        } else {
            // The sheet tries each typed password on this very document, so an accepted one has
            // normally unlocked it already.
            PasswordUnlockSheet sheet(Strings::passwordOpenTitle(), Strings::passwordOpenMsg(),
                                      QFileInfo(path).fileName(), Strings::commonOpen(),
                                      [&document](const QString& typed) { return document.unlock(typed); });
            password = sheet.runModal(window()) == PasswordUnlockSheet::responseOK ? std::optional(sheet.password())
                                                                                   : std::nullopt;
        }
        // Cancelling ends quietly, before any progress is shown.
        if (!password)
            return;
        // The copy takes the document's own protection, which only an
        // unlocked document hands over.
        if (document.isLocked() && !document.unlock(*password)) {
            reportError(Strings::exportFailed() + QLatin1Char('\n') + Strings::toolsErrCannotOpen());
            return;
        }
    }
    // On the heap, because the export goes on after this method has returned; the handler below
    // closes and deletes it.
    auto* progress = new ToolProgressController(this);
    progress->update(0, Strings::hudExporting());
    progress->present(this);
    // Only the last extension is dropped, so "Plan.v2.pdf" gives "Plan.v2".
    const QString baseName = QFileInfo(path).completeBaseName();
    const QString folder = QFileInfo(path).absolutePath();
    QPointer<FileBrowserViewController> weak(this);
    QPointer<ToolProgressController> sheet(progress);
    // The first function does the slow export and captures only the document and the name, never
    // the page. The document is captured after the unlocking above, so the export starts from its
    // unlocked state. The second function receives the result and does everything that touches
    // widgets.
    Dispatch::async(
        this, [document, baseName] { return exportFlattenedCopy(document, baseName); },
        [weak, sheet, folder, baseName](ToolResult<FlattenedExport::Output> exported) {
            // Closed before anything else, so that neither the error message nor the save dialog
            // opens behind the progress sheet. Page and sheet are guarded separately, since either
            // may be gone by now.
            if (sheet) {
                sheet->dismiss();
                sheet->deleteLater();
            }
            if (!weak)
                return;
            if (!exported) {
                weak->reportError(Strings::exportFailed() + QLatin1Char('\n') + exported.error().localizedDescription());
                emit weak->exportFinished();
                return;
            }
            // The proposed place is the source's own folder, under a name derived from the
            // source's.
            const QString suggested = QDir(folder).filePath(flattenedCopyName(baseName));
            std::optional<QString> destination;
            if (weak->chooseSavePath) {
                destination = weak->chooseSavePath(suggested);
            } else {
                const QString chosen = QFileDialog::getSaveFileName(weak->window(), QString(), suggested,
                                                                    QStringLiteral("PDF (*.pdf)"));
                // A cancelled dialog returns an empty text and leaves the destination unset. It is
                // still passed on, because storeExportedCopy() is what announces the end of a
                // cancelled export.
                if (!chosen.isEmpty())
                    destination = chosen;
            }
            weak->storeExportedCopy(destination, std::move(exported).value());
        });
}

void FileBrowserViewController::storeExportedCopy(const std::optional<QString>& destination,
                                                  FlattenedExport::Output copy)
{
    // Cancelled: the finished copy is dropped and nothing is written, but the end is still
    // announced for those waiting on the signal.
    if (!destination || destination->isEmpty()) {
        emit exportFinished();
        return;
    }
    // Written once, in the destination's folder, and put over the file there
    // only when complete and checked: a failed copy never costs the user
    // the file that was there, nor the source itself when that was chosen.
    auto* progress = new ToolProgressController(this);
    progress->update(0, Strings::hudExporting());
    progress->present(this);
    QPointer<FileBrowserViewController> weak(this);
    QPointer<ToolProgressController> sheet(progress);
    // The copy is moved into the task and the path is copied, because the destination is a
    // reference to the caller's variable, which may be gone before the writing starts.
    Dispatch::async(
        this, [copy = std::move(copy), path = *destination] { return FlattenedExport::write(copy, path); },
        [weak, sheet, path = *destination](ToolStatus written) {
            if (sheet) {
                sheet->dismiss();
                sheet->deleteLater();
            }
            if (!weak)
                return;
            if (written) {
                FileManagerReveal::showInFolder({path});
                // The copy may have landed in the folder on show, so the page lists again.
                weak->reload();
            } else {
                weak->reportError(Strings::exportFailed() + QLatin1Char('\n') + written.error().localizedDescription());
            }
            // Sent after success and failure alike, and last. In background mode the reload may
            // still be running then; listingApplied() tells when the new listing is shown.
            emit weak->exportFinished();
        });
}

} // namespace davu
