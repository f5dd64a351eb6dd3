#include "SaveScratchFile.h"

#include "DiskSync.h"
#include "FileCreation.h"
#include "Log.h"
#include "WriteFaults.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <algorithm>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace davu {

namespace {

QString randomLetters(int count)
{
    static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    QString out;
    for (int i = 0; i < count; ++i)
        out += QLatin1Char(letters[QRandomGenerator::system()->bounded(int(sizeof letters) - 1)]);
    return out;
}

QString systemError(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

Status<FileError> failure(const QString& what)
{
    const int error = errno;
    return Status<FileError>::failure(
        FileError{QFileDevice::WriteError, what + QStringLiteral(": ") + systemError(error), error});
}

QString hiddenName(const QString& folder, const QString& fileName, SaveScratchFile::Kind kind)
{
    const QString letters = randomLetters(6);
    return kind == SaveScratchFile::Kind::replacement
               ? folder + QStringLiteral("/.") + fileName + QStringLiteral(".davu-save-") + letters
               : folder + QStringLiteral("/.davu-snapshot-") + letters + QStringLiteral(".pdf");
}

// An unnamed file gets its name through /proc; without it, files get names
// from the start.
bool procFilesReachable()
{
    static const bool reachable = ::access("/proc/self/fd", X_OK) == 0;
    return reachable;
}

// A record the data folder cannot keep fails the write, naming why, but is
// no refusal of the document's own folder: another place would not help.
// So a permission it refuses is not passed on as one; a full or read-only
// disk is, as the cause the user is told.
std::nullptr_t notRefused(FileError* error)
{
    if (error->systemError == EACCES || error->systemError == EPERM)
        error->systemError = 0;
    return nullptr;
}

// The file system cannot make a file without a name there.
bool refusesUnnamed(int error)
{
    return error == EOPNOTSUPP || error == EISDIR || error == EINVAL || error == ENOSYS;
}

// A file without a name in the private temporary folder, for the bytes of
// a file whose own folder needs names; -1 where it cannot be made.
int unnamedInPrivateFolder()
{
    const QByteArray folder = QFile::encodeName(Paths::privateTemporaryRoot());
    return ::open(folder.constData(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
}

} // namespace

std::unique_ptr<SaveScratchFile> SaveScratchFile::create(const QString& folder, const QString& fileName, Kind kind,
                                                         FileError* error)
{
    const auto refuse = [error](QString description, int systemError) {
        *error = FileError{QFileDevice::WriteError, std::move(description), systemError};
        return nullptr;
    };
    std::unique_ptr<SaveScratchFile> file(new SaveScratchFile);
    file->m_folder = folder;
    file->m_fileName = fileName;
    const QByteArray encodedFolder = QFile::encodeName(folder);
    int refused = procFilesReachable() ? WriteFaults::at(WriteFaults::Step::make) : EOPNOTSUPP;
    if (refused == 0) {
        file->m_fd = ::open(encodedFolder.constData(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
        refused = file->m_fd < 0 ? errno : 0;
    }
    if (file->m_fd >= 0) {
        ::flock(file->m_fd, LOCK_EX | LOCK_NB);
        return file;
    }
    if (!refusesUnnamed(refused))
        return refuse(QStringLiteral("cannot write in %1: %2").arg(folder, systemError(refused)), refused);

    file->m_made = unnamedInPrivateFolder();
    if (kind == Kind::snapshot && file->m_made >= 0) {
        std::swap(file->m_fd, file->m_made);
        return file;
    }
    // A name of its own, recorded before it exists. Made new under a random
    // name each time; a name taken by chance is another try, never
    // another's file opened.
    for (int attempt = 0; attempt < 16 && file->m_fd < 0; ++attempt) {
        const QString path = hiddenName(folder, fileName, kind);
        file->m_record = SaveRecord::create(path, error);
        if (!file->m_record)
            return notRefused(error);
        file->m_fd =
            ::open(QFile::encodeName(path).constData(), O_CREAT | O_EXCL | O_RDWR | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (file->m_fd < 0) {
            const int why = errno;
            file->m_record.reset();
            if (why != EEXIST)
                return refuse(QStringLiteral("cannot write in %1: %2").arg(folder, systemError(why)), why);
            continue;
        }
        file->m_path = path;
    }
    if (file->m_fd < 0)
        return refuse(QStringLiteral("no free name for the save's file in %1").arg(folder), EEXIST);
    ::flock(file->m_fd, LOCK_EX | LOCK_NB);
    WriteFaults::at(WriteFaults::Step::named);
    // What the file is, which the sweep checks before it takes a file: a
    // record that never learns it proves nothing and takes nothing. A file
    // that waits empty for bytes made elsewhere is known by that too.
    const std::optional<FileIdentity> identity =
        FileIdentity::of(file->m_fd, file->m_made >= 0 ? FileIdentity::Contents::read : FileIdentity::Contents::left);
    if (!identity)
        return refuse(QStringLiteral("cannot look at the save's file: ") + systemError(errno), errno);
    if (!file->m_record->add(*identity, error))
        return notRefused(error);
    return file;
}

SaveScratchFile::~SaveScratchFile()
{
    // The file goes before its record: a kill in between leaves a record
    // that names nothing, which the sweep drops.
    if (m_fd >= 0) {
        if (named() && !m_published)
            ::unlink(QFile::encodeName(m_path).constData());
        ::close(m_fd);
    }
    if (m_made >= 0)
        ::close(m_made);
    m_record.reset();
}

bool SaveScratchFile::write(const QByteArray& bytes)
{
    return WriteFaults::writeAll(handle(), bytes, WriteFaults::Step::write);
}

Status<FileError> SaveScratchFile::publish(const QString& target, const std::function<bool()>& mayPublish)
{
    const QString destinationPath = Paths::replacedFile(target);
    const QByteArray destination = QFile::encodeName(destinationPath);
    if (m_made >= 0) {
        if (Status<FileError> copied = copyMade(); !copied)
            return copied;
    }
    // Durable before it replaces anything: a crash leaves the old file or the new.
    if (WriteFaults::at(WriteFaults::Step::sync) != 0 || ::fdatasync(m_fd) != 0)
        return failure(QStringLiteral("cannot write the file to disk"));
    struct stat old {};
    const bool replaces = ::stat(destination.constData(), &old) == 0;
    if (::fchmod(m_fd, replaces ? (old.st_mode & 07777) : Paths::newFileMode()) != 0)
        return failure(QStringLiteral("cannot set the file's mode"));
    if (replaces)
        FileCreation::carry(FileCreation::of(destinationPath), m_fd);
    if (mayPublish && !mayPublish()) {
        errno = ECANCELED;
        return failure(QStringLiteral("stopped before the file was put in place"));
    }
    if (named()) {
        // The record learns what the file holds in full, which proves it
        // ours where the file system keeps no birth time; without that line
        // the first one still counts.
        if (const auto written = FileIdentity::of(m_fd, FileIdentity::Contents::read)) {
            FileError error;
            if (!m_record->add(*written, &error))
                davuLog("[Save]", "%s", qPrintable(error.description));
        }
    }
    const Status<FileError> placed = named() ? renameOver(destination) : publishUnnamed(destination, replaces);
    if (!placed)
        return placed;
    // The new name on the disk too before the save is reported done: a
    // power cut must not take back a rename the user was told of.
    return DiskSync::folder(QFileInfo(destinationPath).absolutePath());
}

Status<FileError> SaveScratchFile::publishUnnamed(const QByteArray& destination, bool replaces)
{
    const QByteArray self = "/proc/self/fd/" + QByteArray::number(m_fd);
    const auto link = [&self](const QByteArray& name) {
        return WriteFaults::at(WriteFaults::Step::link) == 0
               && ::linkat(AT_FDCWD, self.constData(), AT_FDCWD, name.constData(), AT_SYMLINK_FOLLOW) == 0;
    };
    if (!replaces) {
        if (link(destination)) {
            m_published = true;
            return {};
        }
        if (errno != EEXIST)
            return failure(QStringLiteral("cannot put the file in place"));
        // A file took the name meanwhile: replaced as any other.
    }
    // No link replaces a file: the file gets a hidden name beside its
    // target and is renamed over it. For that moment it is recorded first,
    // with all it is; a data folder that cannot keep the record does not
    // stop the save.
    const std::optional<FileIdentity> written = FileIdentity::of(m_fd, FileIdentity::Contents::read);
    for (int attempt = 0; attempt < 16 && !named(); ++attempt) {
        const QString name = hiddenName(m_folder, m_fileName, Kind::replacement);
        FileError error;
        m_record = SaveRecord::create(name, &error);
        if (m_record && (!written || !m_record->add(*written, &error)))
            m_record.reset();
        if (!m_record)
            davuLog("[Save]", "published without a record (%s)", qPrintable(error.description));
        if (link(QFile::encodeName(name))) {
            m_path = name;
            break;
        }
        const int why = errno;
        m_record.reset();
        errno = why;
        if (why != EEXIST)
            return failure(QStringLiteral("cannot put the file in place"));
    }
    if (!named())
        return Status<FileError>::failure(
            FileError{QFileDevice::WriteError, QStringLiteral("no free name beside the file"), EEXIST});
    return renameOver(destination);
}

Status<FileError> SaveScratchFile::publishCopy(const QString& source, const QString& target)
{
    const int from = ::open(QFile::encodeName(source).constData(), O_RDONLY | O_CLOEXEC);
    if (from < 0)
        return failure(QStringLiteral("cannot read %1").arg(source));
    FileError error;
    const std::unique_ptr<SaveScratchFile> file =
        create(Paths::replacementFolder(target), QFileInfo(target).fileName(), Kind::replacement, &error);
    Status<FileError> status;
    if (!file)
        status = Status<FileError>::failure(error);
    QByteArray chunk(1 << 20, Qt::Uninitialized);
    while (status) {
        const ssize_t n = ::read(from, chunk.data(), size_t(chunk.size()));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            status = failure(QStringLiteral("cannot read %1").arg(source));
        else if (n == 0)
            break;
        else if (!file->write(QByteArray::fromRawData(chunk.constData(), n)))
            status = failure(QStringLiteral("cannot write"));
    }
    ::close(from);
    return status ? file->publish(target) : status;
}

Status<FileError> SaveScratchFile::copyMade()
{
    // The record learns first what the copy will hold; then its last bytes
    // go in first, giving the file its size and last bytes (what the record
    // holds of it), so that a kill anywhere in the rest of the copy leaves
    // a file the record proves the save's. Before that it is the empty file
    // the record knew already.
    const std::optional<FileIdentity> made = FileIdentity::of(m_made, FileIdentity::Contents::read);
    std::optional<FileIdentity> coming = FileIdentity::of(m_fd, FileIdentity::Contents::left);
    if (!made || !made->size || !coming)
        return failure(QStringLiteral("cannot read the written file"));
    coming->size = made->size;
    coming->tail = made->tail;
    if (FileError error; !m_record->addComing(*coming, &error))
        davuLog("[Save]", "copied without a record of what it holds (%s)", qPrintable(error.description));
    const qint64 size = *made->size;
    const qint64 tailFrom = std::max<qint64>(0, size - FileIdentity::tailBytes);
    if (!copyMadeRange(tailFrom, size) || !copyMadeRange(0, tailFrom))
        return failure(QStringLiteral("cannot write"));
    return {};
}

bool SaveScratchFile::copyMadeRange(qint64 from, qint64 to)
{
    if (from >= to)
        return true;
    if (::lseek(m_fd, off_t(from), SEEK_SET) < 0)
        return false;
    QByteArray chunk(qsizetype(std::min<qint64>(to - from, 1 << 20)), Qt::Uninitialized);
    for (qint64 at = from; at < to;) {
        const ssize_t n = ::pread(m_made, chunk.data(), size_t(std::min<qint64>(chunk.size(), to - at)), off_t(at));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            if (n == 0)
                errno = EIO; // the file elsewhere is shorter than it was
            return false;
        }
        if (!WriteFaults::writeAll(m_fd, QByteArray::fromRawData(chunk.constData(), n), WriteFaults::Step::write))
            return false;
        at += n;
    }
    return true;
}

Status<FileError> SaveScratchFile::renameOver(const QByteArray& destination)
{
    if (WriteFaults::at(WriteFaults::Step::rename) != 0
        || ::rename(QFile::encodeName(m_path).constData(), destination.constData()) != 0)
        return failure(QStringLiteral("cannot replace the file"));
    m_published = true;
    m_record.reset();
    return {};
}

} // namespace davu
