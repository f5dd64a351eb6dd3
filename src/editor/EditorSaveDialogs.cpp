/*
 * Puts the questions of the save, close and print flows to the user in modal dialogs and turns
 * each answer into an enum, a number, a bool, or an optional path or layout. The question boxes
 * share one pattern: buttons are added with roles, exec() blocks until one is clicked, and
 * clickedButton() is compared with the pointers kept, anything unmatched counting as the answer
 * that cancels, dismisses or stays. Only the pointer to the editor lasts between calls. Acting on
 * an answer is left to the caller.
 */
#include "editor/EditorSaveDialogs.h"

#include "design/SignedSaveGate.h"
#include "design/WidgetText.h"
#include "editor/EditorPrintDialog.h"
#include "interchange/SaveErrorText.h"
#include "strings/Strings.h"

#include <QAbstractButton>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPageSetupDialog>
#include <QPrinter>
#include <QPushButton>

namespace davu {

EditorSaveDialogs::EditorSaveDialogs(QWidget* editor)
    : m_editor(editor)
{
}

// The window is looked up for each dialog, so an editor moved to another window is followed. The
// QPointer turns null when the editor is destroyed; the result is then null and a dialog opens
// without a parent.
QWidget* EditorSaveDialogs::dialogParent()
{
    return m_editor ? m_editor->window() : nullptr;
}

std::optional<QString> EditorSaveDialogs::askUntitledSavePath()
{
    const QString chosen = QFileDialog::getSaveFileName(dialogParent(), QString(), Strings::toolbarUntitledFile(),
                                                        QStringLiteral("PDF (*.pdf)"));
    // A dismissed panel gives an empty string, turned into nullopt here so that a caller never
    // takes an empty path for a target.
    return chosen.isEmpty() ? std::nullopt : std::optional<QString>(chosen);
}

std::optional<QString> EditorSaveDialogs::askWritableSavePath(const QString& refusedPath)
{
    // Built by hand because the static getSaveFileName() cannot set the label that carries the
    // permission message.
    QFileDialog panel(dialogParent());
    panel.setAcceptMode(QFileDialog::AcceptSave);
    panel.setNameFilter(QStringLiteral("PDF (*.pdf)"));
    // Folder and name are set apart: a refused "/docs/a.pdf" opens the panel in "/docs" with
    // "a.pdf" filled in.
    panel.setDirectory(QFileInfo(refusedPath).absolutePath());
    panel.selectFile(QFileInfo(refusedPath).fileName());
    panel.setLabelText(QFileDialog::LookIn, Strings::saveNoPermissionMessage());
    // The message is the title as well, since a native panel may not show the LookIn label.
    panel.setWindowTitle(Strings::saveNoPermissionMessage());
    // The check for an empty list also guards constFirst() below, which must not be called on one.
    if (panel.exec() != QDialog::Accepted || panel.selectedFiles().isEmpty())
        return std::nullopt;
    return panel.selectedFiles().constFirst();
}

EditorSavePrompts::RedactionChoice EditorSaveDialogs::askRedactionChoice()
{
    QMessageBox box(QMessageBox::Warning, Strings::redactApplyTitle(), Strings::redactApplyTitle(),
                    QMessageBox::NoButton, dialogParent());
    box.setInformativeText(Strings::redactApplyMsg());
    QAbstractButton* apply = box.addButton(mnemonicSafe(Strings::redactSaveApply()), QMessageBox::AcceptRole);
    QAbstractButton* discard = box.addButton(mnemonicSafe(Strings::redactDiscard()), QMessageBox::DestructiveRole);
    // No pointer is kept for Cancel. As the only button with RejectRole it is also what Escape
    // presses, and it matches neither comparison below, so both end in cancel.
    box.addButton(mnemonicSafe(Strings::commonCancel()), QMessageBox::RejectRole);
    box.exec();
    // With buttons added by text, the value exec() returns does not tell which was clicked; only
    // clickedButton() does.
    if (box.clickedButton() == apply)
        return RedactionChoice::apply;
    if (box.clickedButton() == discard)
        return RedactionChoice::discard;
    return RedactionChoice::cancel;
}

EditorSavePrompts::LostPagesChoice EditorSaveDialogs::askAboutLostPages(const QList<int>& pages)
{
    QMessageBox box(QMessageBox::Warning, Strings::savePagesLostTitle(), Strings::savePagesLostTitle(),
                    QMessageBox::NoButton, dialogParent());
    // The page indexes go on 0-based, as they came; they must not be shifted before this call.
    box.setInformativeText(Strings::format(Strings::savePagesLostMessage(), Strings::pageList(pages)));
    QAbstractButton* copy = box.addButton(mnemonicSafe(Strings::menuSaveCopy()), QMessageBox::AcceptRole);
    QAbstractButton* repair = box.addButton(mnemonicSafe(Strings::savePagesLostRepair()), QMessageBox::ActionRole);
    box.addButton(mnemonicSafe(Strings::commonCancel()), QMessageBox::RejectRole);
    box.exec();
    if (box.clickedButton() == copy)
        return LostPagesChoice::saveCopy;
    if (box.clickedButton() == repair)
        return LostPagesChoice::repair;
    // Reached by Cancel and by Escape, which Qt gives to the only RejectRole button.
    return LostPagesChoice::cancel;
}

EditorSavePrompts::KeptChangesChoice EditorSaveDialogs::askAboutKeptChanges(const KeptChanges& kept)
{
    // fileWritten picks the title here and the message below, and the two must agree: true speaks
    // of a file saved without these pages' changes, false of a save refused with the file left as
    // it was.
    const QString& title = kept.fileWritten ? Strings::saveChangesKeptTitle() : Strings::savePagesLostTitle();
    QMessageBox box(QMessageBox::Warning, title, title, QMessageBox::NoButton, dialogParent());
    box.setInformativeText(
        Strings::format(kept.fileWritten ? Strings::saveChangesKeptMessage() : Strings::saveClosePagesLostMessage(),
                        Strings::pageList(kept.pages)));
    // Both offers are ActionRole, leaving AcceptRole to the button that just dismisses the box.
    QAbstractButton* copy = box.addButton(mnemonicSafe(Strings::menuSaveCopy()), QMessageBox::ActionRole);
    QAbstractButton* repair = box.addButton(mnemonicSafe(Strings::savePagesLostRepair()), QMessageBox::ActionRole);
    // Dismissing it never stops a close: the changes are kept either way.
    QAbstractButton* done = box.addButton(mnemonicSafe(kept.closing ? Strings::commonClose() : Strings::commonOK()),
                                          QMessageBox::AcceptRole);
    // setDefaultButton() wants a QPushButton. The box made this one itself from a text, so the
    // cast cannot give null.
    box.setDefaultButton(qobject_cast<QPushButton*>(done));
    box.setEscapeButton(done);
    box.exec();
    if (box.clickedButton() == copy)
        return KeptChangesChoice::saveCopy;
    if (box.clickedButton() == repair)
        return KeptChangesChoice::repair;
    // On this answer sayChangesKept() does nothing more, while the other two make a closing window
    // stay open and start the copy or the repair.
    return KeptChangesChoice::dismiss;
}

EditorSavePrompts::ChangedFileChoice EditorSaveDialogs::askAboutChangedFile(const QString& path)
{
    // Nothing there now: the file was renamed, moved or thrown away, and a
    // save would make a new one under the old name.
    const bool gone = !QFileInfo::exists(path);
    // The file is looked up once and the result used for title and message, so they match even if
    // it appears or vanishes in between.
    const QString& title = gone ? Strings::saveMovedTitle() : Strings::saveChangedTitle();
    QMessageBox box(QMessageBox::Warning, title, title, QMessageBox::NoButton, dialogParent());
    box.setInformativeText(Strings::format(gone ? Strings::saveMovedMessage() : Strings::saveChangedMessage(),
                                           QFileInfo(path).fileName()));
    QAbstractButton* copy = box.addButton(mnemonicSafe(Strings::menuSaveCopy()), QMessageBox::AcceptRole);
    QAbstractButton* anyway =
        box.addButton(mnemonicSafe(Strings::saveChangedOverwrite()), QMessageBox::DestructiveRole);
    QAbstractButton* cancel = box.addButton(mnemonicSafe(Strings::commonCancel()), QMessageBox::RejectRole);
    // Neither Return nor Escape replaces the other save's work.
    box.setDefaultButton(qobject_cast<QPushButton*>(copy));
    // Set explicitly, so that closing the box by Escape gives cancel whatever the roles of the
    // other buttons.
    box.setEscapeButton(cancel);
    box.exec();
    if (box.clickedButton() == copy)
        return ChangedFileChoice::saveCopy;
    // targetOverChangedFile() then returns the same path to be written over, whereas saveCopy
    // leads on to chooseCopyPath().
    if (box.clickedButton() == anyway)
        return ChangedFileChoice::saveAnyway;
    return ChangedFileChoice::cancel;
}

EditorSavePrompts::RewrittenFileChoice EditorSaveDialogs::askAboutRewrittenFile(const QString& path,
                                                                                const DocumentChanges& lost)
{
    const QString& title = Strings::saveRewrittenTitle();
    const QString name = QFileInfo(path).fileName();
    // Collects a phrase for each kind of change that reopening would drop. With pages and
    // pageContent set and outline not, the list holds two phrases, joined by a comma in the
    // message; with none set, the shorter message is used.
    QStringList left;
    if (lost.pages)
        left << Strings::saveRewrittenLostPages();
    if (lost.outline)
        left << Strings::saveRewrittenLostOutline();
    if (lost.pageContent)
        left << Strings::saveRewrittenLostPageContent();
    QMessageBox box(QMessageBox::Warning, title, title, QMessageBox::NoButton, dialogParent());
    box.setInformativeText(left.isEmpty() ? Strings::format(Strings::saveRewrittenMessage(), name)
                                          : Strings::format(Strings::saveRewrittenMessageLeavingOut(), name,
                                                            left.join(QStringLiteral(", "))));
    QAbstractButton* reopen = box.addButton(mnemonicSafe(Strings::saveRewrittenReopen()), QMessageBox::AcceptRole);
    QAbstractButton* copy = box.addButton(mnemonicSafe(Strings::menuSaveCopy()), QMessageBox::ActionRole);
    QAbstractButton* cancel = box.addButton(mnemonicSafe(Strings::commonCancel()), QMessageBox::RejectRole);
    // Return never leaves out what the window alone holds.
    box.setDefaultButton(qobject_cast<QPushButton*>(left.isEmpty() ? reopen : cancel));
    // Cancel is Escape in either case, but it is the default button only when something would be
    // left out; otherwise Return reopens.
    box.setEscapeButton(cancel);
    box.exec();
    // The session is reopened on the file as it is now for this answer and for saveCopy alike;
    // they differ in the path written. For a copy, targetOverRewrittenFile() asks for that path
    // first, and dismissing the panel leaves the session as it was.
    if (box.clickedButton() == reopen)
        return RewrittenFileChoice::reopen;
    if (box.clickedButton() == copy)
        return RewrittenFileChoice::saveCopy;
    return RewrittenFileChoice::cancel;
}

EditorSavePrompts::UnwrittenCloseChoice EditorSaveDialogs::askToCloseUnwritten(const UnwrittenClose& close)
{
    QString kept;
    // There is no default case: a new KeptWhere value needs its own note here, or the box would
    // say nothing of where the changes are.
    switch (close.kept) {
    case KeptWhere::withFile:
        kept = Strings::saveCloseKeptNote();
        break;
    case KeptWhere::untilBack:
        // Names the file because the changes return only once that file holds its earlier bytes
        // again.
        kept = Strings::format(Strings::saveCloseKeptUntilBackNote(), close.fileName);
        break;
    case KeptWhere::nowhere:
        kept = Strings::saveCloseLostNote();
        break;
    }
    QMessageBox box(QMessageBox::Warning, QString(), close.failure.message, QMessageBox::NoButton, dialogParent());
    // Reason and note form one paragraph, so the user reads why the save failed and what becomes
    // of the changes together.
    box.setInformativeText(close.failure.reason + QLatin1Char(' ') + kept);
    box.setDetailedText(close.failure.detail);
    QAbstractButton* dontSave = box.addButton(mnemonicSafe(Strings::signedDocDiscard()), QMessageBox::DestructiveRole);
    QAbstractButton* cancel = box.addButton(mnemonicSafe(Strings::commonCancel()), QMessageBox::RejectRole);
    // Return never closes over changes nothing keeps.
    box.setDefaultButton(qobject_cast<QPushButton*>(close.kept == KeptWhere::nowhere ? cancel : dontSave));
    box.setEscapeButton(cancel);
    box.exec();
    // Only the explicit button closes; Cancel and Escape both mean stay. closeUnwritten() returns
    // a failure either way and records the choice in m_closeAnyway.
    return box.clickedButton() == dontSave ? UnwrittenCloseChoice::close : UnwrittenCloseChoice::stay;
}

int EditorSaveDialogs::askSignedDecision(bool allowDiscard)
{
    // The gate's number is passed on unchanged, so its numbering is part of what callers of this
    // method depend on.
    return SignedSaveGate::askDecision(allowDiscard, dialogParent());
}

std::optional<QString> EditorSaveDialogs::chooseCopyPath(const QString& documentPath)
{
    return SignedSaveGate::chooseCopyURL(documentPath, dialogParent());
}

std::optional<QPageLayout> EditorSaveDialogs::askPageSetup(const QPageLayout& current, QWidget* parent)
{
    // This printer only carries the layout in and out of the dialog; nothing is printed with it.
    // It is declared before the dialog, which holds a pointer to it, and so outlives it.
    QPrinter printer(QPrinter::HighResolution);
    // Must come before the dialog is built, so that it starts from the current layout and not the
    // printer's default.
    printer.setPageLayout(current);
    QPageSetupDialog dialog(&printer, parent);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    // The dialog writes an accepted choice into the printer, so the new layout is read back from
    // there.
    return printer.pageLayout();
}

// The choices come back through the caller's own printer; the result only tells whether to go on
// and print.
bool EditorSaveDialogs::askPrint(QPrinter& printer, int pageCount, QWidget* parent)
{
    EditorPrintDialog dialog(&printer, pageCount, parent);
    return dialog.exec() == QDialog::Accepted;
}

void EditorSaveDialogs::showFailure(const FailureAlert& alert)
{
    QMessageBox box(QMessageBox::Warning, QString(), alert.message, QMessageBox::Ok, dialogParent());
    box.setInformativeText(alert.reason);
    // Qt adds its button for showing details only when this text is not empty.
    box.setDetailedText(alert.detail);
    box.exec();
}

// Returns true only for the repair button. Starting the repair is up to the caller:
// failOfferingRepair() emits repairRequested() and, when closing, keeps the window open for it.
bool EditorSaveDialogs::showFailureOfferingRepair(const FailureAlert& alert)
{
    QMessageBox box(QMessageBox::Warning, QString(), alert.message, QMessageBox::NoButton, dialogParent());
    box.setInformativeText(alert.reason);
    box.setDetailedText(alert.detail);
    QAbstractButton* repair = box.addButton(mnemonicSafe(Strings::savePagesLostRepair()), QMessageBox::ActionRole);
    QAbstractButton* ok = box.addButton(mnemonicSafe(Strings::commonOK()), QMessageBox::AcceptRole);
    // Return and Escape both land on OK, so a repair starts only when it is chosen on purpose.
    box.setDefaultButton(qobject_cast<QPushButton*>(ok));
    box.setEscapeButton(ok);
    box.exec();
    return box.clickedButton() == repair;
}

void EditorSaveDialogs::showPrintFailure(const SaveError& error)
{
    QMessageBox box(QMessageBox::Information, Strings::menuPrint(), Strings::printFailed(), QMessageBox::Ok,
                    dialogParent());
    // The reason becomes a readable text, while the system's own words go under the details.
    box.setInformativeText(saveErrorText(error.reason));
    box.setDetailedText(error.detail);
    box.exec();
}

} // namespace davu
