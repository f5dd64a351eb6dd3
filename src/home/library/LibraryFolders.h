#pragma once
// The folders the user added to the library, kept in the settings under
// "VexaLibraryFolderBookmarks" as plain paths, oldest first. A folder added
// again moves to the end. Two entries name the same folder when their cleaned
// absolute paths are equal (case-sensitive).
#include <QString>
#include <QStringList>

namespace davu::LibraryFolders {

inline constexpr auto listKey = "VexaLibraryFolderBookmarks";
inline constexpr auto oldRootKey = "VexaLibraryRootBookmark";

void addLibraryFolder(const QString& folder);
void removeLibraryFolder(const QString& folder);
// The stored folders that exist, in list order. Runs migrateLibraryRoot first.
QStringList libraryFolderURLs();
// Moves the single root folder of earlier versions to the end of the list,
// removing the old key whether or not the folder still exists.
void migrateLibraryRoot();
// The stored list as read: members that are not paths are skipped, the
// others keep their order (one bad member never empties the list).
QStringList storedFolders();

} // namespace davu::LibraryFolders
