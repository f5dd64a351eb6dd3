#pragma once
// What the editor's share, copy and export commands ask of the person at the
// screen: a save panel, an alert with buttons, the share menu and the file
// manager. Each is a closure so the flows run without a person in tests;
// EditorViewController fills in the real dialogs.
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QMenu;
class QWidget;

namespace davu {

struct EditorAlert {
    QString message;
    QString informativeText;
    QStringList buttons; // in order; the first is the default
    bool operator==(const EditorAlert&) const = default;
};

struct EditorExportPrompts {
    // A save panel for PDF files: its title and the proposed path (folder and
    // name); the chosen path, or none when cancelled.
    std::function<std::optional<QString>(const QString& title, const QString& proposedPath)> chooseSavePath;
    // Runs an alert; the index of the button pressed (-1: none).
    std::function<int(const EditorAlert& alert)> showAlert;
    // Pops up the share menu at the anchor (the editor made it; it deletes
    // itself when closed).
    std::function<void(QMenu* menu, QWidget* anchor)> showShareMenu;
    // Shows the file selected in the file manager.
    std::function<void(const QString& path)> revealInFolder;
};

// The desktop's alert for showAlert, modal over parent's window: the first
// button is the default and Escape presses the last ("Done", "OK").
int runEditorAlertBox(const EditorAlert& alert, QWidget* parent);

} // namespace davu
