/*
 * Keeps a save's record as a locked file of lines: create() writes the place, add() and
 * addComing() append identities through the same descriptor, and the destructor unlinks it. The
 * lock goes with the descriptor, so a killed save lets go of it and the sweep can then read what
 * was written.
 */
#include "SaveRecord.h"

#include "SaveLeftovers.h"
#include "WriteFaults.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace davu {

namespace {

QString recordName()
{
    static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    QString out;
    // sizeof counts the closing NUL, 63 in all, and bounded() excludes its limit, so the index
    // runs from 0 to 61.
    for (int i = 0; i < 16; ++i)
        out += QLatin1Char(letters[QRandomGenerator::system()->bounded(int(sizeof letters) - 1)]);
    return out + QStringLiteral(".rec");
}

bool writeAll(int fd, const QByteArray& bytes)
{
    return WriteFaults::writeAll(fd, bytes, WriteFaults::Step::record);
}

FileError cannotKeep(const QString& folder)
{
    // Taken first, since building the strings below may change errno.
    const int error = errno;
    return FileError{QFileDevice::WriteError,
                     QStringLiteral("cannot write the save's record in %1: %2")
                         .arg(folder, QString::fromLocal8Bit(std::strerror(error))),
                     error};
}

} // namespace

std::unique_ptr<SaveRecord> SaveRecord::create(const QString& path, FileError* error)
{
    const QString folder = SaveLeftovers::recordsFolder(error);
    if (folder.isEmpty())
        return nullptr;
    std::unique_ptr<SaveRecord> record(new SaveRecord);
    for (int attempt = 0; attempt < 16 && record->m_fd < 0; ++attempt) {
        record->m_path = QDir(folder).filePath(recordName());
        record->m_fd =
            ::open(QFile::encodeName(record->m_path).constData(), O_CREAT | O_EXCL | O_RDWR | O_CLOEXEC, 0600);
        // O_EXCL reports a taken name as EEXIST, the one error worth another try.
        if (record->m_fd < 0 && errno != EEXIST) {
            *error = cannotKeep(folder);
            return nullptr;
        }
    }
    if (record->m_fd < 0) {
        *error = FileError{QFileDevice::WriteError,
                           QStringLiteral("no free name for the save's record in %1").arg(folder), EEXIST};
        return nullptr;
    }
    // Held from its first moment: the sweep passes over records of running saves.
    ::flock(record->m_fd, LOCK_EX);
    // In hex, a line feed within the path cannot split the line.
    if (!writeAll(record->m_fd, QFile::encodeName(path).toHex() + '\n')) {
        *error = cannotKeep(folder);
        return nullptr;
    }
    return record;
}

SaveRecord::~SaveRecord()
{
    // Without a descriptor m_path may name another save's record, which must stay.
    if (m_fd < 0)
        return;
    ::unlink(QFile::encodeName(m_path).constData());
    ::close(m_fd);
}

bool SaveRecord::add(const FileIdentity& identity, FileError* error)
{
    if (writeAll(m_fd, identity.text() + '\n'))
        return true;
    *error = cannotKeep(QFileInfo(m_path).absolutePath());
    return false;
}

bool SaveRecord::addComing(const FileIdentity& identity, FileError* error)
{
    // The mark makes readRecord go on to the line before, so either identity can prove the file.
    if (writeAll(m_fd, QByteArray(comingMark) + identity.text() + '\n'))
        return true;
    *error = cannotKeep(QFileInfo(m_path).absolutePath());
    return false;
}

} // namespace davu
