// The document password: asked for when a protected file opens, and set,
// changed or removed by the password command. The password lives in memory
// only; saving encrypts with it.
#include "app/EditorViewController.h"

#include "editor/DSMessageSheet.h"
#include "editor/PasswordManageSheet.h"
#include "editor/PasswordSetSheet.h"
#include "editor/PasswordUnlockSheet.h"
#include "strings/Strings.h"

#include <QFileInfo>

namespace davu {

// Asks for the password when a document opens, and lets the user set, change or remove it.
// passwordCommand chooses the path from m_session.currentUserPassword: with none it goes straight
// to setting one, otherwise the user picks an action and enters the current password first.
// Setting and removing change the session's password and mark the document as edited; they write
// no file themselves. onSheetShown, when set, receives each password sheet just before it runs
// modally.
std::optional<QString> EditorViewController::askForOpenPassword(const std::function<bool(const QString&)>& unlock)
{
    const QString path = pdfFileURL();
    PasswordUnlockSheet sheet(Strings::passwordOpenTitle(), Strings::passwordOpenMsg(),
                              path.isEmpty() ? std::nullopt : std::optional<QString>(QFileInfo(path).fileName()),
                              Strings::commonOpen(), unlock);
    if (onSheetShown)
        onSheetShown(sheet);
    if (sheet.runModal(window()) != DSSheetController::responseOK)
        return std::nullopt;
    return sheet.password();
}

void EditorViewController::passwordCommand()
{
    const std::optional<QString> current = m_session.currentUserPassword;
    // An empty password counts as none, so there is nothing to confirm or remove.
    if (!current || current->isEmpty()) {
        setDocumentPassword();
        return;
    }
    PasswordManageSheet manage;
    if (onSheetShown)
        onSheetShown(manage);
    manage.runModal(window());
    if (manage.result() == PasswordManageSheet::Result::cancel)
        return;
    // The check compares with the password as it stood when the command began.
    const QString expected = *current;
    // The comparison is exact, including case, and works on its own copy of the password.
    PasswordUnlockSheet check(Strings::passwordCurrentTitle(), Strings::passwordCurrentMsg(), std::nullopt,
                              Strings::commonContinue(), [expected](const QString& text) { return text == expected; });
    if (onSheetShown)
        onSheetShown(check);
    if (check.runModal(window()) != DSSheetController::responseOK)
        return;
    // Cancel has already returned, so whatever is not a change is a removal.
    if (manage.result() == PasswordManageSheet::Result::change)
        setDocumentPassword();
    else
        removeDocumentPassword();
}

void EditorViewController::setDocumentPassword()
{
    PasswordSetSheet sheet(m_session.currentUserPassword.has_value());
    if (onSheetShown)
        onSheetShown(sheet);
    // An empty entry is treated like a cancel and leaves the old password in place; removal has
    // its own path.
    if (sheet.runModal(window()) != DSSheetController::responseOK || sheet.password().isEmpty())
        return;
    m_session.currentUserPassword = sheet.password();
    markEdited();
    showMessageSheet(Strings::passwordSetDone(), Strings::passwordSetDoneMsg(), QStringLiteral("password"));
}

void EditorViewController::removeDocumentPassword()
{
    // With no value left, the next passwordCommand goes directly to setDocumentPassword.
    m_session.currentUserPassword.reset();
    markEdited();
    showMessageSheet(Strings::passwordRemovedDone(), Strings::passwordRemovedDoneMsg(), QStringLiteral("password"));
}

} // namespace davu
