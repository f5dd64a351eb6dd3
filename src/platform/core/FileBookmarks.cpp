/*
 * Keeps two settings entries: a dictionary from a path's key to that key in UTF-8, and a list of
 * keys, oldest first. Opening a file goes through rememberFileBookmark, which reads both, changes
 * the copies and writes both back; resolveStoredBookmark only reads the dictionary.
 */
#include "platform/core/FileBookmarks.h"

#include "platform/core/Settings.h"

#include <QFileInfo>

#include <cerrno>

namespace davu::FileBookmarks {
namespace {

const QString bookmarksKey = QStringLiteral("VexaEditorFileBookmarks");
const QString orderKey = QStringLiteral("VexaEditorFileBookmarkOrder");

// A dictionary holding anything but data (or an order holding anything but
// strings) counts as empty, so the next write replaces it whole.
QMap<QString, QByteArray> readBookmarks()
{
    return Settings::shared().dataDictionary(bookmarksKey).value_or(QMap<QString, QByteArray>());
}

QStringList readOrder() { return Settings::shared().stringArray(orderKey).value_or(QStringList()); }

} // namespace

QString pathKey(const QString& path) { return Paths::standardizedPath(path); }

QStringList beginFileAccess(const QString& path)
{
    rememberFileBookmark(path);
    return {};
}

std::optional<QString> resolveStoredBookmark(const QString& path)
{
    const auto bookmarks = readBookmarks();
    const auto it = bookmarks.constFind(pathKey(path));
    if (it == bookmarks.constEnd())
        return std::nullopt;
    const QString resolved = QString::fromUtf8(it.value());
    if (resolved.isEmpty() || !QFileInfo(resolved).isAbsolute())
        return std::nullopt;
    return resolved;
}

void rememberFileBookmark(const QString& path)
{
    if (path.isEmpty() || !QFileInfo(path).isAbsolute())
        return;
    const QString key = pathKey(path);
    auto bookmarks = readBookmarks();
    QStringList order = readOrder();
    // The value is the key itself, so resolving gives the standardized path, not the spelling the
    // caller passed.
    bookmarks.insert(key, key.toUtf8());
    // Removing first keeps a key from being listed twice: opening A again in A, B, C gives B, C,
    // A.
    order.removeAll(key);
    order.append(key);
    // With 200 keys listed, a new one makes 201, and the oldest leaves both the list and the
    // dictionary.
    while (order.size() > maximumBookmarks)
        bookmarks.remove(order.takeFirst());
    Settings::shared().setDataDictionary(bookmarksKey, bookmarks);
    Settings::shared().setStringArray(orderKey, order);
}

bool isFilePermissionError(const FileError& error)
{
    switch (error.systemError) {
    case EACCES:
    case EPERM:
    case EROFS:
        return true;
    default:
        // Without one of those errno values, Qt's own error code decides.
        return error.code == QFileDevice::PermissionsError;
    }
}

} // namespace davu::FileBookmarks
