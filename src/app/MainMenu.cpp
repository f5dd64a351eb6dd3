/*
 * Builds a window's menu bar from command ids and connects its command items to whatever answers
 * them. makeMainMenu first fills the menus, partly through shared builders whose items are still
 * unconnected, then wires those leftovers, and last hooks the opening and closing of the top
 * menus. A triggered item sends an application command straight to the shell handlers; any other
 * is offered to the window's responder and falls back to the shell when that declines. Opening a
 * menu validates its items against the same two in the same order, and closing it enables them
 * again.
 */
#include "app/MainMenu.h"

#include "app/RecentDocumentsMenu.h"
#include "app/ShellMenuCommands.h"
#include "design/WidgetText.h"
#include "editor/CommandMenuItems.h"
#include "editor/EditorTab.h"
#include "editor/MenuResponder.h"
#include "strings/Strings.h"

#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>

namespace davu::MainMenu {

using CommandMenuItems::addCommandItem;
using CommandMenuItems::addDisplayOptionsMenuItems;
using CommandMenuItems::commandOfItem;
using CommandMenuItems::makeArrangeMenu;
using CommandMenuItems::makeToolMenuItem;
using CommandMenuItems::menuCommandOf;
using CommandMenuItems::menuIcon;

namespace {

// A row of a menu: a command of the table, or a separator (none).
using Item = std::optional<CommandId>;
const Item separator;

// The window itself wins over its central widget. The lookup is repeated at each trigger and
// validation, so a central widget swapped after the menu was built is still found. Null when there
// is no window or neither implements the interface.
MenuResponder* responderOf(QMainWindow* window)
{
    if (!window)
        return nullptr;
    if (auto* responder = dynamic_cast<MenuResponder*>(window))
        return responder;
    return dynamic_cast<MenuResponder*>(window->centralWidget());
}

bool isApplicationCommand(CommandId id) { return CommandTable::traits(id).target == CommandTarget::application; }

// Connects an item to its command; an item that carries no command is left alone. The action is
// also the connection's context, so the connection ends with it.
void wire(QAction* action, QMainWindow* window, AppDelegate* delegate)
{
    const std::optional<CommandId> id = commandOfItem(action);
    if (!id)
        return;
    // The mark makes wireSubmenuActions pass over this item later; without it a second connection
    // would run the command twice per trigger.
    CommandMenuItems::markTargeted(action);
    QPointer<QMainWindow> weakWindow(window);
    const ShellMenuCommands shell(window, delegate);
    QObject::connect(action, &QAction::triggered, action, [action, weakWindow, shell, id = *id] {
        if (isApplicationCommand(id)) {
            shell.runCommand(id);
            return;
        }
        if (!weakWindow)
            return;
        MenuResponder* responder = responderOf(weakWindow);
        std::optional<MenuCommand> command = menuCommandOf(action);
        // Shortcuts fire without the menu opening: check again before acting.
        if (responder && command && responder->validateMenuCommand(*command)
            && responder->performMenuCommand(*command))
            return;
        // Reached when there is no responder, or it refuses or does not perform the command. With
        // no editor in front, performClose still closes the window here, while undo has no shell
        // handler and does nothing.
        shell.runCommand(id);
    });
}

void addItems(QMenu* menu, std::initializer_list<Item> items, QMainWindow* window, AppDelegate* delegate)
{
    for (const Item& row : items) {
        if (row)
            wire(addCommandItem(menu, *row), window, delegate);
        else
            menu->addSeparator();
    }
}

QMenu* subMenu(QMenu* parent, const QString& title) { return parent->addMenu(mnemonicSafe(title)); }

// Wires the items the shared builders made, at any depth, skipping those already wired. It passes
// no delegate, so a command that the delegate answers would do nothing if wired here; add those
// through addItems. makeMainMenu runs it on Edit, View and Tools only, so builder items placed in
// another menu need that menu in its loop.
void wireSubmenuActions(QMenu* menu, QMainWindow* window)
{
    for (QAction* action : menu->actions()) {
        if (action->menu()) {
            wireSubmenuActions(action->menu(), window);
        } else if (commandOfItem(action) && !CommandMenuItems::hasTarget(action)) {
            wire(action, window, nullptr);
        }
    }
}

} // namespace

// Undoes the disabling done by validate, submenus included, but leaves titles and check marks as
// they are. Application commands are skipped because validate does not touch them either.
static void enableForShortcuts(QMenu* menu)
{
    for (QAction* action : menu->actions()) {
        if (QMenu* sub = action->menu())
            enableForShortcuts(sub);
        else if (const std::optional<CommandId> id = commandOfItem(action); id && !isApplicationCommand(*id))
            action->setEnabled(true);
    }
}

QMenuBar* makeMainMenu(QMainWindow* window, AppDelegate* delegate)
{
    using C = CommandId;
    auto* bar = new QMenuBar(window);
    auto add = [window, delegate](QMenu* menu, std::initializer_list<Item> items) {
        addItems(menu, items, window, delegate);
    };

    // The application's own items sit in the File and Help menus on Linux;
    // the macOS-only items (Services, Hide, Show All, spelling) are left out.
    QMenu* file = bar->addMenu(mnemonicSafe(Strings::menuFile()));
    add(file, {C::newDocument, C::openDocument});
    file->addMenu(RecentDocumentsMenu::makeMenu(file));
    add(file, {separator, C::performClose, C::saveDocument, C::saveAsCopy, separator, C::exportFlattened,
               C::reduceSize, C::password, separator, C::share, C::revealInFileManager, separator, C::pageSetup,
               C::printDocument});
    file->addSeparator();
    add(file, {C::showSettings, separator, C::terminate});

    QMenu* edit = bar->addMenu(mnemonicSafe(Strings::menuEdit()));
    add(edit, {C::undo, C::redo, separator, C::cut, C::copy, C::paste, C::duplicateSelection, C::deleteSelection,
               C::selectAll, separator, C::copyAnnotationStyle, C::pasteAnnotationStyle, separator});
    makeArrangeMenu(subMenu(edit, Strings::selectionAlign()), true);
    add(edit, {C::bringToFront, C::sendToBack, C::toggleLock, C::saveAnnotationAsImage, separator});
    add(subMenu(edit, Strings::menuFind()), {C::findShow, C::findNext, C::findPrevious, C::findUseSelection});

    QMenu* view = bar->addMenu(mnemonicSafe(Strings::menuView()));
    add(view, {C::toggleSidebar, C::toggleInspector, C::showThumbnails, C::showOutline, C::annotationList,
               separator});
    // Ctrl+= zooms in too, through the same item.
    QAction* zoomIn = addCommandItem(view, C::zoomIn);
    // setShortcuts replaces the whole list, so the shortcut the item already has must be passed
    // again beside the new one.
    zoomIn->setShortcuts({zoomIn->shortcut(), QKeySequence(QStringLiteral("Ctrl+="))});
    wire(zoomIn, window, delegate);
    add(view, {C::zoomOut, C::fitWidth, C::fitPage, separator});
    addDisplayOptionsMenuItems(view);
    add(view, {C::displayOptions, separator, C::toggleFullScreen});

    QMenu* go = bar->addMenu(mnemonicSafe(Strings::menuGo()));
    add(go, {C::goBack, C::goForward, separator, C::previousPage, C::nextPage, C::firstPage, C::lastPage, separator,
             C::goToPage});

    QMenu* tools = bar->addMenu(mnemonicSafe(Strings::macMenuTools()));
    makeToolMenuItem(EditorTool::Kind::select, std::nullopt, tools);
    makeToolMenuItem(EditorTool::Kind::multiSelect, std::nullopt, tools);
    tools->addSeparator();
    for (const EditorTab tab : allEditorTabs) {
        const auto& list = editorTabTools(tab);
        // A tab with exactly one tool becomes a plain item in the Tools menu itself, since a
        // submenu would hold a single row; a tab with three tools gets a submenu of three.
        if (list.size() == 1) {
            makeToolMenuItem(list.front(), tab, tools)->setIcon(menuIcon(editorTabIconID(tab)));
            continue;
        }
        QMenu* category = subMenu(tools, editorTabTitle(tab));
        category->setIcon(menuIcon(editorTabIconID(tab)));
        for (const EditorTool& tool : list)
            makeToolMenuItem(tool, tab, category);
    }
    tools->addSeparator();
    // These two are added without wire; the wireSubmenuActions pass below connects them.
    addCommandItem(tools, C::pageManager)->setIcon(menuIcon(QStringLiteral("ui-pages")));
    addCommandItem(tools, C::allTools)->setIcon(menuIcon(QStringLiteral("ui-ellipsis")));

    QMenu* windowMenu = bar->addMenu(mnemonicSafe(Strings::menuWindow()));
    add(windowMenu, {C::performMiniaturize, C::performZoom, separator, C::showLibrary, separator,
                     C::arrangeInFront});

    QMenu* help = bar->addMenu(mnemonicSafe(Strings::menuHelp()));
    add(help, {C::openHelpCenter, C::openFAQ, separator, C::openWebsite, C::openPrivacy, C::openTerms,
               C::openContact, separator, C::checkForUpdates, C::about});

    // Items made by the shared builders go to the window in front too.
    for (QMenu* menu : {edit, view, tools})
        wireSubmenuActions(menu, window);
    for (QAction* top : bar->actions()) {
        if (QMenu* menu = top->menu()) {
            // Top menus are enough here, because validate and enableForShortcuts both descend into
            // submenus.
            QObject::connect(menu, &QMenu::aboutToShow, menu, [menu] { validate(menu); });
            // A disabled item's shortcut never fires, and what it needs may
            // come true while the menu is closed; shortcuts check again anyway.
            QObject::connect(menu, &QMenu::aboutToHide, menu, [menu] { enableForShortcuts(menu); });
        }
    }
    // The window takes ownership of the bar and deletes any menu bar set before.
    window->setMenuBar(bar);
    return bar;
}

void validate(QMenu* menu)
{
    // A QMenu is a popup and so its own window, which makes this cast fail; the walk up the
    // parents, from menu to menu bar to main window, finds the window. If none is found, only
    // commands with a shell handler end up enabled.
    auto* window = qobject_cast<QMainWindow*>(menu->window());
    for (QWidget* w = menu; w && !window; w = w->parentWidget())
        window = qobject_cast<QMainWindow*>(w);
    MenuResponder* responder = responderOf(window);
    for (QAction* action : menu->actions()) {
        if (QMenu* sub = action->menu()) {
            validate(sub);
            continue;
        }
        std::optional<MenuCommand> item = menuCommandOf(action);
        if (!item || isApplicationCommand(item->id))
            continue;
        // A reference, because the validators write the title and the check mark into the item,
        // and both are read below.
        MenuCommand& command = *item;
        // The window's own commands are always available; so are the display
        // settings, which the shell keeps while no editor answers them.
        const bool enabled = (responder && responder->validateMenuCommand(command))
                             || ShellMenuCommands::validateCommand(command);
        // The shell is asked only when the responder declines, so its stored display choice does
        // not overwrite a mark set by an editor that answered.
        action->setEnabled(enabled);
        if (!command.title.isEmpty())
            action->setText(mnemonicSafe(command.title));
        // Checkable only while checked, so clicking an unchecked item does not toggle it; the mark
        // appears at the next validation if the command then reports it.
        action->setCheckable(command.checked);
        action->setChecked(command.checked);
    }
}

// Searches depth first in menu order and returns null when no item matches. An action that opens a
// submenu is searched through, not compared itself.
QAction* findAction(QMenuBar* menuBar, CommandId id)
{
    // A std::function, so that the lambda can call itself through the captured reference.
    std::function<QAction*(const QList<QAction*>&)> search = [&](const QList<QAction*>& actions) -> QAction* {
        for (QAction* item : actions) {
            if (QMenu* sub = item->menu()) {
                if (QAction* found = search(sub->actions()))
                    return found;
            } else if (commandOfItem(item) == id) {
                return item;
            }
        }
        return nullptr;
    };
    return search(menuBar->actions());
}

} // namespace davu::MainMenu
