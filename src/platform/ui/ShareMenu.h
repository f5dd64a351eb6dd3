#pragma once
// The Linux share menu for files the application made: send them by e-mail
// (the desktop's mail program through xdg-email, else the desktop portal's
// e-mail request), put them on the clipboard as files (text/uri-list), or
// show them in the file manager.
#include <QPoint>
#include <QString>
#include <QStringList>

#include <functional>

class QMenu;
class QWidget;

namespace davu {

struct ShareMenuTitles {
    QString email;        // "Email…"
    QString copyFile;     // "Copy File"
    QString showInFolder; // "Show in Folder"
    // Said in an alert when neither xdg-email nor the portal can be asked.
    QString emailUnavailable;
};

namespace ShareMenu {

// The files a menu hands on, asked for when an entry is chosen (so a copy
// is made only when one is needed); none when they could not be had, and
// the entry then does nothing more.
using Files = std::function<QStringList()>;
// Shows files in the file manager.
using ShowInFolder = std::function<void(const QStringList& paths)>;

// A menu over paths; the caller shows it (QMenu::popup) and owns it.
QMenu* make(const QStringList& paths, const ShareMenuTitles& titles, QWidget* parent);
// The same over files asked for when an entry is chosen; Show in Folder goes
// to showInFolder (the desktop's file manager when unset).
QMenu* make(const Files& files, const ShareMenuTitles& titles, QWidget* parent, const ShowInFolder& showInFolder = {});
// Pops the menu up just under anchor; it deletes itself when closed.
void popup(const QStringList& paths, const ShareMenuTitles& titles, QWidget* anchor);
// The same at a point of the screen, the menu a child of parent.
void popupAt(const QStringList& paths, const ShareMenuTitles& titles, QWidget* parent, QPoint globalPoint);

// The pieces, for callers with menus of their own.
// Starts the mail program with the files attached; false when neither
// xdg-email nor the portal can be asked.
bool email(const QStringList& paths);
// The portal's request alone (org.freedesktop.portal.Email): the files go as
// open read-only descriptors, so a sandboxed mail program can attach them.
bool emailThroughPortal(const QStringList& paths);
// Places the files on the clipboard the way file managers paste them.
void copyFiles(const QStringList& paths);

} // namespace ShareMenu
} // namespace davu
