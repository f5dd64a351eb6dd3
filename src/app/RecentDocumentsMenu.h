#pragma once
// File > Open Recent: rebuilt from the recent-documents list each time it
// opens; files sharing a name are told apart by their folder.
#include <QString>
#include <QStringList>

class QMenu;
class QWidget;

namespace davu::RecentDocumentsMenu {

// A new Open Recent menu (owned by parent) that rebuilds itself on opening.
QMenu* makeMenu(QWidget* parent);
// Fills menu from paths (most recent first); with icons, each with its
// file's icon.
void rebuild(QMenu* menu, const QStringList& paths, bool withIcons = true);
// The titles for paths: the file name, or "name — folder" when two or more
// share the name.
QStringList titles(const QStringList& paths);
// Opens a listed file; a file that is gone shows an error and stays listed.
void openRecent(const QString& path, QWidget* parentWindow);

} // namespace davu::RecentDocumentsMenu
