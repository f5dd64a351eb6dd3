#pragma once
// The file work behind the library's commands: names for copies, checks on
// names the user types, and removal of temporary items.
#include "platform/core/Paths.h"

#include <QString>

#include <optional>

namespace davu::LibraryFiles {

// "Report copy.pdf", then "Report copy 2.pdf", "Report copy 3.pdf" …; a folder
// "Photos" gives "Photos copy". Only the last extension is kept apart:
// "archive.tar.gz" gives "archive.tar copy.gz".
QString duplicateDestination(const QString& path);
// A name typed for a new folder or a rename: one path component, not "." or
// "..", without "/" or NUL. Empty after trimming is not a name.
bool isAcceptableItemName(const QString& name);
// The length of a name without its extension ("gs4 copy" of "gs4 copy.pdf"):
// what a rename selects first. A folder's whole name, and a leading dot
// (".notes") does not start an extension.
qsizetype nameStemLength(const QString& name, bool isDirectory);
// The name a rename gives a file: the typed name, with the current name's
// extension added when the typed one has none ("Renamed doc" for
// "gs4 copy.pdf" gives "Renamed doc.pdf"). Folders take the typed name as it is.
QString renamedItemName(const QString& current, const QString& typed, bool isDirectory);
// Removes a file, or a folder with everything in it, at once (not to the
// trash). Links are removed, never followed.
Status<FileError> removeFileItem(const QString& path);
// Copies a file or a folder with its content to a destination that must not exist.
Status<FileError> copyItem(const QString& source, const QString& destination);
// Moves an item to the freedesktop trash.
Status<FileError> moveToTrash(const QString& path);

} // namespace davu::LibraryFiles
