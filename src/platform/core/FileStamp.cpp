/*
 * Turns what stat or fstat reports into a stamp and compares stamps in three steps, each stricter
 * than the one before: same file, same contents, no fewer names. Both ways of taking a stamp fill
 * it through one helper, so a stamp taken by path can be compared with one taken from a
 * descriptor.
 */
#include "FileStamp.h"

#include <QFile>

#include <sys/stat.h>

namespace davu {

namespace {

FileStamp stampOf(const struct stat& st)
{
    return {quint64(st.st_dev), quint64(st.st_ino), qint64(st.st_size),
            qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec, quint64(st.st_nlink)};
}

} // namespace

std::optional<FileStamp> FileStamp::of(const QString& path)
{
    struct stat st {};
    if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &st) != 0)
        return std::nullopt;
    return stampOf(st);
}

std::optional<FileStamp> FileStamp::of(int fd)
{
    struct stat st {};
    if (fd < 0 || ::fstat(fd, &st) != 0)
        return std::nullopt;
    return stampOf(st);
}

bool FileStamp::isSameFile(const FileStamp& other) const
{
    return device == other.device && inode == other.inode;
}

bool FileStamp::sameContents(const FileStamp& later) const
{
    return isSameFile(later) && size == later.size && modifiedNs == later.modifiedNs;
}

bool FileStamp::unchangedIn(const FileStamp& later) const
{
    // Going from 1 link to 2 still counts as unchanged; going from 2 to 1 does not.
    return sameContents(later) && later.links >= links;
}

std::optional<StampedPath> StampedPath::of(const QString& path)
{
    if (const std::optional<FileStamp> stamp = FileStamp::of(path))
        return StampedPath{path, *stamp};
    return std::nullopt;
}

} // namespace davu
