// The handlers behind the application's and the window's menu commands, one
// slot per command of the table.
#include "app/ShellMenuCommands.h"

#include "app/AppDelegate.h"
#include "app/EditorLauncher.h"
#include "editor/CommandMenuItems.h"
#include "editor/sheets/EditorDisplayKeys.h"
#include "home/settings/SettingsWindowController.h"
#include "platform/core/Settings.h"
#include "strings/Strings.h"

#include <QApplication>
#include <QDesktopServices>
#include <QMainWindow>
#include <QMessageBox>
#include <QUrl>

#include <array>
#include <functional>
#include <optional>

namespace davu {

namespace {

struct ShellContext {
    QMainWindow* window;
    AppDelegate* delegate;
};

using Run = std::function<void(const ShellContext&)>;
// The answer to each command, indexed by CommandId; editor commands have
// none here.
using ShellHandlers = std::array<Run, commandCount>;

Run& slot(ShellHandlers& handlers, CommandId id) { return handlers[size_t(id)]; }

// A command of the window the menu bar belongs to; nothing once it is gone.
void addWindowCommand(ShellHandlers& h, CommandId id, void (*run)(QMainWindow&))
{
    slot(h, id) = [run](const ShellContext& c) {
        if (c.window)
            run(*c.window);
    };
}

// A command the application delegate answers; nothing without one.
void addDelegateCommand(ShellHandlers& h, CommandId id, void (*run)(AppDelegate&, CommandId))
{
    slot(h, id) = [run, id](const ShellContext& c) {
        if (c.delegate)
            run(*c.delegate, id);
    };
}

void openAddress(AppDelegate&, CommandId id)
{
    const QUrl url(AppDelegate::addressFor(id), QUrl::StrictMode);
    if (url.isValid())
        QDesktopServices::openUrl(url);
}

void addApplicationHandlers(ShellHandlers& h)
{
    using CommandMenuItems::applicationName;
    slot(h, CommandId::newDocument) = [](const ShellContext&) { EditorLauncher::shared().newDocument(); };
    slot(h, CommandId::openDocument) = [](const ShellContext&) { EditorLauncher::shared().openWithPanel(); };
    slot(h, CommandId::about) = [](const ShellContext& c) {
        QMessageBox::about(c.window, Strings::format(Strings::menuAbout(), applicationName()),
                           QStringLiteral("%1 %2").arg(applicationName(), QApplication::applicationVersion()));
    };
    // Quitting asks each window once whether it may close and quits when
    // all did: closing them all first and then quitting asked a window that
    // stayed open a second time.
    slot(h, CommandId::terminate) = [](const ShellContext&) { EditorLauncher::shared().quit(); };
    addDelegateCommand(h, CommandId::showLibrary, [](AppDelegate& d, CommandId) { d.showLibrary(); });
    addDelegateCommand(h, CommandId::showSettings,
                       [](AppDelegate&, CommandId) { SettingsWindowController::shared().showAndActivate(); });
    for (CommandId id : {CommandId::openHelpCenter, CommandId::openFAQ, CommandId::openWebsite, CommandId::openPrivacy,
                         CommandId::openTerms, CommandId::openContact, CommandId::checkForUpdates})
        addDelegateCommand(h, id, openAddress);
}

void addWindowHandlers(ShellHandlers& h)
{
    addWindowCommand(h, CommandId::performClose, [](QMainWindow& w) { w.close(); });
    addWindowCommand(h, CommandId::performMiniaturize, [](QMainWindow& w) { w.showMinimized(); });
    addWindowCommand(h, CommandId::performZoom,
                     [](QMainWindow& w) { w.isMaximized() ? w.showNormal() : w.showMaximized(); });
    addWindowCommand(h, CommandId::toggleFullScreen,
                     [](QMainWindow& w) { w.isFullScreen() ? w.showNormal() : w.showFullScreen(); });
    addWindowCommand(h, CommandId::arrangeInFront, [](QMainWindow& w) {
        for (QWidget* top : QApplication::topLevelWidgets()) {
            if (top->isVisible() && top->isWindow() && !top->isMinimized())
                top->raise();
        }
        w.activateWindow();
    });
}

// The scroll direction and page colour items name a stored display setting
// and the value they choose (their tag); none for other commands.
std::optional<QString> displaySettingOf(CommandId id)
{
    switch (id) {
    case CommandId::scrollVertical:
    case CommandId::scrollHorizontal:
    case CommandId::scrollBook: return EditorDisplayKeys::scrollDirection;
    case CommandId::themeWhite:
    case CommandId::themeSepia:
    case CommandId::themeBlack: return EditorDisplayKeys::pageTheme;
    default: return std::nullopt;
    }
}

// The stored choice as the editor reads it: absent or out of range is the
// first choice.
qint64 storedDisplayChoice(const QString& key)
{
    const std::optional<qint64> raw = Settings::shared().integer(key);
    return raw && *raw >= 0 && *raw <= 2 ? *raw : 0;
}

// Without an editor in front the display items still choose what the next
// editor shows, as the Settings page does.
void addDisplayHandlers(ShellHandlers& h)
{
    for (CommandId id : {CommandId::scrollVertical, CommandId::scrollHorizontal, CommandId::scrollBook,
                         CommandId::themeWhite, CommandId::themeSepia, CommandId::themeBlack}) {
        slot(h, id) = [id](const ShellContext&) {
            Settings::shared().setInteger(*displaySettingOf(id), CommandTable::traits(id).tag);
        };
    }
}

const ShellHandlers& shellHandlers()
{
    static const ShellHandlers handlers = [] {
        ShellHandlers h;
        addApplicationHandlers(h);
        addWindowHandlers(h);
        addDisplayHandlers(h);
        return h;
    }();
    return handlers;
}

} // namespace

ShellMenuCommands::ShellMenuCommands(QMainWindow* window, AppDelegate* delegate)
    : m_window(window), m_delegate(delegate)
{
}

bool ShellMenuCommands::answersCommand(CommandId id) { return bool(shellHandlers()[size_t(id)]); }

bool ShellMenuCommands::validateCommand(MenuCommand& command)
{
    if (const std::optional<QString> key = displaySettingOf(command.id))
        command.checked = storedDisplayChoice(*key) == CommandTable::traits(command.id).tag;
    return answersCommand(command.id);
}

bool ShellMenuCommands::runCommand(CommandId id) const
{
    const Run& run = shellHandlers()[size_t(id)];
    if (!run)
        return false;
    run(ShellContext{m_window, m_delegate});
    return true;
}

} // namespace davu
