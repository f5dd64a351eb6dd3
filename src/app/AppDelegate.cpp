/*
 * Takes the application from launch to its first window and keeps one home window for later use.
 * Launch applies the theme and moves stored data before any document opens, then opens the given
 * files, and shows the home window only if the shared EditorLauncher has opened nothing. The home
 * window is built on demand and reaches the launcher and the recent documents through callbacks,
 * so it needs no knowledge of either.
 */
#include "app/AppDelegate.h"

#include "app/EditorLauncher.h"
#include "app/MainMenu.h"
#include "app/WelcomeDocument.h"
#include "design/Theme.h"
#include "home/FileBrowserWindowController.h"
#include "model/StoreFolders.h"
#include "platform/core/Dispatch.h"
#include "platform/core/Paths.h"
#include "platform/core/RecentDocuments.h"

#include <QApplication>

namespace davu {

AppDelegate::AppDelegate(QObject* parent)
    : QObject(parent)
{
}

// The QPointer is null if the window has already been destroyed, and deleting null does nothing.
AppDelegate::~AppDelegate() { delete m_libraryWC.data(); }

bool AppDelegate::isTestHost() { return qEnvironmentVariableIsSet("XCTestConfigurationFilePath"); }

void AppDelegate::applicationWillFinishLaunching()
{
    // The menus live on each window on Linux; the launcher is created here so
    // that files handed over during launch find it.
    EditorLauncher::shared().setMenuDelegate(this);
}

void AppDelegate::applicationDidFinishLaunching(const QStringList& files)
{
    AppTheme::apply(AppTheme::current());
    ThemeCenter::shared();
    // Before any document opens: its sidecar and media are looked up here.
    StoreFolders::moveFromDocuments();
    if (!isTestHost())
        WelcomeDocument::seed(Paths::documentsFolder());
    openFiles(files);
    // The guarded pointer lets the queued check do nothing if the delegate has gone before it
    // runs.
    QPointer<AppDelegate> self(this);
    Dispatch::toMain(this, [self] {
        if (!EditorLauncher::shared().hasOpenedAny() && self)
            self->showLibrary();
    });
}

void AppDelegate::openFiles(const QStringList& paths)
{
    for (const QString& path : paths) {
        if (EditorLauncher::isPdfPath(path))
            EditorLauncher::shared().open(path);
    }
}

void AppDelegate::applicationShouldHandleReopen()
{
    // Hidden windows do not count: a home window that was closed but still exists is shown again.
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->isVisible() && window->isWindow())
            return;
    }
    showLibrary();
}

void AppDelegate::showLibrary()
{
    // True on the first call and again after the window was destroyed, as the QPointer then clears
    // itself; otherwise the existing window is reused.
    if (!m_libraryWC) {
        EditorLauncher& launcher = EditorLauncher::shared();
        HomeServices services;
        // The callbacks refer to the shared launcher itself, not to a copy, so it has to outlive
        // the home window.
        services.openPDF = [&launcher](const QString& path, std::optional<EditorLaunchAction> action) {
            launcher.open(path, std::move(action));
        };
        services.recentDocuments = [] { return RecentDocuments::recentDocuments(); };
        services.itemRenamed = [&launcher](const QString& from, const QString& to) { launcher.followMove(from, to); };
        services.recentOpenedDate = [](const QString& path) { return RecentDocuments::openedDate(path); };
        m_libraryWC = new FileBrowserWindowController(std::move(services));
        MainMenu::makeMainMenu(m_libraryWC, this);
        // With the window as receiver, the connection ends when the window is destroyed, and a
        // rebuilt window starts with just its own.
        connect(&launcher, &EditorLauncher::editorDidClose, m_libraryWC.data(),
                &FileBrowserWindowController::refreshRecents);
    }
    m_libraryWC->refreshRecents();
    m_libraryWC->show();
    m_libraryWC->raise();
    m_libraryWC->activateWindow();
}

QString AppDelegate::addressFor(CommandId command)
{
    switch (command) {
    case CommandId::openHelpCenter: return QStringLiteral("https://davuror.org/help");
    case CommandId::openFAQ: return QStringLiteral("https://davuror.org/faq");
    case CommandId::openWebsite: return QStringLiteral("https://davuror.org/");
    case CommandId::openPrivacy: return QStringLiteral("https://davuror.org/privacy");
    case CommandId::openTerms: return QStringLiteral("https://davuror.org/terms");
    case CommandId::openContact: return QStringLiteral("mailto:support@davuror.org");
    // Updates come from the system's packages: the updater only shows
    // where releases are announced; it never downloads or runs anything.
    case CommandId::checkForUpdates: return QStringLiteral("https://davuror.org/releases");
    default: return QString();
    }
}

} // namespace davu
