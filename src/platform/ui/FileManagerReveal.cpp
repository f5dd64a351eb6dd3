/*
 * Sends one asynchronous D-Bus call that asks the file manager to select the given files, and
 * opens the first file's folder when the bus is not connected or the call ends in an error.
 */
#include "platform/ui/FileManagerReveal.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>

namespace davu::FileManagerReveal {

void showInFolder(const QStringList& paths)
{
    if (paths.isEmpty())
        return;
    QStringList uris;
    for (const QString& path : paths)
        uris.append(QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()).toString());
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    call << uris << QString();
    // Only the folder is handed to the desktop: a file itself is never opened here.
    const QString folder = QFileInfo(paths.first()).absolutePath();
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
        return;
    }
    // The 3000 ms timeout turns silence into an error, so the handler below covers that case too.
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, 3000));
    // The function has returned by the time this runs, so the folder is captured by value and the
    // watcher deletes itself.
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher, [watcher, folder] {
        if (watcher->isError())
            QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
        watcher->deleteLater();
    });
}

} // namespace davu::FileManagerReveal
