#pragma once
// The receiver of menu commands in the window in front: each window answers
// the commands it knows and says which are enabled, titled or checked.
#include "editor/CommandTable.h"
#include "editor/EditorTab.h"
#include "model/EditorTool.h"

#include <QMetaType>
#include <QString>

#include <optional>

namespace davu {

// The represented object of a Tools menu item: the tool and the category it
// was listed under (none for select and multi-select).
struct ToolMenuBox {
    EditorTool tool;
    std::optional<EditorTab> tab;
};

// One menu command as the responder sees it: the command of the table the
// item sends, the tool of a Tools item, and for validation what the item
// shows.
struct MenuCommand {
    CommandId id;
    std::optional<ToolMenuBox> toolBox;
    // Validation may set these.
    QString title;
    bool checked = false;

    static MenuCommand of(CommandId id) { return MenuCommand{id}; }
};

class MenuResponder {
public:
    virtual ~MenuResponder() = default;
    // Whether the command is available now; may change its title and check.
    virtual bool validateMenuCommand(MenuCommand& command) = 0;
    // Carries the command out; false when the window does not answer it.
    virtual bool performMenuCommand(const MenuCommand& command) = 0;
};

} // namespace davu

Q_DECLARE_METATYPE(davu::ToolMenuBox)
