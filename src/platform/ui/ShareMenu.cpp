#include "platform/ui/ShareMenu.h"

#include "platform/ui/FileManagerReveal.h"

#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QMimeData>
#include <QProcess>
#include <QUrl>
#include <QWidget>

namespace davu::ShareMenu {

bool email(const QStringList& paths)
{
    QStringList args;
    for (const QString& path : paths)
        args << QStringLiteral("--attach") << path;
    // Arguments go to the program as they are, never through a shell.
    return QProcess::startDetached(QStringLiteral("xdg-email"), args);
}

void copyFiles(const QStringList& paths)
{
    auto* data = new QMimeData;
    QList<QUrl> urls;
    QByteArray gnome("copy");
    for (const QString& path : paths) {
        const QUrl url = QUrl::fromLocalFile(path);
        urls << url;
        gnome += '\n' + url.toEncoded();
    }
    data->setUrls(urls);
    data->setData(QStringLiteral("x-special/gnome-copied-files"), gnome);
    QApplication::clipboard()->setMimeData(data);
}

QMenu* make(const QStringList& paths, const ShareMenuTitles& titles, QWidget* parent)
{
    auto* menu = new QMenu(parent);
    QObject::connect(menu->addAction(titles.email), &QAction::triggered, menu, [paths] { email(paths); });
    QObject::connect(menu->addAction(titles.copyFile), &QAction::triggered, menu, [paths] { copyFiles(paths); });
    QObject::connect(menu->addAction(titles.showInFolder), &QAction::triggered, menu,
                     [paths] { FileManagerReveal::showInFolder(paths); });
    return menu;
}

void popup(const QStringList& paths, const ShareMenuTitles& titles, QWidget* anchor)
{
    QMenu* menu = make(paths, titles, anchor);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(anchor ? anchor->mapToGlobal(QPoint(0, anchor->height() + 4)) : QCursor::pos());
}

} // namespace davu::ShareMenu
