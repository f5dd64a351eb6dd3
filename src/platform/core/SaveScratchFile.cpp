#include "SaveScratchFile.h"

#include "SaveLeftovers.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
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

bool writeAll(int fd, const QByteArray& bytes)
{
    const char* data = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t done = ::write(fd, data, size_t(left));
        if (done < 0 && errno == EINTR)
            continue;
        if (done <= 0)
            return false;
        data += done;
        left -= done;
    }
    return true;
}

QString systemError()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

} // namespace

std::unique_ptr<SaveScratchFile> SaveScratchFile::create(const QString& folder, const QString& fileName, Kind kind,
                                                         QString* error)
{
    const QString records = SaveLeftovers::recordsFolder();
    if (records.isEmpty()) {
        *error = QStringLiteral("no folder for the save's records");
        return nullptr;
    }
    std::unique_ptr<SaveScratchFile> file(new SaveScratchFile);
    // Made new under a random name each time; a name taken by chance is
    // another try, never another's file opened.
    for (int attempt = 0; attempt < 16 && file->m_fd < 0; ++attempt) {
        const QString letters = randomLetters(6);
        file->m_path = kind == Kind::replacement
                           ? folder + QStringLiteral("/.") + fileName + QStringLiteral(".davu-save-") + letters
                           : folder + QStringLiteral("/.davu-snapshot-") + letters + QStringLiteral(".pdf");
        // The record comes first and is held from its first moment on: a
        // kill at any later point leaves a record the sweep follows.
        file->m_record = QDir(records).filePath(randomLetters(16) + QStringLiteral(".rec"));
        file->m_recordFd =
            ::open(QFile::encodeName(file->m_record).constData(), O_CREAT | O_EXCL | O_RDWR | O_CLOEXEC, 0600);
        if (file->m_recordFd < 0) {
            *error = systemError();
            return nullptr;
        }
        ::flock(file->m_recordFd, LOCK_EX);
        const QByteArray encoded = QFile::encodeName(file->m_path);
        if (!writeAll(file->m_recordFd, encoded.toHex() + '\n')) {
            *error = systemError();
            return nullptr;
        }
        file->m_fd = ::open(encoded.constData(), O_CREAT | O_EXCL | O_RDWR | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (file->m_fd < 0) {
            const int why = errno;
            ::unlink(QFile::encodeName(file->m_record).constData());
            ::close(file->m_recordFd);
            file->m_recordFd = -1;
            if (why != EEXIST) {
                errno = why;
                *error = systemError();
                return nullptr;
            }
        }
    }
    if (file->m_fd < 0) {
        *error = QStringLiteral("no free name for the save's file");
        return nullptr;
    }
    ::flock(file->m_fd, LOCK_EX | LOCK_NB);
    // Its identity, what the sweep checks before it takes a file: the
    // inode, and when the file system keeps it the moment the file was
    // made, which a later file given the same inode does not share.
    const std::optional<QByteArray> identity = SaveLeftovers::identityOf(file->m_fd);
    if (!identity || !writeAll(file->m_recordFd, *identity + '\n')) {
        *error = systemError();
        return nullptr;
    }
    return file;
}

SaveScratchFile::~SaveScratchFile()
{
    // The file goes before its record: a kill in between leaves a record
    // that names nothing, which the sweep drops.
    if (m_fd >= 0) {
        if (!m_renamed)
            ::unlink(QFile::encodeName(m_path).constData());
        ::close(m_fd);
    }
    if (m_recordFd >= 0) {
        ::unlink(QFile::encodeName(m_record).constData());
        ::close(m_recordFd);
    }
}

bool SaveScratchFile::write(const QByteArray& bytes)
{
    return writeAll(m_fd, bytes);
}

void SaveScratchFile::renamedAway()
{
    m_renamed = true;
    if (m_recordFd >= 0) {
        ::unlink(QFile::encodeName(m_record).constData());
        ::close(m_recordFd);
        m_recordFd = -1;
    }
}

} // namespace davu
