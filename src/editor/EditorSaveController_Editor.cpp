// The save controller's ties to its editor window: the edited state, the
// file name shown, and the file dialogs and alerts over the window.
#include "editor/EditorSaveController.h"

#include "editor/EditorChrome.h"
#include "editor/EditorDocumentLoader.h"
#include "editor/EditorFreeTextController.h"
#include "editor/EditorPageEditController.h"
#include "editor/EditorViewController.h"
#include "design/WidgetText.h"
#include "interchange/SaveErrorText.h"
#include "platform/core/RecentDocuments.h"
#include "strings/Strings.h"

#include <QAbstractButton>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPointer>

namespace davu {

void EditorSaveController::connectTo(EditorViewController& editor)
{
    QPointer<EditorViewController> self(&editor);
    hasEdits = [self] { return self && self->hasEdits(); };
    markSaved = [self] {
        if (self)
            self->markSaved();
    };
    // The window's title and file path follow the document.
    adoptFileURL = [self](const QString& path) {
        if (!self)
            return;
        self->setPdfFileURL(path);
        if (QWidget* top = self->window(); top && top != self.data()) {
            top->setWindowTitle(QFileInfo(path).fileName() + QStringLiteral("[*]"));
            top->setWindowFilePath(path);
        }
    };
    finishLoad = [self] {
        if (self)
            self->loader().completeLoad();
    };
    parentWindow = [self]() -> QWidget* { return self ? self->window() : nullptr; };
    showPrintFailure = [self](const SaveError& error) {
        QMessageBox box(QMessageBox::Information, Strings::menuPrint(), Strings::printFailed(), QMessageBox::Ok,
                        self ? self->window() : nullptr);
        box.setInformativeText(saveErrorText(error.reason));
        box.setDetailedText(error.detail);
        box.exec();
    };
    didSaveTo = [self](const QString& path) {
        if (!self)
            return;
        RecentDocuments::noteNewRecentDocument(path);
        self->chrome()->setDocumentName(QFileInfo(path).fileName());
    };
    askUntitledSaveURL = [self]() -> std::optional<QString> {
        const QString chosen = QFileDialog::getSaveFileName(self ? self->window() : nullptr, QString(),
                                                            Strings::toolbarUntitledFile(),
                                                            QStringLiteral("PDF (*.pdf)"));
        return chosen.isEmpty() ? std::nullopt : std::optional<QString>(chosen);
    };
    askWritableSaveURL = [self](const QString& refused) -> std::optional<QString> {
        QFileDialog panel(self ? self->window() : nullptr);
        panel.setAcceptMode(QFileDialog::AcceptSave);
        panel.setNameFilter(QStringLiteral("PDF (*.pdf)"));
        panel.setDirectory(QFileInfo(refused).absolutePath());
        panel.selectFile(QFileInfo(refused).fileName());
        panel.setLabelText(QFileDialog::LookIn, Strings::saveNoPermissionMessage());
        panel.setWindowTitle(Strings::saveNoPermissionMessage());
        if (panel.exec() != QDialog::Accepted || panel.selectedFiles().isEmpty())
            return std::nullopt;
        return panel.selectedFiles().constFirst();
    };
    askSignedDecision = [self](bool allowDiscard) {
        return SignedSaveGate::askDecision(allowDiscard, self ? self->window() : nullptr);
    };
    chooseCopyURL = [self](const QString& documentPath) {
        return SignedSaveGate::chooseCopyURL(documentPath, self ? self->window() : nullptr);
    };
    showToast = [self](const QString& message) {
        if (self)
            self->showToast(message);
    };
    askRedactionChoice = [self] {
        QMessageBox box(QMessageBox::Warning, Strings::redactApplyTitle(), Strings::redactApplyTitle(),
                        QMessageBox::NoButton, self ? self->window() : nullptr);
        box.setInformativeText(Strings::redactApplyMsg());
        QAbstractButton* apply = box.addButton(mnemonicSafe(Strings::redactSaveApply()), QMessageBox::AcceptRole);
        QAbstractButton* discard = box.addButton(mnemonicSafe(Strings::redactDiscard()), QMessageBox::DestructiveRole);
        box.addButton(mnemonicSafe(Strings::commonCancel()), QMessageBox::RejectRole);
        box.exec();
        if (box.clickedButton() == apply)
            return RedactionChoice::apply;
        if (box.clickedButton() == discard)
            return RedactionChoice::discard;
        return RedactionChoice::cancel;
    };
    finishFreeText = [self] {
        if (self)
            self->freeText().finishFreeTextEditor();
    };
    installDocument = [self](const PdfDocument& document) {
        if (self) {
            self->installFlattenedDocument(document);
            self->pageEdits().forgetEditedBytes();
        }
    };
    showFailure = [self](const FailureAlert& alert) {
        QMessageBox box(QMessageBox::Warning, QString(), alert.message, QMessageBox::Ok,
                        self ? self->window() : nullptr);
        box.setInformativeText(alert.reason);
        box.setDetailedText(alert.detail);
        box.exec();
    };
}

} // namespace davu
