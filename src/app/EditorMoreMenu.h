#pragma once
// The editor's More menu: document-level commands (go to page, save a copy,
// share, export flattened, reduce file size, print, protect, annotation
// list), built anew for every showing. Its items are always enabled; each
// command checks its own preconditions. The items hold the editor weakly, so
// an open menu never keeps a closed editor alive.
#include <QIcon>
#include <QString>

#include <memory>
#include <vector>

class QMenu;

namespace davu {

class EditorViewController;

class EditorMoreMenu {
public:
    enum class Command { goToPage, saveCopy, share, exportFlattened, reduceSize, print, protect, annotationList };
    struct Entry {
        const QString& (*title)();
        const char* iconID;
        const char* shortcut; // empty: none
        Command command;
        bool separatorBefore = false;
    };

    // The rows in menu order.
    static const std::vector<Entry>& entries();
    static std::unique_ptr<QMenu> make(EditorViewController& editor);
    static void run(EditorViewController& editor, Command command);
    // The icon drawn at 20 × 20 points; none when the asset is missing.
    static QIcon itemIcon(const QString& iconID);
};

} // namespace davu
