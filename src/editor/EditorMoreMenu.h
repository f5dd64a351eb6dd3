#pragma once
// The editor's More menu: document-level commands (go to page, save a copy,
// share, export flattened, reduce file size, print, protect, annotation
// list), built anew for every showing from the command table: each row
// names a command, which it runs through the editor's chrome commands. Its
// items are always enabled; each command checks its own preconditions. The
// items hold the editor's side weakly, so an open menu never keeps a closed
// editor alive.
#include "editor/CommandTable.h"

#include <QIcon>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class QMenu;

namespace davu {


class EditorMoreMenu {
public:
    // The More menu's own title and icon for a command; the shortcut shown
    // is the command's.
    struct Entry {
        const QString& (*title)();
        const char* iconID;
        CommandId command;
        bool separatorBefore = false;
    };

    // The rows in menu order.
    static const std::vector<Entry>& entries();
    // Each entry runs its command through run.
    static std::unique_ptr<QMenu> make(std::function<void(CommandId)> run);
    // The icon drawn at 20 × 20 points; none when the asset is missing.
    static QIcon itemIcon(const QString& iconID);
};

} // namespace davu
