#pragma once
// The answers of the application and of every main window to their commands
// of the command table (new, open, settings, quit, the help pages; close,
// minimise, zoom, full screen, bring all to front; the scroll direction and
// page colour, stored for the next editor while no editor is in front), one
// handler per command as the editor keeps its own. The menu bar runs them;
// they are always available.
#include "editor/CommandTable.h"
#include "editor/MenuResponder.h"

#include <QPointer>

class QMainWindow;

namespace davu {

class AppDelegate;

class ShellMenuCommands {
public:
    // window: the window whose menu bar sends the commands; delegate: the
    // application's (null in tests: the commands it answers then do nothing).
    ShellMenuCommands(QMainWindow* window, AppDelegate* delegate);

    // Whether the application or the window has a handler for the command.
    static bool answersCommand(CommandId id);
    // Whether the command is available here (the same as answersCommand);
    // checks a display item whose choice is the stored one.
    static bool validateCommand(MenuCommand& command);
    // Carries the command out; false when it is not an application or
    // window command.
    bool runCommand(CommandId id) const;

private:
    QPointer<QMainWindow> m_window;
    QPointer<AppDelegate> m_delegate;
};

} // namespace davu
