#include "DiskSync.h"

#include "Log.h"
#include "WriteFaults.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace davu {

namespace {

Status<FileError> refused(const QString& what, int error)
{
    return Status<FileError>::failure(FileError{
        QFileDevice::WriteError, what + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(error)), error});
}

} // namespace

Status<FileError> DiskSync::folder(const QString& folder)
{
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        // A folder one may write in but not read (a drop box) cannot be
        // opened to be synced; its file system writes the entries in its
        // own time, and the file is in place.
        if (errno == EACCES) {
            davuLog("[Save]", "the folder of a published file cannot be synced: it cannot be read");
            return {};
        }
        return refused(QStringLiteral("cannot open the folder to write it to disk"), errno);
    }
    int error = WriteFaults::at(WriteFaults::Step::syncFolder);
    if (error == 0 && ::fsync(fd) != 0)
        error = errno;
    ::close(fd);
    // Some file systems (FUSE ones among them) sync no folder: nothing more
    // can be done there.
    if (error == EINVAL || error == EOPNOTSUPP || error == ENOSYS)
        return {};
    if (error != 0)
        return refused(QStringLiteral("cannot write the folder to disk"), error);
    return {};
}

Status<FileError> DiskSync::fileSystemOf(const QString& path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return refused(QStringLiteral("cannot open %1 to write it to disk").arg(path), errno);
    int error = WriteFaults::at(WriteFaults::Step::syncFileSystem);
    if (error == 0 && ::syncfs(fd) != 0) {
        error = errno;
        // A system that offers no syncfs: every file system then, still in one call.
        if (error == ENOSYS) {
            ::sync();
            error = 0;
        }
    }
    ::close(fd);
    if (error != 0)
        return refused(QStringLiteral("cannot write the files to disk"), error);
    return {};
}

} // namespace davu
