#pragma once
// The document password: asked for when a protected file opens, and set,
// changed or removed by the password command. The password lives in the
// session, in memory only; saving encrypts with it.
#include <QString>

#include <functional>
#include <optional>

class QWidget;

namespace davu {

class EditorViewController;

class DSSheetController;
class EditorDocumentSession;

class EditorSecurityController {
public:
    // host: the editor's view; the sheets run over its window.
    EditorSecurityController(EditorDocumentSession& session, QWidget* host);

    // Fills the editor's side below from the editor window that owns this.
    void connectTo(EditorViewController& editor);

    // The editor's side.
    std::function<void(DSSheetController&)> sheetShown;
    std::function<void()> markEdited;
    std::function<void(const QString& title, const QString& message, const QString& iconID)> showMessage;

    // Asks for the password of a protected file until unlock accepts it.
    std::optional<QString> askForOpenPassword(const std::function<bool(const QString&)>& unlock);
    // Sets a password, or changes or removes the one there is after the
    // current password was entered.
    void passwordCommand();
    void setDocumentPassword();
    void removeDocumentPassword();

private:
    void shown(DSSheetController& sheet);

    EditorDocumentSession& m_session;
    QWidget* m_host = nullptr;
};

} // namespace davu
