#pragma once
// One editor window: shows an opened file, hosts its EditorViewController, saves
// unsaved edits when the application quits, and reports its closing.
#include "editor/EditorDocumentOpener.h"
#include "model/EditorLaunchAction.h"

#include <QMainWindow>
#include <QMetaObject>
#include <QStringList>

#include <optional>

namespace davu {

class EditorViewController;

class EditorWindowController : public QMainWindow {
    Q_OBJECT
public:
    // `opened` is the file at `path`, already opened and unlocked.
    EditorWindowController(const QString& path, EditorDocumentOpener::Opened opened,
                           std::optional<EditorLaunchAction> action, QWidget* parent = nullptr);
    ~EditorWindowController() override;

    EditorViewController* editor() const { return m_editor; }

    // The window's size before any screen is known, and its limits.
    static constexpr QSize maximumInitialSize{1280, 820};
    static constexpr QSize fallbackScreenSize{1400, 860};
    static constexpr QSize minimumWindowSize{1000, 520};
    // The initial content size for a screen's available size (empty: none).
    static QSize initialSize(const QSize& availableScreenSize);

    // Set while the application quits (EditorLauncher::quit): closing then
    // asks the editor's quit check rather than its close check.
    void setQuitting(bool quitting) { m_quitting = quitting; }

signals:
    // Once, when the window closes (the launcher forgets it).
    void closed();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void windowWillClose();

    EditorViewController* m_editor = nullptr;
    QStringList m_fileAccess;
    QMetaObject::Connection m_terminateObserver;
    bool m_closed = false;
    bool m_quitting = false;
};

} // namespace davu
