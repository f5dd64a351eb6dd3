#pragma once
// The menu bar every window carries, built from the command table.
// Application-level items go to the application's handlers
// (ShellMenuCommands); document and editing commands go to the window in
// front (its MenuResponder), which enables, titles and checks them each time
// a menu opens, and the window's own commands to the shell's handlers when
// the window does not answer them. The items themselves are made by
// CommandMenuItems.
#include "editor/CommandTable.h"

#include <QString>
#include <optional>

class QAction;
class QMainWindow;
class QMenu;
class QMenuBar;

namespace davu {

class AppDelegate;

namespace MainMenu {

// Builds the whole menu bar for window; delegate receives the
// application-level actions (it may be null in tests).
QMenuBar* makeMainMenu(QMainWindow* window, AppDelegate* delegate);

// Finds the first item of menuBar (searching submenus) that sends the
// command.
QAction* findAction(QMenuBar* menuBar, CommandId id);
// Runs the validation of every item of menu as if it were opening.
void validate(QMenu* menu);

} // namespace MainMenu
} // namespace davu
