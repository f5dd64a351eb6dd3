#pragma once
// The menu bar every window carries, built in code. Application-level items
// go to the application delegate and the launcher; document and editing
// commands go to the window in front (its MenuResponder), which enables,
// titles and checks them each time a menu opens.
#include "app/EditorTab.h"

#include <QString>
#include <optional>

class QAction;
class QKeySequence;
class QMainWindow;
class QMenu;
class QMenuBar;

namespace davu {

class AppDelegate;
class MenuResponder;

namespace MainMenu {

// Builds the whole menu bar for window; delegate receives the
// application-level actions (it may be null in tests).
QMenuBar* makeMainMenu(QMainWindow* window, AppDelegate* delegate);

// The Arrange items (align, and distribute when asked), for the Edit menu
// and the annotation context menu.
void makeArrangeMenu(QMenu* menu, bool withDistribute);
// The Scroll Direction and Background submenus.
void addDisplayOptionsMenuItems(QMenu* menu);
QAction* makeToolMenuItem(const EditorTool& tool, std::optional<EditorTab> tab, QMenu* menu);

// An item that sends action with tag, as the main menu's items do.
QAction* addCommandItem(QMenu* menu, const QString& title, const QKeySequence& key, const char* action, int tag = 0);
// Gives every command item of menu and its submenus (any depth) the responder
// as target: validated now, as when a menu opens, and run when chosen.
void setMissingMenuTargets(QMenu* menu, MenuResponder* responder);

// The command name an item sends (as in "undo:"), empty for none.
QString actionName(const QAction* action);
// Finds the first item of menuBar (searching submenus) that sends action.
QAction* findAction(QMenuBar* menuBar, const QString& action, int tag = 0);
// Runs the validation of every item of menu as if it were opening.
void validate(QMenu* menu);

} // namespace MainMenu
} // namespace davu
