// The desktop's own dialogs behind the router's hooks: modal over the Tools
// page's window, or application-modal when the page is not in one.
#include "doctools_ui/ToolsRouter.h"

#include "design/WidgetText.h"
#include "doctools_ui/ToolOptionsSheet.h"
#include "doctools_ui/ToolResultAlert.h"

#include "platform/ui/FileManagerReveal.h"
#include "strings/Strings.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QAbstractItemView>
#include <QItemSelectionModel>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace davu {

namespace {

// Asks once and returns what was chosen. The answer starts out as cancel, and only the lock and
// no-password buttons change it, so Escape and closing the window count as cancel. The two fields
// are returned as typed without being compared; a caller that refuses them asks again with the
// reason in `error`, which then takes the place of the usual message.
ResultPasswordAnswer askForResultPassword(QWidget* parent, const QString& error)
{
    QDialog dialog(parent);
    dialog.setWindowTitle(Strings::toolsPwDifferTitle());
    auto* layout = new QVBoxLayout(&dialog);
    auto* title = new QLabel(Strings::toolsPwDifferTitle(), &dialog);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    layout->addWidget(title);
    auto* message = new QLabel(error.isEmpty() ? Strings::toolsPwDifferMessage() : error, &dialog);
    message->setWordWrap(true);
    layout->addWidget(message);
    auto* password = new QLineEdit(&dialog);
    password->setEchoMode(QLineEdit::Password);
    password->setPlaceholderText(Strings::toolsOptionPassword());
    auto* confirmation = new QLineEdit(&dialog);
    confirmation->setEchoMode(QLineEdit::Password);
    confirmation->setPlaceholderText(Strings::toolsOptionPasswordConfirm());
    password->setFixedWidth(240);
    confirmation->setFixedWidth(240);
    layout->addWidget(password);
    layout->addWidget(confirmation);
    auto* buttons = new QDialogButtonBox(&dialog);
    QPushButton* lock = buttons->addButton(mnemonicSafe(Strings::toolsPwDifferLock()), QDialogButtonBox::AcceptRole);
    QPushButton* none = buttons->addButton(mnemonicSafe(Strings::toolsPwDifferNone()), QDialogButtonBox::ActionRole);
    buttons->addButton(mnemonicSafe(Strings::commonCancel()), QDialogButtonBox::RejectRole);
    // Enter in either field now presses this button.
    lock->setDefault(true);
    layout->addWidget(buttons);
    ResultPasswordAnswer answer;
    // One handler on clicked() serves all three buttons, because the box's accepted() and
    // rejected() signals do not report a button with the action role. Comparing the pointers tells
    // lock and no-password apart, and whatever is left is Cancel.
    QObject::connect(buttons, &QDialogButtonBox::clicked, &dialog, [&](QAbstractButton* button) {
        if (button == lock) {
            answer = {ResultPasswordAnswer::Choice::lock, password->text(), confirmation->text()};
            dialog.accept();
        } else if (button == none) {
            answer.choice = ResultPasswordAnswer::Choice::noPassword;
            dialog.accept();
        } else {
            dialog.reject();
        }
    });
    password->setFocus();
    dialog.exec();
    return answer;
}

// Several files in the order they were picked: the desktop's own panel
// hands them back sorted by name, so Qt's panel is used, whose selection
// tells when each file joined it, however it was picked (a click, a
// Ctrl-click, the keyboard, a name typed and completed).
QStringList pickSeveralInClickOrder(QWidget* parent, const ToolFilePick& pick)
{
    QFileDialog dialog(parent, pick.title, QString(), pick.filter);
    dialog.setFileMode(QFileDialog::ExistingFiles);
    // This comes before the search for the list view: a native panel has no Qt widgets to find.
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    QStringList picked;
    // The panel's list and detail views share this one selection.
    const auto* list = dialog.findChild<QAbstractItemView*>(QStringLiteral("listView"));
    // If no view is found, `picked` stays empty and the files keep the order the panel gives them.
    if (QItemSelectionModel* selection = list ? list->selectionModel() : nullptr) {
        QObject::connect(selection, &QItemSelectionModel::selectionChanged, &dialog,
                         [&picked](const QItemSelection& selected, const QItemSelection& deselected) {
                             // Files that left the selection are dropped before new ones are
                             // added, so a plain click that moves from A to B leaves just B. A
                             // selected row can bring one index for each column; only column 0 is
                             // looked at, so that a file is handled once.
                             for (const QModelIndex& index : deselected.indexes()) {
                                 if (index.column() == 0)
                                     picked.removeAll(index.data(QFileSystemModel::FilePathRole).toString());
                             }
                             for (const QModelIndex& index : selected.indexes()) {
                                 if (index.column() != 0)
                                     continue;
                                 const QString path = index.data(QFileSystemModel::FilePathRole).toString();
                                 // Removing the path first moves a file that is picked again to
                                 // the end: A, B and then A again gives B, A.
                                 picked.removeAll(path);
                                 picked.append(path);
                             }
                         });
    }
    if (dialog.exec() != QDialog::Accepted)
        return {};
    // The panel's own answer decides which files are returned, and `picked` only decides their
    // order. A folder selected along the way is dropped here unless the panel returns it.
    return inClickOrder(dialog.selectedFiles(), picked);
}

} // namespace

// Works in two passes: first the clicked paths that were really chosen, then the chosen ones not
// yet listed. With a, b, c chosen and c, x, a clicked, the result is c, a, b: x was not chosen,
// and b was never clicked. `clicked` should hold each path once, at the place of its last pick, as
// the panel's handler above keeps it.
QStringList inClickOrder(const QStringList& chosen, const QStringList& clicked)
{
    QStringList ordered;
    for (const QString& path : clicked) {
        if (chosen.contains(path) && !ordered.contains(path))
            ordered.append(path);
    }
    for (const QString& path : chosen) {
        if (!ordered.contains(path))
            ordered.append(path);
    }
    return ordered;
}

// Runs from the constructor, so a caller can replace single hooks afterwards. The presenter is
// looked up when a dialog opens, not when the hook is installed, so a page that has gone since
// then gives a dialog without a parent.
void ToolsRouter::installDesktopHooks()
{
    hooks.pickFiles = [this](const ToolFilePick& pick) {
        if (pick.multiple)
            return pickSeveralInClickOrder(m_presenter, pick);
        const QString path = QFileDialog::getOpenFileName(m_presenter, pick.title, QString(), pick.filter);
        // A cancelled panel gives an empty path, which must become an empty list and not a list
        // holding one empty name.
        return path.isEmpty() ? QStringList() : QStringList{path};
    };
    hooks.promptPassword = [this](const QString& path) -> std::optional<QString> {
        QInputDialog dialog(m_presenter);
        dialog.setWindowTitle(QFileInfo(path).fileName());
        dialog.setLabelText(Strings::toolsPromptPassword());
        dialog.setTextEchoMode(QLineEdit::Password);
        // The catalog's own words, not the toolkit's, so they follow the interface language.
        dialog.setOkButtonText(mnemonicSafe(Strings::commonOK()));
        dialog.setCancelButtonText(mnemonicSafe(Strings::commonCancel()));
        // No value means the user cancelled. An empty text means OK was pressed with nothing
        // typed, which still counts as an answer.
        if (dialog.exec() != QDialog::Accepted)
            return std::nullopt;
        return dialog.textValue();
    };
    hooks.askResultPassword = [this](const QString& error) { return askForResultPassword(m_presenter, error); };
    hooks.showError = [this](const QString& message) {
        QMessageBox box(QMessageBox::Warning, Strings::toolsErrTitle(), Strings::toolsErrTitle(), QMessageBox::NoButton,
                        m_presenter);
        box.setInformativeText(message);
        // The box is created without standard buttons and gets its one button here. As the escape
        // button it also lets Escape and the window's close button dismiss the box.
        box.setEscapeButton(box.addButton(mnemonicSafe(Strings::commonOK()), QMessageBox::AcceptRole));
        box.exec();
    };
    hooks.showNotice = [this](const QString& message) {
        QMessageBox box(QMessageBox::Information, Strings::toolsTitle(), message, QMessageBox::NoButton, m_presenter);
        box.setEscapeButton(box.addButton(mnemonicSafe(Strings::commonOK()), QMessageBox::AcceptRole));
        box.exec();
    };
    hooks.showOptions = [this](const ToolTask& task, const ToolOptionsRequest& request) {
        if (m_presenter) // a page that has gone shows nothing
            presentToolOptionsSheet(m_presenter, task, request);
    };
    hooks.showResult = [this](const ToolResultReport& report, const QStringList& outputs) {
        presentResult(report, outputs);
    };
}

// Shows the alert, waits for it to close, and then acts on the button that was pressed; Done needs
// no action. The open button is tested for null first, so that a missing button cannot match a
// missing click. It is offered for a single output only, so front() is the file the alert names,
// and it is opened without a launch action.
void ToolsRouter::presentResult(const ToolResultReport& report, const QStringList& outputs)
{
    ToolResultAlert alert(report, m_presenter);
    alert.exec();
    if (alert.clickedButton() == alert.revealButton())
        FileManagerReveal::showInFolder(outputs);
    else if (alert.openButton() && alert.clickedButton() == alert.openButton() && onOpenEditor)
        onOpenEditor(outputs.front(), std::nullopt);
}

} // namespace davu
