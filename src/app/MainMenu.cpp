#include "app/MainMenu.h"

#include "app/AppDelegate.h"
#include "app/EditorLauncher.h"
#include "app/RecentDocumentsMenu.h"
#include "design/WidgetText.h"
#include "editor/CommandMenuItems.h"
#include "editor/EditorTab.h"
#include "editor/MenuResponder.h"
#include "strings/Strings.h"

#include <QApplication>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>

namespace davu::MainMenu {

using CommandMenuItems::addCommandItem;
using CommandMenuItems::addDisplayOptionsMenuItems;
using CommandMenuItems::applicationName;
using CommandMenuItems::commandOfItem;
using CommandMenuItems::makeArrangeMenu;
using CommandMenuItems::makeToolMenuItem;
using CommandMenuItems::menuCommandOf;
using CommandMenuItems::menuIcon;

namespace {

// A row of a menu: a command of the table, or a separator (none).
using Item = std::optional<CommandId>;
const Item separator;

MenuResponder* responderOf(QMainWindow* window)
{
    if (!window)
        return nullptr;
    if (auto* responder = dynamic_cast<MenuResponder*>(window))
        return responder;
    return dynamic_cast<MenuResponder*>(window->centralWidget());
}

bool isApplicationCommand(CommandId id) { return CommandTable::traits(id).target == CommandTarget::application; }
bool isWindowCommand(CommandId id) { return CommandTable::traits(id).target == CommandTarget::window; }

// Window commands every window answers itself.
void performWindowCommand(QMainWindow* window, CommandId id)
{
    switch (id) {
    case CommandId::performClose: window->close(); return;
    case CommandId::performMiniaturize: window->showMinimized(); return;
    case CommandId::performZoom: window->isMaximized() ? window->showNormal() : window->showMaximized(); return;
    case CommandId::toggleFullScreen:
        window->isFullScreen() ? window->showNormal() : window->showFullScreen();
        return;
    case CommandId::arrangeInFront:
        for (QWidget* top : QApplication::topLevelWidgets()) {
            if (top->isVisible() && top->isWindow() && !top->isMinimized())
                top->raise();
        }
        window->activateWindow();
        return;
    default: return;
    }
}

void performApplicationCommand(QMainWindow* window, AppDelegate* delegate, CommandId id)
{
    switch (id) {
    case CommandId::about:
        QMessageBox::about(window, Strings::format(Strings::menuAbout(), applicationName()),
                           QStringLiteral("%1 %2").arg(applicationName(), QApplication::applicationVersion()));
        return;
    case CommandId::terminate:
        QApplication::closeAllWindows();
        QApplication::quit();
        return;
    case CommandId::newDocument: EditorLauncher::shared().newDocument(); return;
    case CommandId::openDocument: EditorLauncher::shared().openWithPanel(); return;
    default:
        if (delegate)
            delegate->performApplicationAction(id);
        return;
    }
}

void wire(QAction* action, QMainWindow* window, AppDelegate* delegate)
{
    const std::optional<CommandId> id = commandOfItem(action);
    if (!id)
        return;
    const bool application = isApplicationCommand(*id);
    CommandMenuItems::markTargeted(action);
    action->setProperty("davuApplication", application);
    QPointer<QMainWindow> weakWindow(window);
    QPointer<AppDelegate> weakDelegate(delegate);
    QObject::connect(action, &QAction::triggered, action, [action, weakWindow, weakDelegate, id = *id, application] {
        if (application) {
            performApplicationCommand(weakWindow, weakDelegate, id);
            return;
        }
        if (!weakWindow)
            return;
        MenuResponder* responder = responderOf(weakWindow);
        MenuCommand command = menuCommandOf(action);
        // Shortcuts fire without the menu opening: check again before acting.
        if (responder && responder->validateMenuCommand(command) && responder->performMenuCommand(command))
            return;
        performWindowCommand(weakWindow, id);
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

static void enableForShortcuts(QMenu* menu)
{
    for (QAction* action : menu->actions()) {
        if (QMenu* sub = action->menu())
            enableForShortcuts(sub);
        else if (commandOfItem(action) && !action->property("davuApplication").toBool())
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
            QObject::connect(menu, &QMenu::aboutToShow, menu, [menu] { validate(menu); });
            // A disabled item's shortcut never fires, and what it needs may
            // come true while the menu is closed; shortcuts check again anyway.
            QObject::connect(menu, &QMenu::aboutToHide, menu, [menu] { enableForShortcuts(menu); });
        }
    }
    window->setMenuBar(bar);
    return bar;
}

void validate(QMenu* menu)
{
    auto* window = qobject_cast<QMainWindow*>(menu->window());
    for (QWidget* w = menu; w && !window; w = w->parentWidget())
        window = qobject_cast<QMainWindow*>(w);
    MenuResponder* responder = responderOf(window);
    for (QAction* action : menu->actions()) {
        if (QMenu* sub = action->menu()) {
            validate(sub);
            continue;
        }
        const std::optional<CommandId> id = commandOfItem(action);
        if (!id || isApplicationCommand(*id))
            continue;
        MenuCommand command = menuCommandOf(action);
        const bool enabled = (responder && responder->validateMenuCommand(command)) || isWindowCommand(*id);
        action->setEnabled(enabled);
        if (!command.title.isEmpty())
            action->setText(mnemonicSafe(command.title));
        action->setCheckable(command.checked);
        action->setChecked(command.checked);
    }
}

QAction* findAction(QMenuBar* menuBar, CommandId id)
{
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

QAction* findAction(QMenuBar* menuBar, const QString& action, int tag)
{
    const std::optional<CommandId> id = CommandTable::find(action, tag);
    return id ? findAction(menuBar, *id) : nullptr;
}

} // namespace davu::MainMenu
