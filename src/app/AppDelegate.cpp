#include "app/AppDelegate.h"

#include "app/EditorLauncher.h"
#include "app/MainMenu.h"
#include "app/RecentDocuments.h"
#include "app/WelcomeDocument.h"
#include "design/Theme.h"
#include "home/FileBrowserWindowController.h"
#include "home/settings/SettingsWindowController.h"
#include "model/StoreFolders.h"
#include "platform/core/Dispatch.h"
#include "platform/core/Log.h"
#include "platform/core/Paths.h"

#include <QApplication>
#include <QHash>
#include <QSet>
#include <QDesktopServices>
#include <QUrl>

namespace davu {

AppDelegate::AppDelegate(QObject* parent)
    : QObject(parent)
{
}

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
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->isVisible() && window->isWindow())
            return;
    }
    showLibrary();
}

void AppDelegate::showLibrary()
{
    if (!m_libraryWC) {
        EditorLauncher& launcher = EditorLauncher::shared();
        HomeServices services;
        services.openPDF = [&launcher](const QString& path, std::optional<EditorLaunchAction> action) {
            launcher.open(path, std::move(action));
        };
        services.recentDocuments = [] { return RecentDocuments::recentDocuments(); };
        services.recentOpenedDate = [](const QString& path) { return RecentDocuments::openedDate(path); };
        m_libraryWC = new FileBrowserWindowController(std::move(services));
        MainMenu::makeMainMenu(m_libraryWC, this);
        connect(&launcher, &EditorLauncher::editorDidClose, m_libraryWC.data(),
                &FileBrowserWindowController::refreshRecents);
    }
    m_libraryWC->refreshRecents();
    m_libraryWC->show();
    m_libraryWC->raise();
    m_libraryWC->activateWindow();
}

QString AppDelegate::addressFor(const QString& action)
{
    static const QHash<QString, QString> addresses{
        {QStringLiteral("openHelpCenter:"), QStringLiteral("https://davuror.org/help")},
        {QStringLiteral("openFAQ:"), QStringLiteral("https://davuror.org/faq")},
        {QStringLiteral("openWebsite:"), QStringLiteral("https://davuror.org/")},
        {QStringLiteral("openPrivacy:"), QStringLiteral("https://davuror.org/privacy")},
        {QStringLiteral("openTerms:"), QStringLiteral("https://davuror.org/terms")},
        {QStringLiteral("openContact:"), QStringLiteral("mailto:support@davuror.org")},
        // Updates come from the system's packages: the updater only shows
        // where releases are announced; it never downloads or runs anything.
        {QStringLiteral("checkForUpdates:"), QStringLiteral("https://davuror.org/releases")},
    };
    return addresses.value(action);
}

void AppDelegate::performApplicationAction(const QString& action)
{
    if (action == QLatin1String("showLibrary:")) {
        showLibrary();
        return;
    }
    if (action == QLatin1String("showSettings:")) {
        SettingsWindowController::shared().showAndActivate();
        return;
    }
    const QString address = addressFor(action);
    if (!address.isEmpty()) {
        const QUrl url(address, QUrl::StrictMode);
        if (url.isValid())
            QDesktopServices::openUrl(url);
        return;
    }
    static QSet<QString> logged;
    if (!logged.contains(action)) {
        logged.insert(action);
        davuLog("[App]", "%s is not available yet", qPrintable(action));
    }
}

} // namespace davu
