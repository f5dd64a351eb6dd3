#pragma once
// The document password: asked for when a protected file opens, and set,
// changed or removed by the password command. The password lives in the
// session, in memory only; saving encrypts with it.
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

class QWidget;

namespace davu {

class DSSheetController;
class EditorCommands;
class EditorDocumentSession;

class EditorSecurityController : public QObject {
    Q_OBJECT
public:
    // host: the editor's view; the sheets run over its window.
    EditorSecurityController(EditorDocumentSession& session, QWidget* host);
    // Registers the Password command, which the password tool runs too.
    void registerCommands(EditorCommands& commands);

    // Asks for the password of a protected file until unlock accepts it.
    std::optional<QString> askForOpenPassword(const std::function<bool(const QString&)>& unlock);
    // Sets a password, or changes or removes the one there is after the
    // current password was entered.
    void passwordCommand();
    void setDocumentPassword();
    void removeDocumentPassword();

signals:
    // Every sheet just before it runs.
    void sheetShown(DSSheetController& sheet);
    // The password was set or removed: saving writes it.
    void edited();
    void messageRequested(const QString& title, const QString& message, const QString& iconID);

private:

    EditorDocumentSession& m_session;
    QWidget* m_host = nullptr;
};

} // namespace davu
