/*
 * Finds a file's creation time from an extended attribute first and from the file system's birth
 * time second. A replacement file has a birth time of its own, so carry() writes the earlier time
 * into that attribute on it, where of() then finds it.
 */
#include "FileCreation.h"

#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>

namespace davu {

namespace {

constexpr char createdAttribute[] = "user.davu.created";

std::optional<qint64> keptMilliseconds(const QByteArray& path)
{
    char text[32] = {};
    // One byte is held back, so 31 characters fit; a longer value makes getxattr fail and counts
    // as absent.
    const ssize_t length = ::getxattr(path.constData(), createdAttribute, text, sizeof text - 1);
    if (length <= 0)
        return std::nullopt;
    bool ok = false;
    const qint64 ms = QByteArray(text, length).toLongLong(&ok);
    return ok && ms > 0 ? std::optional<qint64>(ms) : std::nullopt;
}

std::optional<qint64> birthMilliseconds(const QByteArray& path)
{
    struct statx record {};
    // statx can succeed on a file system that records no birth time, so the returned mask is
    // checked too.
    if (::statx(AT_FDCWD, path.constData(), 0, STATX_BTIME, &record) != 0 || !(record.stx_mask & STATX_BTIME))
        return std::nullopt;
    // Nanoseconds are cut to whole milliseconds: 3 s and 250999999 ns give 3250.
    return qint64(record.stx_btime.tv_sec) * 1000 + record.stx_btime.tv_nsec / 1000000;
}

} // namespace

std::optional<QDateTime> FileCreation::of(const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    std::optional<qint64> ms = keptMilliseconds(name);
    if (!ms)
        ms = birthMilliseconds(name);
    if (!ms)
        return std::nullopt;
    return QDateTime::fromMSecsSinceEpoch(*ms);
}

void FileCreation::carry(const std::optional<QDateTime>& created, const QString& replacement)
{
    if (!created || !created->isValid())
        return;
    const QByteArray text = QByteArray::number(created->toMSecsSinceEpoch());
    ::setxattr(QFile::encodeName(replacement).constData(), createdAttribute, text.constData(), size_t(text.size()), 0);
}

void FileCreation::carry(const std::optional<QDateTime>& created, int fd)
{
    if (!created || !created->isValid())
        return;
    const QByteArray text = QByteArray::number(created->toMSecsSinceEpoch());
    ::fsetxattr(fd, createdAttribute, text.constData(), size_t(text.size()), 0);
}

} // namespace davu
