#pragma once
// The editor's file bookmark store and file-access helpers. On Linux a
// bookmark is the file's absolute path and access needs no starting, but the
// store still keeps one entry per opened file, newest last, at most 200.
#include "platform/core/Paths.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace davu::FileBookmarks {

inline constexpr int maximumBookmarks = 200;

// The key two paths are compared by: absolute, "." and ".." removed and
// symbolic links resolved.
QString pathKey(const QString& path);

// Paths whose access this window started (none need starting here; the
// file's bookmark is refreshed all the same).
QStringList beginFileAccess(const QString& path);

// The path resolved from the stored bookmark of path, or none.
std::optional<QString> resolveStoredBookmark(const QString& path);

// Stores a fresh bookmark for path and moves it to the end of the order.
void rememberFileBookmark(const QString& path);

// Whether a failed write was refused for lack of permission (no write
// access, a read-only file or file system), as opposed to other failures.
bool isFilePermissionError(const FileError& error);

} // namespace davu::FileBookmarks
