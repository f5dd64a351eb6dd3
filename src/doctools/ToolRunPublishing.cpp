#include "doctools/ToolRunPublishing.h"

#include "doctools/OutputNaming.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTemporaryFile>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace davu {
namespace {

// Hidden, so a copy a kill left behind does not pass for an output.
const QString hiddenTemplate = QStringLiteral(".davu-publish-XXXXXX");

// The rest of the bytes of `source` into `target`, then flushed to disk so a
// rename can never make an unwritten file visible under its final name.
bool copyContents(QFile& source, QFile& target)
{
    while (!source.atEnd()) {
        const QByteArray chunk = source.read(1 << 20);
        if (chunk.isEmpty() && source.error() != QFileDevice::NoError)
            return false;
        if (target.write(chunk) != chunk.size())
            return false;
    }
    return source.error() == QFileDevice::NoError && target.flush() && ::fsync(target.handle()) == 0;
}

bool copyFile(const QString& from, const QString& to)
{
    QFile source(from);
    QFile target(to);
    if (!source.open(QIODevice::ReadOnly) || !target.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return false;
    return copyContents(source, target) && target.setPermissions(source.permissions());
}

// Copies a folder tree into an existing empty folder.
bool copyTree(const QString& from, const QString& to)
{
    QDirIterator it(from, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString source = it.next();
        const QString target = QDir(to).filePath(QDir(from).relativeFilePath(source));
        if (it.fileInfo().isDir()) {
            if (!QDir().mkpath(target))
                return false;
        } else if (!copyFile(source, target)) {
            return false;
        }
    }
    return true;
}

void removeItem(const QString& path, bool folderItem)
{
    if (folderItem)
        QDir(path).removeRecursively();
    else
        QFile::remove(path);
}

} // namespace

NamedMove moveUnderFreeName(const QString& from, const QString& folder, const QString& baseName,
                            const QString& extension, bool folderItem)
{
    const QByteArray source = QFile::encodeName(from);
    for (int tries = 0; tries < 100000; ++tries) {
        const QString candidate = uniqueOutputURL(baseName, extension, folder);
        // Not replacing also means ext4 flushes nothing, as it would when a
        // rename replaces a file.
        if (::renameat2(AT_FDCWD, source.constData(), AT_FDCWD, QFile::encodeName(candidate).constData(),
                        RENAME_NOREPLACE)
            == 0)
            return {candidate, 0};
        const int error = errno;
        if (error == EEXIST)
            continue; // taken meanwhile: the next free name
        if (error != EINVAL && error != ENOSYS && error != ENOTSUP)
            return {std::nullopt, error};
        // A file system that cannot refuse to replace: take the name by
        // creating the item exclusively, then rename over it (rename(2)
        // replaces an empty file or folder in one step).
        auto reserved = folderItem ? uniqueOutputFolderURL(baseName, folder)
                                   : reserveOutputFile(baseName, extension, folder);
        if (!reserved.ok())
            return {std::nullopt, errno != 0 ? errno : EIO};
        if (std::rename(source.constData(), QFile::encodeName(reserved.value()).constData()) == 0)
            return {reserved.value(), 0};
        const int renameError = errno;
        removeItem(reserved.value(), folderItem);
        return {std::nullopt, renameError};
    }
    return {std::nullopt, EEXIST};
}

QString copyUnderHiddenName(const QString& from, const QString& folder, bool folderItem)
{
    const QString pattern = QDir(folder).filePath(hiddenTemplate);
    if (folderItem) {
        QTemporaryDir copy(pattern);
        if (!copy.isValid() || !copyTree(from, copy.path()))
            return {};
        // Made 0700 like every temporary folder; the output is a plain folder.
        QFile::setPermissions(copy.path(), QFileInfo(from).permissions());
        copy.setAutoRemove(false);
        return copy.path();
    }
    QFile source(from);
    QTemporaryFile copy(pattern);
    if (!source.open(QIODevice::ReadOnly) || !copy.open() || !copyContents(source, copy)
        || !copy.setPermissions(source.permissions()))
        return {};
    copy.setAutoRemove(false);
    return copy.fileName();
}

ToolResult<QString> publishByCopy(const QString& from, const QString& folder, const QString& baseName,
                                  const QString& extension, bool folderItem)
{
    const QString copy = copyUnderHiddenName(from, folder, folderItem);
    if (copy.isEmpty())
        return ToolResult<QString>::failure(ToolEngineError::platform(QString::fromLocal8Bit(std::strerror(errno))));
    const NamedMove moved = moveUnderFreeName(copy, folder, baseName, extension, folderItem);
    if (!moved.path) {
        removeItem(copy, folderItem);
        return ToolResult<QString>::failure(
            ToolEngineError::platform(QString::fromLocal8Bit(std::strerror(moved.systemError))));
    }
    return *moved.path;
}

} // namespace davu
