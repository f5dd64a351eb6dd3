#pragma once
// The editor's answers to the commands of the command table: for each one it
// knows, whether it is available now (with the title and check its item
// shows) and what it does. The editor window forwards its menu commands here;
// the title bar, the More menu and the tool row run commands through it too.
#include "editor/CommandTable.h"
#include "editor/MenuResponder.h"

namespace davu {

struct EditorServices;

class EditorMenuCommands {
public:
    // The commands act on the editor's document, selection, views and panels;
    // services is the window's, filled by the time a command runs.
    explicit EditorMenuCommands(const EditorServices& services);

    // Whether the editor has a handler for the command.
    static bool answersCommand(CommandId id);
    // Whether the command is available now; may change its title and check.
    bool validateMenuCommand(MenuCommand& command);
    // Carries the command out; false when the editor does not answer it.
    bool performMenuCommand(const MenuCommand& command);
    // Runs a command of the table as if its item were chosen (unvalidated:
    // each command checks for itself); false when the editor has no answer.
    bool runCommand(CommandId id);

private:
    const EditorServices& m_services;
};

} // namespace davu
