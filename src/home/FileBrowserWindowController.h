#pragma once
// The home window. This first form offers opening a file, a new document
// and the recently opened files; the dashboard, library and settings pages
// grow here.
#include <QMainWindow>
#include <QStringList>

#include <functional>

class QListWidget;

namespace davu {

class FileBrowserWindowController : public QMainWindow {
    Q_OBJECT
public:
    struct Actions {
        std::function<void()> openWithPanel;
        std::function<void()> newDocument;
        std::function<void(const QString&)> openFile;
        std::function<QStringList()> recentDocuments;
    };

    explicit FileBrowserWindowController(Actions actions, QWidget* parent = nullptr);

    // Re-reads the recent documents (after an editor window closed).
    void refreshRecents();

private:
    Actions m_actions;
    QListWidget* m_recents = nullptr;
};

} // namespace davu
