#include "SaveLeftovers.h"

#include "Paths.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace davu {

namespace {

// A record is written in the moment after it is made: one that names
// nothing yet and is this young may be a save still starting.
constexpr qint64 youngestUnfinishedRecordSeconds = 60;

struct Record {
    QByteArray path;
    QByteArray identity; // empty: the save was killed before it recorded one
};

Record readRecord(int fd)
{
    QByteArray bytes;
    char chunk[4096];
    for (;;) {
        const ssize_t n = ::pread(fd, chunk, sizeof chunk, off_t(bytes.size()));
        if (n <= 0 || bytes.size() > 1 << 16)
            break;
        bytes.append(chunk, qsizetype(n));
    }
    Record record;
    const QList<QByteArray> lines = bytes.split('\n');
    if (lines.size() >= 2)
        record.path = QByteArray::fromHex(lines[0]);
    if (lines.size() >= 3)
        record.identity = lines[1];
    return record;
}

enum class Found { nothing, held, leftover };

// Whether the file a record names is still the one its save made, and
// whether anybody holds it.
Found lookFor(const Record& record)
{
    const int fd = ::open(record.path.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0)
        return errno == ENOENT ? Found::nothing : Found::held; // else cannot tell: asked again next time
    struct stat st {};
    Found found = Found::nothing;
    // Made by that save with O_EXCL under a name of its own: without an
    // identity (a kill in the moment between making and recording it) the
    // name alone is as good as one.
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)
        && (record.identity.isEmpty() || SaveLeftovers::identityOf(fd) == record.identity))
        found = ::flock(fd, LOCK_EX | LOCK_NB) == 0 ? Found::leftover : Found::held;
    ::close(fd);
    return found;
}

} // namespace

std::optional<QByteArray> SaveLeftovers::identityOf(int fd)
{
    struct statx st {};
    if (::statx(fd, "", AT_EMPTY_PATH, STATX_INO | STATX_BTIME, &st) != 0)
        return std::nullopt;
    const bool born = (st.stx_mask & STATX_BTIME) != 0;
    return QByteArray::number(st.stx_dev_major) + ':' + QByteArray::number(st.stx_dev_minor) + ' '
           + QByteArray::number(qulonglong(st.stx_ino)) + ' '
           + (born ? QByteArray::number(qlonglong(st.stx_btime.tv_sec)) + '.' + QByteArray::number(st.stx_btime.tv_nsec)
                   : QByteArray("-"));
}

QString SaveLeftovers::recordsFolder()
{
    const QString folder = Paths::applicationSupportSubfolder(QStringLiteral("Saves in progress"));
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        return {};
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return folder;
}

int SaveLeftovers::removeRecorded()
{
    const QString folder = recordsFolder();
    if (folder.isEmpty())
        return 0;
    int removed = 0;
    const QDir dir(folder);
    for (const QString& name : dir.entryList({QStringLiteral("*.rec")}, QDir::Files | QDir::Hidden)) {
        const QByteArray path = QFile::encodeName(dir.filePath(name));
        const int fd = ::open(path.constData(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
        if (fd < 0)
            continue;
        // A running save, of this process or another, holds its record.
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            ::close(fd);
            continue;
        }
        const Record record = readRecord(fd);
        bool done = true;
        if (record.path.isEmpty()) {
            struct stat st {};
            done = ::fstat(fd, &st) == 0
                   && QDateTime::currentSecsSinceEpoch() - qint64(st.st_mtim.tv_sec) >= youngestUnfinishedRecordSeconds;
        } else {
            const Found found = lookFor(record);
            if (found == Found::leftover && ::unlink(record.path.constData()) == 0)
                ++removed;
            done = found != Found::held;
        }
        if (done)
            ::unlink(path.constData());
        ::close(fd);
    }
    return removed;
}

} // namespace davu
