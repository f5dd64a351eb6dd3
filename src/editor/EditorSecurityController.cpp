#include "editor/EditorSecurityController.h"

#include "editor/EditorViewController.h"
#include "editor/EditorAnnotationDialogs.h"
#include <QPointer>

#include "editor/EditorDocumentSession.h"

#include "editor/sheets/DSMessageSheet.h"
#include "editor/sheets/PasswordManageSheet.h"
#include "editor/sheets/PasswordSetSheet.h"
#include "editor/sheets/PasswordUnlockSheet.h"
#include "strings/Strings.h"

#include <QFileInfo>
#include <QWidget>

namespace davu {

EditorSecurityController::EditorSecurityController(EditorDocumentSession& session, QWidget* host)
    : m_session(session), m_host(host)
{
}

void EditorSecurityController::shown(DSSheetController& sheet)
{
    if (sheetShown)
        sheetShown(sheet);
}

std::optional<QString> EditorSecurityController::askForOpenPassword(const std::function<bool(const QString&)>& unlock)
{
    const QString path = m_session.pdfFileURL;
    PasswordUnlockSheet sheet(Strings::passwordOpenTitle(), Strings::passwordOpenMsg(),
                              path.isEmpty() ? std::nullopt : std::optional<QString>(QFileInfo(path).fileName()),
                              Strings::commonOpen(), unlock);
    shown(sheet);
    if (sheet.runModal(m_host->window()) != DSSheetController::responseOK)
        return std::nullopt;
    return sheet.password();
}

void EditorSecurityController::passwordCommand()
{
    const std::optional<QString> current = m_session.currentUserPassword;
    if (!current || current->isEmpty()) {
        setDocumentPassword();
        return;
    }
    PasswordManageSheet manage;
    shown(manage);
    manage.runModal(m_host->window());
    if (manage.result() == PasswordManageSheet::Result::cancel)
        return;
    // The check compares with the password as it stood when the command began.
    const QString expected = *current;
    PasswordUnlockSheet check(Strings::passwordCurrentTitle(), Strings::passwordCurrentMsg(), std::nullopt,
                              Strings::commonContinue(), [expected](const QString& text) { return text == expected; });
    shown(check);
    if (check.runModal(m_host->window()) != DSSheetController::responseOK)
        return;
    if (manage.result() == PasswordManageSheet::Result::change)
        setDocumentPassword();
    else
        removeDocumentPassword();
}

void EditorSecurityController::setDocumentPassword()
{
    PasswordSetSheet sheet(m_session.currentUserPassword.has_value());
    shown(sheet);
    if (sheet.runModal(m_host->window()) != DSSheetController::responseOK || sheet.password().isEmpty())
        return;
    m_session.choosePassword(sheet.password());
    markEdited();
    showMessage(Strings::passwordSetDone(), Strings::passwordSetDoneMsg(), QStringLiteral("password"));
}

void EditorSecurityController::removeDocumentPassword()
{
    m_session.choosePassword(std::nullopt);
    markEdited();
    showMessage(Strings::passwordRemovedDone(), Strings::passwordRemovedDoneMsg(), QStringLiteral("password"));
}

void EditorSecurityController::connectTo(EditorViewController& editor)
{
    sheetShown = [&editor](DSSheetController& sheet) {
        if (editor.onSheetShown)
            editor.onSheetShown(sheet);
    };
    markEdited = [&editor] { editor.markEdited(); };
    showMessage = [&editor](const QString& title, const QString& message, const QString& iconID) {
        editor.dialogs().showMessageSheet(title, message, iconID);
    };
    // The session may outlive the editor: the password is asked only while it is there.
    QPointer<EditorViewController> self(&editor);
    editor.session().requestPassword = [self](const std::function<bool(const QString&)>& unlock)
        -> std::optional<QString> { return self ? self->security().askForOpenPassword(unlock) : std::nullopt; };
}

} // namespace davu
