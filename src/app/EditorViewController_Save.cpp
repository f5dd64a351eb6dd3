// Saving, closing and printing, through the save controller.
#include "app/EditorViewController.h"
#include "app/EditorPageEditController.h"

#include "app/EditorChrome.h"
#include "app/EditorSaveController.h"
#include "app/RecentDocuments.h"
#include "design/WidgetText.h"
#include "interchange/SaveErrorText.h"
#include "strings/Strings.h"

#include <QAbstractButton>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPointer>

namespace davu {

// Links the save controller to the editor and runs saving, closing, quitting and printing through
// it. wireSaving creates the controller and gives it callbacks for the edit state, the questions
// to the user and the results; it has to run before the commands, which call m_save directly. The
// commands finish the document's load with completeLoad before they hand over, though closing and
// quitting do so only when there are edits. If the editor is gone, the callbacks that act on it do
// nothing, and the dialogs open without a parent window.
void EditorViewController::wireSaving()
{
    m_save = std::make_unique<EditorSaveController>(m_session);
    QPointer<EditorViewController> self(this);
    m_save->hasEdits = [self] { return self && self->m_hasEdits; };
    m_save->markSaved = [self] {
        if (self)
            self->markSaved();
    };
    m_save->adoptFileURL = [self](const QString& path) {
        if (self)
            self->adoptFileURL(path);
    };
    m_save->didSaveTo = [self](const QString& path) {
        if (!self)
            return;
        // The recent list and the name in the title bar follow the path the controller reports,
        // not the one the session holds.
        RecentDocuments::noteNewRecentDocument(path);
        self->m_chrome->setDocumentName(QFileInfo(path).fileName());
    };
    m_save->askUntitledSaveURL = [self]() -> std::optional<QString> {
        const QString chosen = QFileDialog::getSaveFileName(self ? self->window() : nullptr, QString(),
                                                            Strings::toolbarUntitledFile(),
                                                            QStringLiteral("PDF (*.pdf)"));
        // A cancelled dialog returns an empty string; it becomes nullopt, so the controller cannot
        // take it for a path.
        return chosen.isEmpty() ? std::nullopt : std::optional<QString>(chosen);
    };
    m_save->askWritableSaveURL = [self](const QString& refused) -> std::optional<QString> {
        QFileDialog panel(self ? self->window() : nullptr);
        panel.setAcceptMode(QFileDialog::AcceptSave);
        panel.setNameFilter(QStringLiteral("PDF (*.pdf)"));
        // The dialog starts at the refused file: for /docs/a.pdf it opens in /docs with a.pdf
        // filled in, and the user only needs to change the folder or the name.
        panel.setDirectory(QFileInfo(refused).absolutePath());
        panel.selectFile(QFileInfo(refused).fileName());
        panel.setLabelText(QFileDialog::LookIn, Strings::saveNoPermissionMessage());
        // The message is set as the title as well, because a native file dialog may leave out the
        // label.
        panel.setWindowTitle(Strings::saveNoPermissionMessage());
        if (panel.exec() != QDialog::Accepted || panel.selectedFiles().isEmpty())
            return std::nullopt;
        return panel.selectedFiles().constFirst();
    };
    m_save->askSignedDecision = [self](bool allowDiscard) {
        return SignedSaveGate::askDecision(allowDiscard, self ? self->window() : nullptr);
    };
    m_save->chooseCopyURL = [self](const QString& documentPath) {
        return SignedSaveGate::chooseCopyURL(documentPath, self ? self->window() : nullptr);
    };
    m_save->showToast = [self](const QString& message) {
        if (self)
            self->showToast(message);
    };
    m_save->askRedactionChoice = [self] {
        QMessageBox box(QMessageBox::Warning, Strings::redactApplyTitle(), Strings::redactApplyTitle(),
                        QMessageBox::NoButton, self ? self->window() : nullptr);
        box.setInformativeText(Strings::redactApplyMsg());
        QAbstractButton* apply = box.addButton(mnemonicSafe(Strings::redactSaveApply()), QMessageBox::AcceptRole);
        QAbstractButton* discard = box.addButton(mnemonicSafe(Strings::redactDiscard()), QMessageBox::DestructiveRole);
        box.addButton(mnemonicSafe(Strings::commonCancel()), QMessageBox::RejectRole);
        box.exec();
        // Only the two named buttons are tested. Cancel, Escape and closing the box all end in the
        // cancel choice below, so no choice is made for the user by accident.
        if (box.clickedButton() == apply)
            return EditorSaveController::RedactionChoice::apply;
        if (box.clickedButton() == discard)
            return EditorSaveController::RedactionChoice::discard;
        return EditorSaveController::RedactionChoice::cancel;
    };
    m_save->finishFreeText = [self] {
        if (self)
            self->finishFreeTextEditor();
    };
    m_save->installDocument = [self](const PdfDocument& document) {
        if (self) {
            // The new document is installed first, then the edited bytes of the one it replaces
            // are dropped, as when a page manager result is applied.
            self->installFlattenedDocument(document);
            self->m_pageEdits->forgetEditedBytes();
        }
    };
    m_save->showFailure = [self](const EditorSaveController::FailureAlert& alert) {
        QMessageBox box(QMessageBox::Warning, QString(), alert.message, QMessageBox::Ok,
                        self ? self->window() : nullptr);
        box.setInformativeText(alert.reason);
        box.setDetailedText(alert.detail);
        box.exec();
    };
}

void EditorViewController::saveCommand()
{
    completeLoad();
    m_save->saveCommand();
}

bool EditorViewController::saveInPlace()
{
    completeLoad();
    // The caller learns only whether the save succeeded; the error in the status is not passed on.
    return m_save->saveInPlace().ok();
}

bool EditorViewController::closeCheck()
{
    // Without edits the load is not forced to finish, so closing an untouched document does not
    // wait for it. confirmClose is called in both cases.
    if (m_hasEdits)
        completeLoad();
    return m_save->confirmClose();
}

void EditorViewController::saveOnQuit()
{
    if (!m_hasEdits)
        return;
    completeLoad();
    // Quitting never asks: a signed document not yet decided keeps its file
    // and gets its sidecar alone.
    if (m_session.signedSaveState == SignedSaveState::undecided)
        m_save->saveSidecarOnly();
    else
        m_save->saveInPlace();
}

void EditorViewController::printDocument()
{
    completeLoad();
    const SaveStatus printed = m_save->printDocument(window());
    if (printed.ok())
        return;
    QMessageBox box(QMessageBox::Information, Strings::menuPrint(), Strings::printFailed(), QMessageBox::Ok, window());
    // The short reason appears in the box itself, while the detail goes behind the button that Qt
    // adds when the detailed text is not empty.
    box.setInformativeText(saveErrorText(printed.error().reason));
    box.setDetailedText(printed.error().detail);
    box.exec();
}

void EditorViewController::adoptFileURL(const QString& path)
{
    setPdfFileURL(path);
    // When the editor is itself the top-level window, its title and file path are left alone; only
    // a surrounding window gets them.
    if (QWidget* top = window(); top && top != this) {
        // Qt replaces [*] with its modified mark while the window is flagged as modified and hides
        // it otherwise: "a.pdf[*]" reads "a.pdf" once saved. Without the placeholder,
        // setWindowModified has no place in the title for the mark.
        top->setWindowTitle(QFileInfo(path).fileName() + QStringLiteral("[*]"));
        top->setWindowFilePath(path);
    }
}

} // namespace davu
