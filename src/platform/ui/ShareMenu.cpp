/*
 * Builds a menu with e-mail, copy and show-in-folder entries, and carries out what they do. popup
 * works out a point and passes to popupAt, which has make build the menu; the plain list of paths
 * is wrapped as a function, so one make does all the wiring. The files are asked for inside each
 * entry's handler, and an empty answer ends it there. E-mail tries xdg-email first and the desktop
 * portal second, and the user is told only when neither could be asked.
 */
#include "platform/ui/ShareMenu.h"

#include "platform/ui/FileManagerReveal.h"

#include <QApplication>
#include <QClipboard>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusPendingCallWatcher>
#include <QDBusUnixFileDescriptor>
#include <QFile>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QMimeData>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>
#include <QWidget>

#include <fcntl.h>
#include <unistd.h>

namespace davu::ShareMenu {

bool email(const QStringList& paths)
{
    if (!QStandardPaths::findExecutable(QStringLiteral("xdg-email")).isEmpty()) {
        QStringList args;
        for (const QString& path : paths)
            args << QStringLiteral("--attach") << path;
        // Arguments go to the program as they are, never through a shell.
        if (QProcess::startDetached(QStringLiteral("xdg-email"), args))
            return true;
    }
    return emailThroughPortal(paths);
}

bool emailThroughPortal(const QStringList& paths)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    // The attachments travel as open descriptors, so a bus that cannot pass them is of no use
    // here.
    if (!bus.isConnected() || !bus.connectionCapabilities().testFlag(QDBusConnection::UnixFileDescriptorPassing))
        return false;
    // The list type must be known to Qt's D-Bus layer before a call holding it is sent, or it
    // cannot be marshalled.
    qDBusRegisterMetaType<QList<QDBusUnixFileDescriptor>>();
    QList<QDBusUnixFileDescriptor> attachments;
    for (const QString& path : paths) {
        const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
        // One file that cannot be opened gives up the whole message rather than sending it with an
        // attachment short. Descriptors gathered so far close with the list.
        if (fd < 0)
            return false;
        attachments.append(QDBusUnixFileDescriptor(fd)); // keeps a duplicate
        ::close(fd);
    }
    QVariantMap options;
    options.insert(QStringLiteral("attachment_fds"), QVariant::fromValue(attachments));
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.portal.Desktop"), QStringLiteral("/org/freedesktop/portal/desktop"),
        QStringLiteral("org.freedesktop.portal.Email"), QStringLiteral("ComposeEmail"));
    call << QString() << options;
    // The portal answers once the mail program is up; nothing waits for it.
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call));
    // The watcher has no parent, so it has to delete itself once the reply or an error arrives.
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher, &QObject::deleteLater);
    return true;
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
    // The clipboard takes ownership of data, so it is not deleted here.
    QApplication::clipboard()->setMimeData(data);
}

namespace {

// Opened, not run: no nested loop starts from inside the menu's action, and
// the box (window-modal over window, a child of it) deletes itself when closed.
void showEmailUnavailable(QWidget* window, const QString& message)
{
    auto* box = new QMessageBox(QMessageBox::Information, QString(), message, QMessageBox::Ok, window);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}

} // namespace

QMenu* make(const QStringList& paths, const ShareMenuTitles& titles, QWidget* parent)
{
    // The list is captured by value, since the entries are chosen after the caller's paths may be
    // gone.
    return make([paths] { return paths; }, titles, parent);
}

QMenu* make(const Files& files, const ShareMenuTitles& titles, QWidget* parent, const ShowInFolder& showInFolder)
{
    auto* menu = new QMenu(parent);
    // Guarded because files() runs the caller's code, during which the parent may go away; the
    // alert then opens without a window.
    QPointer<QWidget> owner = parent;
    // The menu is the context object, so the connections and what they captured go when it is
    // destroyed.
    QObject::connect(menu->addAction(titles.email), &QAction::triggered, menu,
                     [files, owner, message = titles.emailUnavailable] {
                         const QStringList paths = files();
                         // A click that starts nothing must say so.
                         if (!paths.isEmpty() && !email(paths) && !message.isEmpty())
                             showEmailUnavailable(owner ? owner->window() : nullptr, message);
                     });
    QObject::connect(menu->addAction(titles.copyFile), &QAction::triggered, menu, [files] {
        if (const QStringList paths = files(); !paths.isEmpty())
            copyFiles(paths);
    });
    QObject::connect(menu->addAction(titles.showInFolder), &QAction::triggered, menu, [files, showInFolder] {
        if (const QStringList paths = files(); !paths.isEmpty())
            showInFolder ? showInFolder(paths) : FileManagerReveal::showInFolder(paths);
    });
    return menu;
}

void popup(const QStringList& paths, const ShareMenuTitles& titles, QWidget* anchor)
{
    // Four pixels below the anchor's lower left corner, or at the mouse pointer when there is no
    // anchor.
    popupAt(paths, titles, anchor, anchor ? anchor->mapToGlobal(QPoint(0, anchor->height() + 4)) : QCursor::pos());
}

void popupAt(const QStringList& paths, const ShareMenuTitles& titles, QWidget* parent, QPoint globalPoint)
{
    QMenu* menu = make(paths, titles, parent);
    // popup returns at once while the menu stays open, so nobody here can delete it afterwards.
    // Without this, each use would leave a menu behind until the parent goes, or for good with no
    // parent.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(globalPoint);
}

} // namespace davu::ShareMenu
