#pragma once
// The menu bar every window carries, built from the command table.
// Application-level items go to the application delegate and the launcher;
// document and editing commands go to the window in front (its
// MenuResponder), which enables, titles and checks them each time a menu
// opens.
#include "editor/CommandTable.h"
#include "editor/EditorTab.h"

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

// An item that sends the command, as the main menu's items do, with the
// table's title unless title is given, and key as its shortcut.
QAction* addCommandItem(QMenu* menu, CommandId id, const QKeySequence& key, const QString& title = {});
// An item with the table's title and shortcut.
QAction* addCommandItem(QMenu* menu, CommandId id);
// Gives every command item of menu and its submenus (any depth) the responder
// as target: validated now, as when a menu opens, and run when chosen.
void setMissingMenuTargets(QMenu* menu, MenuResponder* responder);

// The command an item sends; none for an item that sends none.
std::optional<CommandId> commandOfItem(const QAction* action);
// Marks an item that runs the command by its own means (a closure item of
// the More menu or the title bar), so that walks of the menus know it.
void markCommandItem(QAction* action, CommandId id);
// The selector of the command an item sends (as in "undo:"), empty for none.
QString actionName(const QAction* action);
// Finds the first item of menuBar (searching submenus) that sends the
// command, given by id or by selector and tag.
QAction* findAction(QMenuBar* menuBar, CommandId id);
QAction* findAction(QMenuBar* menuBar, const QString& action, int tag = 0);
// Runs the validation of every item of menu as if it were opening.
void validate(QMenu* menu);

} // namespace MainMenu
} // namespace davu
