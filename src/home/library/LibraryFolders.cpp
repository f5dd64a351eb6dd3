/*
 * Keeps the user's library folders as a list in the shared settings. Adding and removing both read
 * the whole list through storedFolders, drop the entries that name the same folder, and write the
 * list back. libraryFolderURLs first lets migrateLibraryRoot bring over the old single root, then
 * returns the entries that are folders on disk now.
 */
#include "home/library/LibraryFolders.h"

#include "platform/core/Log.h"
#include "platform/core/Settings.h"

#include <QDir>
#include <QFileInfo>
#include <QVariant>

namespace davu::LibraryFolders {

namespace {

QString key(const char* name) { return QString::fromLatin1(name); }

// A stored member as a path: a string, or bytes holding a path written by
// another form of the store. Anything else is no path.
std::optional<QString> pathOf(const QVariant& member)
{
    if (member.typeId() == QMetaType::QString)
        return member.toString();
    if (member.typeId() == QMetaType::QByteArray)
        return QString::fromUtf8(member.toByteArray());
    return std::nullopt;
}

// Makes a path absolute and cleans it, so "/a/b/../c/" becomes "/a/c". Symbolic links are not
// resolved: a link and its target count as two folders.
QString standardized(const QString& path)
{
    return path.isEmpty() ? QString() : QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

bool namesSameFolder(const QString& stored, const QString& folder)
{
    const QString resolved = standardized(stored);
    // An empty stored path matches nothing, not even an empty folder argument.
    return !resolved.isEmpty() && resolved == standardized(folder);
}

void store(const QStringList& folders) { Settings::shared().setStringArray(key(listKey), folders); }

} // namespace

QStringList storedFolders()
{
    QStringList folders;
    const auto value = Settings::shared().value(key(listKey));
    if (!value || value->typeId() != QMetaType::QVariantList)
        return folders;
    // Adding and removing write back what this returns, so a member skipped here is gone from the
    // list after the next change.
    for (const QVariant& member : value->toList()) {
        if (auto path = pathOf(member); path && !path->isEmpty())
            folders.append(*path);
        else
            Log::writeText("[Library]", QStringLiteral("a stored library folder is not a path; skipped"));
    }
    return folders;
}

void addLibraryFolder(const QString& folder)
{
    const QString path = standardized(folder);
    if (path.isEmpty() || !QFileInfo(path).isDir()) {
        Log::writeText("[Library]", QStringLiteral("Could not add the folder to the library: %1").arg(folder));
        return;
    }
    QStringList folders = storedFolders();
    // The old entry goes before the new one is appended, which prevents duplicates: adding A to A,
    // B, C gives B, C, A.
    folders.removeIf([&](const QString& stored) { return namesSameFolder(stored, path); });
    folders.append(path);
    store(folders);
}

// The folder need not exist, so an entry on an unmounted disk can still be removed.
void removeLibraryFolder(const QString& folder)
{
    QStringList folders = storedFolders();
    folders.removeIf([&](const QString& stored) { return namesSameFolder(stored, folder); });
    store(folders);
}

void migrateLibraryRoot()
{
    Settings& settings = Settings::shared();
    const auto value = settings.value(key(oldRootKey));
    if (!value)
        return;
    // With the key gone, later calls return early and the old root is not added again after the
    // user removes it.
    settings.remove(key(oldRootKey));
    if (auto path = pathOf(*value); path && QFileInfo(*path).isDir())
        addLibraryFolder(*path);
}

QStringList libraryFolderURLs()
{
    migrateLibraryRoot();
    QStringList folders;
    for (const QString& stored : storedFolders()) {
        // A folder that is gone stays stored: it may be on a disk not mounted now.
        if (QFileInfo(stored).isDir())
            folders.append(standardized(stored));
    }
    return folders;
}

} // namespace davu::LibraryFolders
