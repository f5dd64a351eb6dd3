#include "app/MainMenu.h"

#include "app/AppDelegate.h"
#include "app/EditorLauncher.h"
#include "app/MenuResponder.h"
#include "app/RecentDocumentsMenu.h"
#include "design/DesignIcons.h"
#include "design/WidgetText.h"
#include "strings/Strings.h"
#include "tools/ToolIconID.h"

#include <QApplication>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>

namespace davu::MainMenu {
namespace {

const char* const actionProperty = "davuAction";
const char* const tagProperty = "davuTag";
const char* const toolProperty = "davuTool";

using Title = const QString& (*)();

struct Item {
    Title title;      // null: a separator
    const char* key;  // a QKeySequence in portable form, or ""
    const char* action;
    int tag = 0;
};

QString applicationName()
{
    const QString name = QApplication::applicationName();
    return name.isEmpty() ? QStringLiteral("Davu ROR") : name;
}

MenuResponder* responderOf(QMainWindow* window)
{
    if (!window)
        return nullptr;
    if (auto* responder = dynamic_cast<MenuResponder*>(window))
        return responder;
    return dynamic_cast<MenuResponder*>(window->centralWidget());
}

MenuCommand commandOf(const QAction* action)
{
    MenuCommand command;
    command.action = actionName(action);
    command.tag = action->property(tagProperty).toInt();
    const QVariant tool = action->property(toolProperty);
    if (tool.isValid())
        command.toolBox = tool.value<ToolMenuBox>();
    return command;
}

// Window commands every window answers itself.
bool performWindowCommand(QMainWindow* window, const QString& name)
{
    if (name == QLatin1String("performClose:"))
        window->close();
    else if (name == QLatin1String("performMiniaturize:"))
        window->showMinimized();
    else if (name == QLatin1String("performZoom:"))
        window->isMaximized() ? window->showNormal() : window->showMaximized();
    else if (name == QLatin1String("toggleFullScreen:"))
        window->isFullScreen() ? window->showNormal() : window->showFullScreen();
    else if (name == QLatin1String("arrangeInFront:")) {
        for (QWidget* top : QApplication::topLevelWidgets()) {
            if (top->isVisible() && top->isWindow() && !top->isMinimized())
                top->raise();
        }
        window->activateWindow();
    } else
        return false;
    return true;
}

bool isWindowCommand(const QString& name)
{
    static const QStringList names{QStringLiteral("performClose:"), QStringLiteral("performMiniaturize:"),
                                   QStringLiteral("performZoom:"), QStringLiteral("toggleFullScreen:"),
                                   QStringLiteral("arrangeInFront:")};
    return names.contains(name);
}

void performApplicationCommand(QMainWindow* window, AppDelegate* delegate, const QString& name)
{
    if (name == QLatin1String("orderFrontStandardAboutPanel:")) {
        QMessageBox::about(window, Strings::format(Strings::menuAbout(), applicationName()),
                           QStringLiteral("%1 %2").arg(applicationName(), QApplication::applicationVersion()));
    } else if (name == QLatin1String("terminate:")) {
        QApplication::closeAllWindows();
        QApplication::quit();
    } else if (name == QLatin1String("newDocument:")) {
        EditorLauncher::shared().newDocument();
    } else if (name == QLatin1String("openDocument:")) {
        EditorLauncher::shared().openWithPanel();
    } else if (delegate) {
        delegate->performApplicationAction(name);
    }
}

void wire(QAction* action, QMainWindow* window, AppDelegate* delegate, bool application)
{
    action->setProperty("davuWired", true);
    action->setProperty("davuApplication", application);
    QPointer<QMainWindow> weakWindow(window);
    QPointer<AppDelegate> weakDelegate(delegate);
    QObject::connect(action, &QAction::triggered, action, [action, weakWindow, weakDelegate, application] {
        const QString name = actionName(action);
        if (application) {
            performApplicationCommand(weakWindow, weakDelegate, name);
            return;
        }
        if (!weakWindow)
            return;
        MenuResponder* responder = responderOf(weakWindow);
        MenuCommand command = commandOf(action);
        // Shortcuts fire without the menu opening: check again before acting.
        if (responder && responder->validateMenuCommand(command) && responder->performMenuCommand(command))
            return;
        performWindowCommand(weakWindow, name);
    });
}

QAction* addItem(QMenu* menu, const QString& title, const char* key, const char* action, int tag = 0)
{
    auto* item = menu->addAction(mnemonicSafe(title));
    if (key && *key)
        item->setShortcut(QKeySequence(QString::fromLatin1(key)));
    item->setProperty(actionProperty, QString::fromLatin1(action));
    item->setProperty(tagProperty, tag);
    return item;
}

void addItems(QMenu* menu, std::initializer_list<Item> items, QMainWindow* window, AppDelegate* delegate,
              bool application)
{
    for (const Item& row : items) {
        if (!row.title) {
            menu->addSeparator();
            continue;
        }
        QString title = row.title();
        if (title.contains(QLatin1String("%@")))
            title = Strings::format(title, applicationName());
        wire(addItem(menu, title, row.key, row.action, row.tag), window, delegate, application);
    }
}

QIcon menuIcon(const QString& iconID)
{
    const IconImage image = toolIconImage(iconID, false);
    if (image.isNull())
        return {};
    return QIcon(QPixmap::fromImage(image.toImage(QSizeF(16, 16), 2.0)));
}

QMenu* subMenu(QMenu* parent, const QString& title)
{
    QMenu* menu = parent->addMenu(mnemonicSafe(title));
    return menu;
}

void wireSubmenuActions(QMenu* menu, QMainWindow* window)
{
    for (QAction* action : menu->actions()) {
        if (action->menu()) {
            wireSubmenuActions(action->menu(), window);
        } else if (!actionName(action).isEmpty() && !action->property("davuWired").toBool()) {
            action->setProperty("davuWired", true);
            wire(action, window, nullptr, false);
        }
    }
}

} // namespace

QString actionName(const QAction* action) { return action->property(actionProperty).toString(); }

void makeArrangeMenu(QMenu* menu, bool withDistribute)
{
    const std::pair<Title, int> aligns[] = {
        {&Strings::selectionAlignLeft, 0}, {&Strings::selectionAlignCenterH, 1}, {&Strings::selectionAlignRight, 2},
        {&Strings::selectionAlignTop, 3},  {&Strings::selectionAlignCenterV, 4}, {&Strings::selectionAlignBottom, 5},
    };
    for (const auto& [title, tag] : aligns)
        addItem(menu, title(), "", "alignAnnotations:", tag);
    if (!withDistribute)
        return;
    menu->addSeparator();
    addItem(menu, Strings::selectionDistributeH(), "", "distributeAnnotations:", 0);
    addItem(menu, Strings::selectionDistributeV(), "", "distributeAnnotations:", 1);
}

void addDisplayOptionsMenuItems(QMenu* menu)
{
    QMenu* direction = subMenu(menu, Strings::editorScrollDirectionCaption());
    addItem(direction, Strings::readerModeVertical(), "", "menuScrollDirection:", 0);
    addItem(direction, Strings::readerModeHorizontal(), "", "menuScrollDirection:", 1);
    addItem(direction, Strings::readerModeBook(), "", "menuScrollDirection:", 2);
    QMenu* theme = subMenu(menu, Strings::editorBackgroundCaption());
    addItem(theme, Strings::themeWhite(), "", "menuPageTheme:", 0);
    addItem(theme, Strings::themeSepia(), "", "menuPageTheme:", 1);
    addItem(theme, Strings::themeBlack(), "", "menuPageTheme:", 2);
}

QAction* makeToolMenuItem(const EditorTool& tool, std::optional<EditorTab> tab, QMenu* menu)
{
    using K = EditorTool::Kind;
    static const K opensFirst[] = {K::image,     K::stampPicker, K::sticker, K::signature,   K::audio,
                                   K::fileAttach, K::password,   K::chart,   K::measureScale};
    QString title = tool.displayName();
    if (std::find(std::begin(opensFirst), std::end(opensFirst), tool.kind) != std::end(opensFirst))
        title += QStringLiteral("…");
    QAction* item = addItem(menu, title, "", "menuSelectTool:");
    item->setProperty(toolProperty, QVariant::fromValue(ToolMenuBox{tool, tab}));
    item->setIcon(menuIcon(iconID(tool)));
    return item;
}

static void enableForShortcuts(QMenu* menu)
{
    for (QAction* action : menu->actions()) {
        if (QMenu* sub = action->menu())
            enableForShortcuts(sub);
        else if (!actionName(action).isEmpty() && !action->property("davuApplication").toBool())
            action->setEnabled(true);
    }
}

QMenuBar* makeMainMenu(QMainWindow* window, AppDelegate* delegate)
{
    auto* bar = new QMenuBar(window);
    const Item separator{nullptr, "", ""};

    // The application's own items sit in the File and Help menus on Linux;
    // the macOS-only items (Services, Hide, Show All, spelling) are left out.
    QMenu* file = bar->addMenu(mnemonicSafe(Strings::menuFile()));
    addItems(file, {{&Strings::menuNew, "Ctrl+N", "newDocument:"}, {&Strings::menuOpen, "Ctrl+O", "openDocument:"}},
             window, delegate, true);
    file->addMenu(RecentDocumentsMenu::makeMenu(file));
    addItems(file,
             {separator,
              {&Strings::menuClose, "Ctrl+W", "performClose:"},
              {&Strings::commonSave, "Ctrl+S", "saveDocument:"},
              {&Strings::menuSaveCopy, "Ctrl+Shift+S", "menuSaveAsCopy:"},
              separator,
              {&Strings::fmExportFlattened, "", "menuExportFlattened:"},
              {&Strings::menuReduceSize, "", "menuReduceSize:"},
              {&Strings::macMenuPassword, "", "menuPassword:"},
              separator,
              {&Strings::fmShare, "", "menuShare:"},
              {&Strings::toolsRevealInFinder, "", "menuRevealInFinder:"},
              separator,
              {&Strings::menuPageSetup, "Ctrl+Shift+P", "runPageLayout:"},
              {&Strings::menuPrint, "Ctrl+P", "printDocument:"}},
             window, delegate, false);
    file->addSeparator();
    addItems(file, {{&Strings::stMenuSettings, "Ctrl+,", "showSettings:"}, separator,
                    {&Strings::menuQuit, "Ctrl+Q", "terminate:"}},
             window, delegate, true);

    QMenu* edit = bar->addMenu(mnemonicSafe(Strings::menuEdit()));
    addItems(edit,
             {{&Strings::toolbarUndo, "Ctrl+Z", "undo:"},
              {&Strings::toolbarRedo, "Ctrl+Shift+Z", "redo:"},
              separator,
              {&Strings::menuCut, "Ctrl+X", "cut:"},
              {&Strings::menuCopy, "Ctrl+C", "copy:"},
              {&Strings::menuPaste, "Ctrl+V", "paste:"},
              {&Strings::fbDuplicate, "Ctrl+D", "duplicateSelection:"},
              {&Strings::commonDelete, "", "delete:"},
              {&Strings::menuSelectAll, "Ctrl+A", "selectAll:"},
              separator,
              {&Strings::selectionCopyStyle, "Ctrl+Alt+C", "copyAnnotationStyle:"},
              {&Strings::selectionPasteStyle, "Ctrl+Alt+V", "pasteAnnotationStyle:"},
              separator},
             window, delegate, false);
    makeArrangeMenu(subMenu(edit, Strings::selectionAlign()), true);
    addItems(edit,
             {{&Strings::selectionBringToFront, "Ctrl+Shift+]", "bringAnnotationsToFront:"},
              {&Strings::selectionSendToBack, "Ctrl+Shift+[", "sendAnnotationsToBack:"},
              {&Strings::selectionLock, "Ctrl+L", "toggleAnnotationLock:"},
              {&Strings::selectionSaveImage, "", "saveAnnotationAsImage:"},
              separator},
             window, delegate, false);
    QMenu* find = subMenu(edit, Strings::menuFind());
    addItems(find,
             {{&Strings::menuFindEllipsis, "Ctrl+F", "performFindPanelAction:", 1},
              {&Strings::menuFindNext, "Ctrl+G", "performFindPanelAction:", 2},
              {&Strings::menuFindPrevious, "Ctrl+Shift+G", "performFindPanelAction:", 3},
              {&Strings::menuUseSelectionForFind, "Ctrl+E", "performFindPanelAction:", 7}},
             window, delegate, false);

    QMenu* view = bar->addMenu(mnemonicSafe(Strings::menuView()));
    addItems(view,
             {{&Strings::menuShowSidebar, "Ctrl+Meta+S", "toggleSidebar:"},
              {&Strings::menuShowInspector, "Ctrl+Alt+I", "toggleInspector:"},
              {&Strings::menuThumbnails, "Ctrl+Alt+1", "menuShowThumbnails:"},
              {&Strings::macMenuOutline, "Ctrl+Alt+2", "menuOutline:"},
              {&Strings::moreAnnotationList, "Ctrl+Alt+3", "menuAnnotationList:"},
              separator},
             window, delegate, false);
    // Ctrl+= zooms in too, through the same item.
    QAction* zoomIn = addItem(view, Strings::editorZoomInTip(), "", "menuZoomIn:");
    zoomIn->setShortcuts({QKeySequence(QStringLiteral("Ctrl++")), QKeySequence(QStringLiteral("Ctrl+="))});
    wire(zoomIn, window, delegate, false);
    addItems(view,
             {{&Strings::editorZoomOutTip, "Ctrl+-", "menuZoomOut:"},
              {&Strings::editorFitWidth, "Ctrl+0", "menuFitWidth:"},
              {&Strings::editorFitPage, "Ctrl+9", "menuFitPage:"},
              separator},
             window, delegate, false);
    addDisplayOptionsMenuItems(view);
    addItems(view, {{&Strings::readerDisplayOptions, "", "menuDisplayOptions:"}, separator,
                    {&Strings::menuEnterFullScreen, "Ctrl+Meta+F", "toggleFullScreen:"}},
             window, delegate, false);

    QMenu* go = bar->addMenu(mnemonicSafe(Strings::menuGo()));
    addItems(go,
             {{&Strings::menuBack, "Ctrl+[", "menuGoBack:"},
              {&Strings::menuForward, "Ctrl+]", "menuGoForward:"},
              separator,
              {&Strings::menuPreviousPage, "", "menuPreviousPage:"},
              {&Strings::menuNextPage, "", "menuNextPage:"},
              {&Strings::menuFirstPage, "", "menuFirstPage:"},
              {&Strings::menuLastPage, "", "menuLastPage:"},
              separator,
              {&Strings::menuGoToPage, "Ctrl+Alt+G", "menuGoToPage:"}},
             window, delegate, false);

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
    addItem(tools, Strings::macMenuPageManager(), "", "menuPages:")->setIcon(menuIcon(QStringLiteral("ui-pages")));
    addItem(tools, Strings::menuAllTools(), "", "menuAllTools:")->setIcon(menuIcon(QStringLiteral("ui-ellipsis")));

    QMenu* windowMenu = bar->addMenu(mnemonicSafe(Strings::menuWindow()));
    addItems(windowMenu,
             {{&Strings::menuMinimize, "Ctrl+M", "performMiniaturize:"}, {&Strings::menuZoom, "", "performZoom:"},
              separator},
             window, delegate, false);
    addItems(windowMenu, {{&Strings::fbLibrary, "Ctrl+Shift+L", "showLibrary:"}}, window, delegate, true);
    addItems(windowMenu, {separator, {&Strings::menuBringAllToFront, "", "arrangeInFront:"}}, window, delegate,
             false);

    QMenu* help = bar->addMenu(mnemonicSafe(Strings::menuHelp()));
    addItems(help,
             {{&Strings::menuAppHelp, "Ctrl+?", "openHelpCenter:"},
              {&Strings::menuFAQ, "", "openFAQ:"},
              separator,
              {&Strings::stWebsite, "", "openWebsite:"},
              {&Strings::stPrivacy, "", "openPrivacy:"},
              {&Strings::stTerms, "", "openTerms:"},
              {&Strings::stContact, "", "openContact:"},
              separator,
              {&Strings::menuCheckForUpdates, "", "checkForUpdates:"},
              {&Strings::menuAbout, "", "orderFrontStandardAboutPanel:"}},
             window, delegate, true);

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
        const QString name = actionName(action);
        if (name.isEmpty() || action->property("davuApplication").toBool())
            continue;
        MenuCommand command = commandOf(action);
        const bool enabled = (responder && responder->validateMenuCommand(command)) || isWindowCommand(name);
        action->setEnabled(enabled);
        if (!command.title.isEmpty())
            action->setText(mnemonicSafe(command.title));
        action->setCheckable(command.checked);
        action->setChecked(command.checked);
    }
}

QAction* addCommandItem(QMenu* menu, const QString& title, const QKeySequence& key, const char* action, int tag)
{
    QAction* item = addItem(menu, title, "", action, tag);
    item->setShortcut(key);
    return item;
}

void setMissingMenuTargets(QMenu* menu, MenuResponder* responder)
{
    for (QAction* action : menu->actions()) {
        if (QMenu* sub = action->menu()) {
            setMissingMenuTargets(sub, responder);
            continue;
        }
        if (actionName(action).isEmpty() || action->property("davuWired").toBool())
            continue;
        action->setProperty("davuWired", true);
        MenuCommand command = commandOf(action);
        action->setEnabled(responder && responder->validateMenuCommand(command));
        if (!command.title.isEmpty())
            action->setText(mnemonicSafe(command.title));
        action->setCheckable(command.checked);
        action->setChecked(command.checked);
        // The responder is the editor, which outlives the context menus it
        // builds: they live only while they are shown.
        QObject::connect(action, &QAction::triggered, action, [responder, action] {
            if (responder)
                responder->performMenuCommand(commandOf(action));
        });
    }
}

QAction* findAction(QMenuBar* menuBar, const QString& action, int tag)
{
    std::function<QAction*(const QList<QAction*>&)> search = [&](const QList<QAction*>& actions) -> QAction* {
        for (QAction* item : actions) {
            if (QMenu* sub = item->menu()) {
                if (QAction* found = search(sub->actions()))
                    return found;
            } else if (actionName(item) == action && item->property(tagProperty).toInt() == tag) {
                return item;
            }
        }
        return nullptr;
    };
    return search(menuBar->actions());
}

} // namespace davu::MainMenu
