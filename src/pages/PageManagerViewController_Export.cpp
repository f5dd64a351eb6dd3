/*
 * Sends pages out as one PDF or as PNG images, to a place the user picks, to Documents or to the
 * share menu, and builds the menus that start this and the adding of pages. Each export first
 * checks that its pages and the document's file can be read, then copies what it needs into a
 * worker and disables the sheet. The worker's result comes back to a second function, which
 * enables the sheet again, tells the user and emits exportFinished. Refused and cancelled exports
 * emit it too, so a listener is not left waiting.
 */
#include "design/WidgetText.h"
#include "interchange/SaveErrorText.h"
#include "pages/PageExport.h"
#include "pages/PageManagerViewController.h"
#include "pages/ShareCopies.h"
#include "platform/core/Dispatch.h"
#include "platform/ui/FileManagerReveal.h"
#include "platform/ui/ShareMenu.h"
#include "strings/Strings.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QStandardPaths>

namespace davu {

namespace {
// The first location is the preferred one. Where the platform names none, the home folder stands
// in, so the result is not empty for lack of a Documents folder.
QString userDocuments()
{
    const QStringList places = QStandardPaths::standardLocations(QStandardPaths::DocumentsLocation);
    return places.isEmpty() ? QDir::homePath() : places.first();
}

ShareMenuTitles shareTitles()
{
    return {Strings::shareEmail(), Strings::shareCopyFile(), Strings::shareShowInFolder(),
            Strings::shareEmailUnavailable()};
}
} // namespace

// With nothing selected the loop runs over all items and not just the visible ones, so the filter
// does not narrow an export. The list is empty only when the model has no pages.
QList<int> PageManagerViewController::positionsToExport() const
{
    QList<int> positions = m_model.selectedIndices();
    if (positions.isEmpty()) {
        for (int i = 0; i < m_model.items().size(); ++i)
            positions.append(i);
    }
    return positions;
}

// Returns copies in the order of positionsToExport, so a worker can keep them without reaching
// back into the model.
QList<PageItem> PageManagerViewController::itemsToExport() const
{
    QList<PageItem> out;
    for (int i : positionsToExport())
        out << m_model.items()[i];
    return out;
}

// Busy is a count, so overlapping jobs work: after two starts and one end it is 1 and the sheet
// stays disabled, and the second end brings it to 0. Each call with true needs exactly one with
// false, or the sheet stays disabled for good. Disabling the dialog disables Cancel and Done with
// it.
void PageManagerViewController::setBusy(bool busy)
{
    m_busy += busy ? 1 : -1;
    setEnabled(m_busy == 0);
    if (busy)
        setCursor(Qt::BusyCursor);
    else if (m_busy == 0)
        unsetCursor();
}

// For failures that come without a reason. The message is recorded before quiet is looked at, so
// lastMessage has it either way.
void PageManagerViewController::showFailure()
{
    m_lastMessage = Strings::pageManagerExportFailMsg();
    if (!quiet)
        QMessageBox::warning(this, Strings::pageManagerExportFailTitle(), Strings::pageManagerExportFailMsg());
}

// A cancelled save is the user's own choice, so it shows nothing and leaves lastMessage as it was.
void PageManagerViewController::showFailure(const SaveError& error)
{
    if (error.reason == SaveErrorReason::Cancelled)
        return;
    showAlert(Strings::pageManagerExportFailTitle(), saveErrorText(error));
}

void PageManagerViewController::showDone(const QString& message, const QString& path)
{
    m_lastMessage = message;
    if (quiet)
        return;
    QMessageBox box(QMessageBox::Information, Strings::pageManagerExportDoneTitle(), message, QMessageBox::NoButton,
                    this);
    QPushButton* reveal = box.addButton(mnemonicSafe(Strings::pageManagerRevealInFinder()), QMessageBox::ActionRole);
    box.addButton(mnemonicSafe(Strings::commonOK()), QMessageBox::AcceptRole);
    // This blocks until the box is closed, so the caller's exportFinished comes after the user has
    // answered.
    box.exec();
    if (box.clickedButton() == reveal)
        FileManagerReveal::showInFolder({path});
}

void PageManagerViewController::exportPdf(bool toDocuments, const std::optional<QString>& chosen)
{
    // The file is asked about only if the pages pass, since the second check is skipped once the
    // first refuses. This way a refusal is explained once and not twice.
    if (refuseUnreadable(positionsToExport()) || !sourceReadable(Strings::pageManagerExportFailTitle())) {
        emit exportFinished();
        return;
    }
    const QList<PageItem> items = itemsToExport();
    if (items.isEmpty()) {
        showFailure();
        emit exportFinished();
        return;
    }
    const QString base = PageExport::baseName(QDateTime::currentDateTime());
    QString target;
    if (toDocuments) {
        const QString folder = documentsFolder.isEmpty() ? userDocuments() : documentsFolder;
        target = PageExport::uniquePath(folder, base, QStringLiteral(".pdf"));
    } else {
        target = chosen ? *chosen
                        : QFileDialog::getSaveFileName(this, Strings::pageManagerExportPDF(),
                                                       QDir(userDocuments()).filePath(base + QStringLiteral(".pdf")),
                                                       QStringLiteral("PDF (*.pdf)"));
        // An empty path is how the dialog reports a cancel. It ends without a message, and before
        // setBusy, so there is no busy count to take back.
        if (target.isEmpty()) {
            emit exportFinished();
            return;
        }
    }
    setBusy(true);
    const int pages = int(items.size());
    // The worker captures values and a shared pointer to the images, never the sheet, so it can
    // run on after the sheet is gone. Holding the shared pointer is what keeps images.get() valid
    // for the whole write.
    Dispatch::async(
        this,
        [source = m_model.source(), items, images = m_images, protection = exportProtection, password = exportPassword,
         target] {
            // Written once, straight into the user's file, which is replaced
            // only by a complete, checked copy.
            return PageExport::writeExportPDF(source, items, images.get(), protection, password, target);
        },
        [this, toDocuments, target, pages](const SaveStatus& written) {
            // The sheet is enabled again before any message appears. An export to Documents
            // reports the page count and offers to reveal the file; one to a picked place opens
            // its folder at once, as the user already knows where it went.
            setBusy(false);
            if (!written.ok())
                showFailure(written.error());
            else if (toDocuments)
                showDone(Strings::countText(pages, Strings::pageManagerExportedPDFOne(),
                                             Strings::pageManagerExportedPDFFormat()),
                         target);
            else if (!quiet)
                FileManagerReveal::showInFolder({target});
            emit exportFinished();
        });
}

// Works like exportPdf, but the target is a folder. For Documents that is a folder of its own,
// named from the current time with no extension, so the images do not mix with other files there.
void PageManagerViewController::exportPngs(bool toDocuments, const std::optional<QString>& chosen)
{
    if (refuseUnreadable(positionsToExport()) || !sourceReadable(Strings::pageManagerExportFailTitle())) {
        emit exportFinished();
        return;
    }
    const QList<PageItem> items = itemsToExport();
    QString folder;
    if (toDocuments) {
        const QString documents = documentsFolder.isEmpty() ? userDocuments() : documentsFolder;
        folder = PageExport::uniquePath(documents, PageExport::baseName(QDateTime::currentDateTime()), QString());
    } else {
        folder = chosen ? *chosen
                        : QFileDialog::getExistingDirectory(this, Strings::pageManagerChooseImageFolder(),
                                                            userDocuments());
        if (folder.isEmpty()) {
            emit exportFinished();
            return;
        }
    }
    setBusy(true);
    Dispatch::async(
        this,
        [source = m_model.source(), items, images = m_images, folder, toDocuments] {
            const QList<QByteArray> pngs = PageExport::renderPNGImages(source, items, images.get());
            // -1 stands for no image rendered. Returning before mkpath means that such a failure
            // leaves no empty folder in Documents.
            if (pngs.isEmpty())
                return -1;
            if (toDocuments)
                QDir().mkpath(folder);
            return PageExport::writePngs(folder, pngs);
        },
        [this, folder, toDocuments](int written) {
            setBusy(false);
            // Takes in both the -1 from above and a count of 0 from writePngs. No reason comes
            // with either, so the general message is shown.
            if (written <= 0)
                showFailure();
            else if (toDocuments)
                showDone(Strings::countText(written, Strings::pageManagerExportedPNGOne(),
                                             Strings::pageManagerExportedPNGFormat()),
                         folder);
            else if (!quiet)
                FileManagerReveal::showInFolder({folder});
            emit exportFinished();
        });
}

void PageManagerViewController::sharePdf(QWidget* anchor)
{
    if (refuseUnreadable(positionsToExport()) || !sourceReadable(Strings::pageManagerExportFailTitle())) {
        emit exportFinished();
        return;
    }
    const QList<PageItem> items = itemsToExport();
    const QString name = PageExport::baseName(QDateTime::currentDateTime()) + QStringLiteral(".pdf");
    setBusy(true);
    // The anchor may be destroyed while the worker runs. The guarded pointer then turns null, and
    // finishShare puts the menu on the sheet instead.
    QPointer<QWidget> guard(anchor);
    Dispatch::async(
        this,
        [source = m_model.source(), items, images = m_images, protection = exportProtection, password = exportPassword,
         name]() -> std::pair<QStringList, std::optional<SaveError>> {
            // Written once, straight into the share's folder.
            std::optional<SaveError> failed;
            // The copy's result tells only whether a file was made, so the reason for a failed
            // write is carried out through failed. If no copy was made and no write failed, failed
            // stays empty and the general message is used.
            const auto copy = makeShareCopy(name, [&](const QString& path) {
                const SaveStatus written =
                    PageExport::writeExportPDF(source, items, images.get(), protection, password, path);
                if (!written.ok())
                    failed = written.error();
                return written.ok();
            });
            return {copy ? QStringList{*copy} : QStringList{}, failed};
        },
        [this, guard](const std::pair<QStringList, std::optional<SaveError>>& shared) {
            finishShare(shared.first, shared.second, guard);
        });
}

// Runs once for each share that got as far as setBusy(true), and takes that count back. An empty
// list of paths means failure, with or without a reason; otherwise the menu opens over the copies.
void PageManagerViewController::finishShare(const QStringList& paths, const std::optional<SaveError>& failed,
                                            QWidget* anchor)
{
    setBusy(false);
    if (paths.isEmpty() && failed)
        showFailure(*failed);
    else if (paths.isEmpty())
        showFailure();
    else if (!quiet)
        ShareMenu::popup(paths, shareTitles(), anchor ? anchor : this);
    // Set even after a failure, when it becomes empty, and before the signal, so a listener reads
    // this share's files and not the last one's.
    m_lastShared = paths;
    emit exportFinished();
}

void PageManagerViewController::sharePngs(QWidget* anchor)
{
    if (refuseUnreadable(positionsToExport()) || !sourceReadable(Strings::pageManagerExportFailTitle())) {
        emit exportFinished();
        return;
    }
    const QList<PageItem> items = itemsToExport();
    setBusy(true);
    QPointer<QWidget> guard(anchor);
    Dispatch::async(
        this,
        [source = m_model.source(), items, images = m_images] {
            QStringList paths;
            const QList<QByteArray> pngs = PageExport::renderPNGImages(source, items, images.get());
            // An image that cannot be copied is left out and the others are still shared. Names
            // follow the image's position: if the second of three fails, the list holds the names
            // for 1 and 3.
            for (int k = 0; k < pngs.size(); ++k)
                if (const auto copy = makeShareCopy(pngs[k], PageExport::imageName(k + 1)))
                    paths << *copy;
            return paths;
        },
        [this, guard](QStringList paths) { finishShare(paths, std::nullopt, guard); });
}

// The caller has to pop the menu up, since it deletes itself when closed. The count in the heading
// is taken when the menu is built, so a new menu is needed for each opening.
QMenu* PageManagerViewController::makeExportMenu(QWidget* anchor)
{
    auto* menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    const int selected = int(m_model.selectedIDs().size());
    // With 3 pages selected the heading gives 3 and the wording for a selection; with none
    // selected out of 12 it gives 12 and the wording for all, matching what positionsToExport will
    // return.
    QAction* header = menu->addAction(mnemonicSafe(
        Strings::format(Strings::pageManagerExportHeaderFormat(), selected ? selected : int(m_model.items().size()),
                        selected ? Strings::pageManagerExportHeaderSelected() : Strings::pageManagerExportHeaderAll())));
    // A heading only, so it cannot be chosen.
    header->setEnabled(false);
    QPointer<PageManagerViewController> self(this);
    QPointer<QWidget> at(anchor);
    // Each entry checks the guarded pointer before it runs, so an entry triggered after the sheet
    // is gone does nothing. The sheet is handed to the action as a reference, which lets the
    // lambdas below capture nothing but the anchor.
    auto add = [menu, self](const QString& title, std::function<void(PageManagerViewController&)> run) {
        QObject::connect(menu->addAction(mnemonicSafe(title)), &QAction::triggered, menu, [self, run] {
            if (self)
                run(*self);
        });
    };
    menu->addSeparator();
    add(Strings::pageManagerExportPDF(), [](PageManagerViewController& s) { s.exportPdf(false); });
    add(Strings::pageManagerExportPNG(), [](PageManagerViewController& s) { s.exportPngs(false); });
    menu->addSeparator();
    add(Strings::pageManagerExportPDFToDocs(), [](PageManagerViewController& s) { s.exportPdf(true); });
    add(Strings::pageManagerExportPNGToDocs(), [](PageManagerViewController& s) { s.exportPngs(true); });
    menu->addSeparator();
    const QString share = Strings::pageManagerShare() + QStringLiteral(": ");
    add(share + Strings::pageManagerExtractPDF(), [at](PageManagerViewController& s) { s.sharePdf(at); });
    add(share + Strings::pageManagerExtractImages(), [at](PageManagerViewController& s) { s.sharePngs(at); });
    return menu;
}

QMenu* PageManagerViewController::makeAddMenu()
{
    auto* menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    QPointer<PageManagerViewController> self(this);
    connect(menu->addAction(mnemonicSafe(Strings::pageManagerAddBlank())), &QAction::triggered, menu, [self] {
        if (self)
            self->addBlankPage();
    });
    connect(menu->addAction(mnemonicSafe(Strings::pageManagerAddImage())), &QAction::triggered, menu, [self] {
        if (!self)
            return;
        const QStringList paths = QFileDialog::getOpenFileNames(
            self, Strings::pageManagerAddImagePrompt(), QString(),
            QStringLiteral("Images (*.png *.jpg *.jpeg *.gif *.bmp *.tif *.tiff *.webp *.heic)"));
        // The file dialog runs its own event loop, in which the sheet can be destroyed, so the
        // pointer is checked a second time. An empty list means the user cancelled.
        if (self && !paths.isEmpty())
            self->addImageFiles(paths);
    });
    connect(menu->addAction(mnemonicSafe(Strings::pageManagerAddPDF())), &QAction::triggered, menu, [self] {
        if (!self)
            return;
        const QStringList paths = QFileDialog::getOpenFileNames(self, Strings::pageManagerAddPDFPrompt(), QString(),
                                                                QStringLiteral("PDF (*.pdf)"));
        // The same second check as for images, for the same reason.
        if (self && !paths.isEmpty())
            self->addPdfFiles(paths);
    });
    return menu;
}

} // namespace davu
