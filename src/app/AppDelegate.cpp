#include "app/AppDelegate.h"

#include "app/EditorLauncher.h"
#include "app/RecentDocuments.h"
#include "app/WelcomeDocument.h"
#include "design/Theme.h"
#include "home/FileBrowserWindowController.h"
#include "platform/core/Dispatch.h"
#include "platform/core/Paths.h"

#include <QApplication>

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
    EditorLauncher::shared();
}

void AppDelegate::applicationDidFinishLaunching(const QStringList& files)
{
    AppTheme::apply(AppTheme::current());
    ThemeCenter::shared();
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
        FileBrowserWindowController::Actions actions;
        actions.openWithPanel = [&launcher] { launcher.openWithPanel(); };
        actions.newDocument = [&launcher] { launcher.newDocument(); };
        actions.openFile = [&launcher](const QString& path) { launcher.open(path); };
        actions.recentDocuments = [] { return RecentDocuments::recentDocuments(); };
        m_libraryWC = new FileBrowserWindowController(std::move(actions));
        connect(&launcher, &EditorLauncher::editorDidClose, m_libraryWC.data(),
                &FileBrowserWindowController::refreshRecents);
    }
    m_libraryWC->refreshRecents();
    m_libraryWC->show();
    m_libraryWC->raise();
    m_libraryWC->activateWindow();
}

} // namespace davu
