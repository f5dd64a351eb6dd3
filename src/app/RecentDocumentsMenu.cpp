#include "app/RecentDocumentsMenu.h"

#include "app/EditorLauncher.h"
#include "design/WidgetText.h"
#include "platform/core/RecentDocuments.h"
#include "strings/Strings.h"

#include <QDir>
#include <QFile>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>

namespace davu::RecentDocumentsMenu {

QStringList titles(const QStringList& paths)
{
    QStringList names;
    for (const QString& path : paths)
        names.append(QFileInfo(path).fileName());
    QStringList result;
    for (int i = 0; i < paths.size(); ++i) {
        if (names.count(names[i]) > 1)
            result.append(names[i] + QStringLiteral(" — ") + QFileInfo(QFileInfo(paths[i]).path()).fileName());
        else
            result.append(names[i]);
    }
    return result;
}

void openRecent(const QString& path, QWidget* parentWindow)
{
    if (QFileInfo::exists(path)) {
        EditorLauncher::shared().open(path);
        return;
    }
    // The system's own words for the failure, as other programs show it.
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    QMessageBox::warning(parentWindow, QString(), QStringLiteral("%1: %2").arg(path, file.errorString()));
}

void rebuild(QMenu* menu, const QStringList& paths, bool withIcons)
{
    menu->clear();
    const QStringList names = titles(paths);
    QFileIconProvider icons;
    QPointer<QMenu> weakMenu(menu);
    for (int i = 0; i < paths.size(); ++i) {
        const QString path = paths[i];
        // A file name's ampersand is shown, not taken as a mnemonic marker.
        QAction* item = menu->addAction(withIcons ? icons.icon(QFileInfo(path)) : QIcon(), mnemonicSafe(names[i]));
        item->setProperty("davuRecentPath", path);
        QObject::connect(item, &QAction::triggered, menu, [path, weakMenu] {
            openRecent(path, weakMenu ? weakMenu->window() : nullptr);
        });
    }
    if (!paths.isEmpty())
        menu->addSeparator();
    QAction* clear = menu->addAction(mnemonicSafe(Strings::menuClearRecent()));
    clear->setEnabled(!paths.isEmpty());
    QObject::connect(clear, &QAction::triggered, menu, [weakMenu] {
        RecentDocuments::clearRecentDocuments();
        if (weakMenu)
            rebuild(weakMenu, {});
    });
}

QMenu* makeMenu(QWidget* parent)
{
    auto* menu = new QMenu(Strings::menuOpenRecent(), parent);
    QObject::connect(menu, &QMenu::aboutToShow, menu, [menu] { rebuild(menu, RecentDocuments::recentDocuments()); });
    // The files' icons come when it opens: the style reads them from image
    // files, and the first image read loads every image-format plugin, and
    // a window may lay its menus out as it first shows.
    rebuild(menu, RecentDocuments::recentDocuments(), false);
    return menu;
}

} // namespace davu::RecentDocumentsMenu
