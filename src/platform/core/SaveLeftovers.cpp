#include "SaveLeftovers.h"

#include "FileIdentity.h"
#include "Paths.h"
#include "SaveRecord.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QList>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <optional>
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
    // What the file was last recorded as; empty: the save was killed before
    // it recorded anything (or wrote a line only in part). Two where the
    // last line says what the file was about to become (a copy into it
    // begun): the file is then that, or still what the line before says.
    QList<FileIdentity> identities;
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
    // Only whole lines count: a line a kill cut short has no line feed.
    QList<QByteArray> lines = bytes.split('\n');
    lines.removeLast();
    if (!lines.isEmpty())
        record.path = QByteArray::fromHex(lines.takeFirst());
    const QByteArray coming(SaveRecord::comingMark);
    for (qsizetype at = lines.size() - 1; at >= 0; --at) {
        const bool isComing = lines[at].startsWith(coming);
        const std::optional<FileIdentity> identity =
            FileIdentity::parse(isComing ? lines[at].mid(coming.size()) : lines[at]);
        if (identity)
            record.identities.append(*identity);
        if (!isComing || !identity)
            break;
    }
    return record;
}

enum class Found { nothing, held, leftover, unproven };

// Whether the file a record names is still the one its save made, and
// whether anybody holds it.
Found lookFor(const Record& record)
{
    const int fd = ::open(record.path.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0)
        return errno == ENOENT ? Found::nothing : Found::held; // else cannot tell: asked again next time
    struct stat st {};
    Found found = Found::unproven;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
        for (const FileIdentity& recorded : record.identities) {
            const auto contents = recorded.size ? FileIdentity::Contents::read : FileIdentity::Contents::left;
            const std::optional<FileIdentity> now = FileIdentity::of(fd, contents);
            if (now && recorded.proves(*now)) {
                found = ::flock(fd, LOCK_EX | LOCK_NB) == 0 ? Found::leftover : Found::held;
                break;
            }
        }
    }
    ::close(fd);
    return found;
}

// Makes `folder` (mode `mode`) and the folders above it that are missing:
// 0, or the error of the first that cannot be made, which names the real
// cause (a read-only or full file system) where a missing parent would not.
int makeFolders(const QByteArray& folder, mode_t mode)
{
    if (::mkdir(folder.constData(), mode) == 0 || errno == EEXIST)
        return 0;
    if (errno != ENOENT)
        return errno;
    const qsizetype slash = folder.lastIndexOf('/');
    if (slash <= 0)
        return ENOENT;
    if (const int above = makeFolders(folder.left(slash), 0777))
        return above;
    return ::mkdir(folder.constData(), mode) == 0 || errno == EEXIST ? 0 : errno;
}

} // namespace

QString SaveLeftovers::recordsFolder(FileError* error)
{
    const QString folder = QDir(Paths::applicationSupportFolder()).filePath(QStringLiteral("Saves in progress"));
    const QByteArray name = QFile::encodeName(folder);
    struct stat st {};
    int why = makeFolders(name, 0700);
    if (why == 0 && ::stat(name.constData(), &st) != 0)
        why = errno;
    else if (why == 0 && !S_ISDIR(st.st_mode))
        why = ENOTDIR;
    if (why != 0) {
        if (error)
            *error = FileError{QFileDevice::WriteError,
                               QStringLiteral("cannot write the save's records in %1: %2")
                                   .arg(folder, QString::fromLocal8Bit(std::strerror(why))),
                               why};
        return {};
    }
    if ((st.st_mode & 07777) != 0700)
        ::chmod(name.constData(), 0700);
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
            // A file the record cannot prove to be its save's stays, and the
            // record goes: it will never prove more.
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
