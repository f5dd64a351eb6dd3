/*
 * Runs the modal sheets that ask for, set, change and remove the document password, and hands the
 * outcome to the session. With no password in the session, the command goes straight to setting
 * one; otherwise a choice sheet and a check of the current password come first. Setting and
 * removing end alike: the session takes the new state, then edited is emitted, then a message is
 * requested.
 */
#include "editor/EditorSecurityController.h"

#include "editor/EditorCommands.h"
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

void EditorSecurityController::registerCommands(EditorCommands& commands)
{
    commands.add(
        CommandId::password, [this] { return !m_session.pdfDocument.isNull(); }, [this] { passwordCommand(); });
}

std::optional<QString> EditorSecurityController::askForOpenPassword(const std::function<bool(const QString&)>& unlock)
{
    // Only the file name reaches the sheet, so /a/b/report.pdf is passed as report.pdf; a document
    // without a path passes none.
    const QString path = m_session.pdfFileURL;
    PasswordUnlockSheet sheet(Strings::passwordOpenTitle(), Strings::passwordOpenMsg(),
                              path.isEmpty() ? std::nullopt : std::optional<QString>(QFileInfo(path).fileName()),
                              Strings::commonOpen(), unlock);
    emit sheetShown(sheet);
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
    emit sheetShown(manage);
    // The choice is read from result(), not from the modal response, and the sheet stays in scope
    // because it is read again after the password check.
    manage.runModal(m_host->window());
    if (manage.result() == PasswordManageSheet::Result::cancel)
        return;
    // The check compares with the password as it stood when the command began.
    const QString expected = *current;
    PasswordUnlockSheet check(Strings::passwordCurrentTitle(), Strings::passwordCurrentMsg(), std::nullopt,
                              Strings::commonContinue(), [expected](const QString& text) { return text == expected; });
    emit sheetShown(check);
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
    emit sheetShown(sheet);
    // An accepted but empty entry ends like a cancel: the session keeps the password it had and no
    // signal follows.
    if (sheet.runModal(m_host->window()) != DSSheetController::responseOK || sheet.password().isEmpty())
        return;
    m_session.choosePassword(sheet.password());
    emit edited();
    emit messageRequested(Strings::passwordSetDone(), Strings::passwordSetDoneMsg(), QStringLiteral("password"));
}

// Asks for nothing itself: the current password is confirmed in passwordCommand before this runs.
void EditorSecurityController::removeDocumentPassword()
{
    m_session.choosePassword(std::nullopt);
    emit edited();
    emit messageRequested(Strings::passwordRemovedDone(), Strings::passwordRemovedDoneMsg(), QStringLiteral("password"));
}

} // namespace davu
