#pragma once
// Menu items that send a command of the command table: how they are made,
// marked and read back, for the menu bar and the editor's own menus (More,
// title bar, context menus) alike. An item carries its command as a
// property; whoever builds the menu decides where it is sent.
#include "editor/CommandTable.h"
#include "editor/EditorTab.h"
#include "editor/MenuResponder.h"

#include <QIcon>
#include <QString>
#include <optional>

class QAction;
class QKeySequence;
class QMenu;

namespace davu::CommandMenuItems {

// The name titles with "%@" show: the application's, or Davu ROR before it
// is set.
QString applicationName();

// An item that sends the command, with the table's title unless title is
// given, and key as its shortcut.
QAction* addCommandItem(QMenu* menu, CommandId id, const QKeySequence& key, const QString& title = {});
// An item with the table's title and shortcut.
QAction* addCommandItem(QMenu* menu, CommandId id);

// The Arrange items (align, and distribute when asked), for the Edit menu
// and the annotation context menu.
void makeArrangeMenu(QMenu* menu, bool withDistribute);
// The Scroll Direction and Background submenus.
void addDisplayOptionsMenuItems(QMenu* menu);
QAction* makeToolMenuItem(const EditorTool& tool, std::optional<EditorTab> tab, QMenu* menu);
// A tool icon at menu size; empty for an unknown icon.
QIcon menuIcon(const QString& iconID);

// Gives every command item of menu and its submenus (any depth) that has no
// target yet the responder as target: validated now, as when a menu opens,
// and run when chosen.
void setMissingMenuTargets(QMenu* menu, MenuResponder* responder);

// The command an item sends; none for an item that sends none.
std::optional<CommandId> commandOfItem(const QAction* action);
// The command as a responder sees it, with the tool of a Tools item; none
// for an item that sends none.
std::optional<MenuCommand> menuCommandOf(const QAction* action);
// Marks an item that runs the command by its own means (a closure item of
// the More menu or the title bar), so that walks of the menus know it.
void markCommandItem(QAction* action, CommandId id);
// Whether an item already has its target (it is left alone by the walks
// that give targets), and marking it so.
bool hasTarget(const QAction* action);
void markTargeted(QAction* action);

} // namespace davu::CommandMenuItems
