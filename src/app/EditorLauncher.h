#pragma once
// The process-wide owner of the open editor windows. Every way of opening a
// PDF ends in open(): it records the file as recent, fronts the window that
// already shows the same file (by any of its names: a symbolic or a hard
// link), or opens a new one.
#include "app/AppDelegate.h"
#include "editor/EditorDocumentOpener.h"
#include "model/EditorLaunchAction.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <optional>
#include <vector>

namespace davu {


class EditorWindowController;

class EditorLauncher : public QObject {
    Q_OBJECT
public:
    static EditorLauncher& shared();

    // Null when the path is refused (not a .pdf by extension), the file
    // cannot be opened (the user is told why) or its password is not given;
    // only a file that opens is recorded as recent.
    EditorWindowController* open(const QString& path, std::optional<EditorLaunchAction> action = std::nullopt);
    void openWithPanel();
    // A new blank PDF in the Documents folder, opened; its path or none.
    std::optional<QString> newDocument();

    bool hasOpenedAny() const { return m_hasOpenedAny; }
    std::vector<EditorWindowController*> windows() const;
    // The library renamed the file or folder `from` to `to`: every window
    // showing that file, or a file in that folder, goes on under the new
    // name (its title, and where its next save goes).
    void followMove(const QString& from, const QString& to);

    static bool isPdfPath(const QString& path);

    // How files are opened and how a failure or a password prompt is shown.
    EditorDocumentOpener& opener() { return m_opener; }

    // A file that does not open: says so, and where Repair would recover
    // pages of it (`repairablePages`), says it is damaged and offers
    // Repair, which then runs on it.
    void showUnopenable(const QString& path, int repairablePages);
    // Repair on the file, as the Tools page runs it (the repaired copy in
    // Documents), then the repaired copy opened in an editor, with what
    // Repair could not keep said over it.
    void repairFile(const QString& path);

    // Quits the application (File › Quit): each window is asked once
    // whether it may close, as quitting asks it (EditorSaveController::
    // quitCheck), and the application quits when all did; the windows that
    // did not close stay as they were.
    void quit();

    // Receives the application-level menu commands of new windows.
    void setMenuDelegate(AppDelegate* delegate) { m_menuDelegate = delegate; }
    AppDelegate* menuDelegate() const { return m_menuDelegate; }

signals:
    // Posted after an editor window has closed and left windows().
    void editorDidClose();

private:
    explicit EditorLauncher(QObject* parent = nullptr);
    void forget(EditorWindowController* controller);

    std::vector<QPointer<EditorWindowController>> m_windows;
    bool m_hasOpenedAny = false;
    EditorDocumentOpener m_opener;
    QPointer<AppDelegate> m_menuDelegate;
};

} // namespace davu
