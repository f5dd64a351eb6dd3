/*
 * Finds and creates the application's folders, replaces files in one step, and checks the names
 * and paths that stores hand in. The folder getters all end in ensureFolder, which returns the
 * path even when creating it failed. replacedFile and replacementFolder share targetOf, so they
 * agree on which file a symbolic link stands for, and both mode functions subtract the same umask
 * reading. Nothing is cached between calls.
 */
#include "Paths.h"
#include "FileCreation.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <QUuid>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace davu {

namespace {

QString ensureFolder(const QString& path)
{
    QDir().mkpath(path);
    return path;
}

} // namespace

QString Paths::documentsFolder()
{
    QString path = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (path.isEmpty())
        path = QDir::homePath();
    return ensureFolder(path);
}

QString Paths::documentsSubfolder(const QString& name)
{
    return ensureFolder(QDir(documentsFolder()).filePath(name));
}

QString Paths::applicationSupportFolder()
{
    QString path = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    if (path.isEmpty())
        path = QDir::homePath() + QStringLiteral("/.local/share/Davu ROR");
    return ensureFolder(path);
}

QString Paths::applicationSupportSubfolder(const QString& name)
{
    return ensureFolder(QDir(applicationSupportFolder()).filePath(name));
}

Status<FileError> Paths::writeFileAtomically(const QString& path, const QByteArray& bytes)
{
    QSaveFile file(path);
    // Never fall back to writing the old file in place.
    file.setDirectWriteFallback(false);
    // The order matters: errno is copied before later calls can overwrite it, and the file's error
    // is read before cancelWriting, which sets an error of its own.
    auto failure = [&file] {
        const int systemError = errno;
        FileError error{file.error(), file.errorString(), systemError};
        file.cancelWriting();
        return Status<FileError>::failure(error);
    };
    if (!file.open(QIODevice::WriteOnly))
        return failure();
    // A short write (a full disk, a file size limit) only shows in flush:
    // commit would otherwise put the truncated file in place.
    if (file.write(bytes) != bytes.size() || !file.flush())
        return failure();
    // Read before commit, because the rename puts a new file at path and the old one's creation
    // time goes with it. With no old file there is nothing to carry over.
    const std::optional<QDateTime> created = QFile::exists(path) ? FileCreation::of(path) : std::nullopt;
    // A failed commit has already closed the file and removed its temporary, so there is nothing
    // left to cancel here.
    if (!file.commit()) {
        const int systemError = errno;
        return Status<FileError>::failure(FileError{file.error(), file.errorString(), systemError});
    }
    FileCreation::carry(created, path);
    return {};
}

namespace {

// A link whose target is missing stands for itself, since canonicalFilePath would be empty for it.
QString targetOf(const QString& path)
{
    const QFileInfo info(path);
    return info.isSymLink() && info.exists() ? info.canonicalFilePath() : info.absoluteFilePath();
}

// The file-creation mask, read without changing it: umask() cannot be read
// without setting it, which would race with other threads creating files.
mode_t processUmask()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly)) {
        // Stops at an empty read instead of asking atEnd, which can be true at once for /proc
        // files because their size is reported as 0.
        for (QByteArray line = status.readLine(); !line.isEmpty(); line = status.readLine()) {
            if (line.startsWith("Umask:")) {
                bool ok = false;
                // The mask is octal text: "Umask:\t0027" leaves "0027" after the cut and trim,
                // which base 8 reads as 027.
                const uint mask = line.mid(6).trimmed().toUInt(&ok, 8);
                if (ok)
                    return mode_t(mask & 0777);
            }
        }
    }
    // Used when the mask cannot be read; it gives files 0644 and folders 0755.
    return 022;
}

// The code is WriteError even for a failed open, so systemError is what tells the causes apart.
Status<FileError> systemFailure(const QString& what)
{
    const int systemError = errno;
    return Status<FileError>::failure(
        FileError{QFileDevice::WriteError, what + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(systemError)),
                  systemError});
}

} // namespace

QString Paths::replacedFile(const QString& path)
{
    return targetOf(path);
}

QString Paths::replacementFolder(const QString& path)
{
    return QFileInfo(targetOf(path)).absolutePath();
}

mode_t Paths::newFileMode()
{
    // With a mask of 027 this gives 0640, and newFolderMode gives 0750.
    return 0666 & ~processUmask();
}

mode_t Paths::newFolderMode()
{
    return 0777 & ~processUmask();
}

Status<FileError> Paths::syncFile(const QString& path)
{
    // A read-only descriptor is enough, as fdatasync acts on the file's data whichever descriptor
    // wrote it.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return systemFailure(QStringLiteral("cannot open the written file"));
    const bool synced = ::fdatasync(fd) == 0;
    ::close(fd);
    if (!synced)
        return systemFailure(QStringLiteral("cannot write the file to disk"));
    return {};
}

QString Paths::moveAsideUnreadable(const QString& path)
{
    const QString stamp = QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'"));
    const QString base = path + QStringLiteral(".unreadable-") + stamp;
    QString target = base;
    // exists() is false for a dangling link, so the link test keeps such a name from looking free.
    // A second move within the same second gets "-2"; after "-1000" the search gives up and the
    // file stays where it is.
    for (int n = 2; QFileInfo::exists(target) || QFileInfo(target).isSymLink(); ++n) {
        if (n > 1000)
            return {};
        target = base + QLatin1Char('-') + QString::number(n);
    }
    return QFile::rename(path, target) ? target : QString();
}

bool Paths::isBareFileName(const QString& name)
{
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    // Only the exact names "." and ".." are refused above, so "..pdf" passes; a separator anywhere
    // in the name fails.
    for (QChar c : name) {
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.unicode() == 0)
            return false;
    }
    return true;
}

std::optional<QString> Paths::joinBareFileName(const QString& folder, const QString& name)
{
    if (!isBareFileName(name))
        return std::nullopt;
    return QDir(folder).filePath(name);
}

QString Paths::standardizedPath(const QString& path)
{
    if (path.isEmpty())
        return {};
    const QString absolute = QDir::isAbsolutePath(path) ? path : QDir::current().absoluteFilePath(path);
    const QStringList parts = absolute.split(QLatin1Char('/'), Qt::SkipEmptyParts);

    // Walk physically while the path exists (so ".." after a link leaves the
    // link's target), then lexically for the part that does not exist yet.
    QString current = QStringLiteral("/");
    bool existing = true;
    for (const QString& part : parts) {
        if (part == QLatin1String("."))
            continue;
        if (part == QLatin1String("..")) {
            // current is already resolved here: if /a/link points to /x/y, then /a/link/../f
            // becomes /x/f. At the root, path() stays "/".
            current = QFileInfo(current).path();
            continue;
        }
        QString next = current.endsWith(QLatin1Char('/')) ? current + part : current + QLatin1Char('/') + part;
        if (existing) {
            QFileInfo info(next);
            // isSymLink lets a dangling link in as existing, although exists() is false for it.
            if (info.exists() || info.isSymLink()) {
                const QString canonical = info.canonicalFilePath();
                // A dangling link keeps its own name.
                next = canonical.isEmpty() ? next : canonical;
            } else {
                existing = false;
            }
        }
        current = next;
    }
    return current;
}

QString Paths::newUuidString()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

} // namespace davu
