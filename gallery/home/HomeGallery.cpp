// The home window as a person sees it, light and dark: the dashboard, the
// library home, a folder of real PDFs as cards and as a list, and a
// folder's item menu.
#include "Gallery.h"

#include "design/Theme.h"
#include "home/FileBrowserViewController.h"
#include "home/FileBrowserWindowController.h"
#include "home/HomeViewController.h"
#include "platform/core/Paths.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QThread>

using namespace davu;
using davu::gallery::save;

namespace {

// Copies the documentation PDFs of the machine into Documents, so the cards
// show real first pages.
QStringList seedDocuments()
{
    const QDir docs(Paths::documentsFolder());
    // mkpath also makes missing parents, so the Documents folder exists by the time the PDFs are
    // copied into it.
    docs.mkpath(QStringLiteral("Reports"));
    docs.mkpath(QStringLiteral("Invoices"));
    QStringList copied;
    QDir shared(QStringLiteral("/usr/share/doc"));
    // Looks one level down, in each package's own folder. If the folder is missing or holds no
    // PDFs, the list stays empty and the dashboard has no recent documents.
    for (const QString& package : shared.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        for (const QString& pdf : QDir(shared.filePath(package)).entryList({QStringLiteral("*.pdf")})) {
            const QString target = docs.filePath(pdf);
            // QFile::copy does not overwrite. When two packages have a PDF of the same name the
            // first one stays, and the list names just the files copied in this run.
            if (QFile::copy(QDir(shared.filePath(package)).filePath(pdf), target))
                copied.append(target);
        }
    }
    return copied;
}

// Runs for at least the given time: 1500 ms is 75 rounds that each sleep 20 ms, plus the time
// spent on events. The sleep lets work on other threads get on.
void settle(int ms = 1500)
{
    for (int elapsed = 0; elapsed < ms; elapsed += 20) {
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(20);
    }
}

} // namespace

DAVU_GALLERY(homeWindow)
{
    // Done once, before the loop; a second call would find its targets in place and return an
    // empty list.
    const QStringList recents = seedDocuments();
    const std::pair<AppTheme::Value, const char*> appearances[] = {{AppTheme::light, "light"},
                                                                   {AppTheme::dark, "dark"}};
    for (const auto& [appearance, name] : appearances) {
        // Set before the window is built, and the window is new in each round, so nothing is
        // carried over from the other appearance.
        AppTheme::apply(appearance);
        HomeServices services;
        // Captures the list by value, so the callback does not depend on the local variable.
        services.recentDocuments = [recents] { return recents; };
        FileBrowserWindowController window(services);
        window.resize(1180, 760);
        window.show();
        settle();
        save(window.grab().toImage(), out, QStringLiteral("dashboard_%1").arg(QLatin1String(name)));

        window.home()->select(HomeViewController::Section::documents);
        settle();
        save(window.grab().toImage(), out, QStringLiteral("library_home_%1").arg(QLatin1String(name)));

        FileBrowserViewController* browser = window.home()->fileBrowser();
        browser->pushFolder(Paths::documentsFolder());
        // Waits twice as long as the other views, since the cards have first pages to draw.
        settle(3000);
        save(window.grab().toImage(), out, QStringLiteral("library_grid_%1").arg(QLatin1String(name)));

        browser->selectViewMode(1);
        settle();
        save(window.grab().toImage(), out, QStringLiteral("library_list_%1").arg(QLatin1String(name)));
        browser->selectViewMode(0);

        QMenu* menu = browser->contextMenu(BrowserIndexPath{0, 0});
        // popup returns at once, where exec would block until the menu closed and the grab could
        // not be made.
        menu->popup(window.mapToGlobal(QPoint(500, 300)));
        settle(300);
        save(menu->grab().toImage(), out, QStringLiteral("folder_menu_%1").arg(QLatin1String(name)));
        // The menu is released here, after its grab and while the window still exists.
        delete menu;
    }
}
