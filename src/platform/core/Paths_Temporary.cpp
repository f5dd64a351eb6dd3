// The private temporary roots, the items made in them, and the sweep of
// items that runs ending abruptly left behind.
#include "Paths.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QStandardPaths>

#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace davu {

namespace {

bool heldInMemory(const QString& path)
{
    struct statfs info {};
    if (::statfs(QFile::encodeName(path).constData(), &info) != 0)
        return false;
    return info.f_type == TMPFS_MAGIC || info.f_type == RAMFS_MAGIC;
}

// parent/name as a folder of this user's alone (0700), made when missing.
// Empty when the name is taken by anything else (another user's folder, a
// link): in a shared parent such as /dev/shm it could be a trap.
QString ownPrivateFolder(const QString& parent, const QString& name)
{
    const QString path = QDir(parent).filePath(name);
    const QByteArray native = QFile::encodeName(path);
    if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST)
        return {};
    struct stat info {};
    if (::lstat(native.constData(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::getuid())
        return {};
    if ((info.st_mode & 077) != 0 && ::chmod(native.constData(), 0700) != 0)
        return {};
    return path;
}

// The latest time anything in the item was changed: a folder counts its
// contents, so a run still writing into an old folder keeps it. Links are
// not followed.
QDateTime lastChange(const QString& path, bool folder)
{
    struct stat info {};
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return {};
    qint64 latest = info.st_mtime;
    if (folder) {
        QDirIterator it(path, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            if (::lstat(QFile::encodeName(it.next()).constData(), &info) == 0)
                latest = std::max<qint64>(latest, info.st_mtime);
        }
    }
    return QDateTime::fromSecsSinceEpoch(latest, Qt::UTC);
}

int removeStaleItems(const QString& root, const QDateTime& staleBefore)
{
    if (root.isEmpty())
        return 0;
    int removed = 0;
    const QFileInfoList items =
        QDir(root).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    for (const QFileInfo& item : items) {
        struct stat info {};
        const QString path = item.absoluteFilePath();
        if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
            continue;
        const bool folder = S_ISDIR(info.st_mode);
        // A socket (the single-instance one lives here without a runtime
        // folder) or a pipe may be in use by a running process.
        if (!folder && !S_ISREG(info.st_mode) && !S_ISLNK(info.st_mode))
            continue;
        const QDateTime changed = lastChange(path, folder);
        if (!changed.isValid() || changed >= staleBefore)
            continue;
        const bool gone = folder ? QDir(path).removeRecursively() : QFile::remove(path);
        removed += gone ? 1 : 0;
    }
    return removed;
}

} // namespace

QString Paths::privateTemporaryRoot()
{
    QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    if (cache.isEmpty())
        cache = QDir::homePath() + QStringLiteral("/.cache");
    const QString root = cache + QStringLiteral("/Davu ROR/tmp");
    QDir().mkpath(root);
    QFile::setPermissions(root, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return root;
}

std::unique_ptr<QTemporaryDir> Paths::makeTemporaryFolder(const QString& namePrefix)
{
    auto dir = std::make_unique<QTemporaryDir>(privateTemporaryRoot() + QLatin1Char('/') + namePrefix
                                               + QStringLiteral("XXXXXX"));
    if (!dir->isValid())
        return nullptr;
    return dir;
}

std::unique_ptr<QTemporaryFile> Paths::makeTemporaryFile(const QString& namePrefix, const QString& suffix)
{
    auto file = std::make_unique<QTemporaryFile>(privateTemporaryRoot() + QLatin1Char('/') + namePrefix
                                                 + QStringLiteral("XXXXXX") + suffix);
    if (!file->open())
        return nullptr;
    return file;
}

QString Paths::privateMemoryRoot()
{
    // The session's runtime folder is private, in memory and emptied at logout.
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && heldInMemory(runtime)) {
        const QString folder = ownPrivateFolder(runtime, QStringLiteral("Davu ROR"));
        if (!folder.isEmpty())
            return folder;
    }
    const QString shared = QStringLiteral("/dev/shm");
    if (heldInMemory(shared))
        return ownPrivateFolder(shared, QStringLiteral("Davu ROR-%1").arg(::getuid()));
    return {};
}

std::unique_ptr<QTemporaryDir> Paths::makeMemoryFolder(const QString& namePrefix)
{
    const QString root = privateMemoryRoot();
    if (root.isEmpty())
        return nullptr;
    auto dir = std::make_unique<QTemporaryDir>(root + QLatin1Char('/') + namePrefix + QStringLiteral("XXXXXX"));
    if (!dir->isValid())
        return nullptr;
    return dir;
}

int Paths::removeStaleTemporaryItems(std::chrono::seconds maxAge)
{
    const QDateTime staleBefore = QDateTime::currentDateTimeUtc().addSecs(-maxAge.count());
    return removeStaleItems(privateTemporaryRoot(), staleBefore) + removeStaleItems(privateMemoryRoot(), staleBefore);
}

} // namespace davu
