/*
 * Takes a file's identity from an open descriptor, writes it as a line of text, reads it back and
 * compares two identities. A fact that could not be learned stays empty in the struct, becomes a
 * dash in the text and is empty again after parsing. The comparison skips such a fact rather than
 * counting it as a difference, so unknown facts can only weaken a proof, not contradict it.
 */
#include "FileIdentity.h"

#include "HashStream.h"
#include "WriteFaults.h"

#include <QList>

#include <algorithm>

#include <cerrno>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace davu {

namespace {

QByteArray absent()
{
    return QByteArrayLiteral("-");
}

// The digest of the last `tailBytes` of a file of `size` bytes.
QByteArray tailDigest(int fd, qint64 size)
{
    // A file of 100000 bytes is read from 34464 on; one of 64 KiB or less is read from 0.
    const qint64 from = std::max<qint64>(0, size - FileIdentity::tailBytes);
    QByteArray bytes(size - from, Qt::Uninitialized);
    qint64 done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::pread(fd, bytes.data() + done, size_t(bytes.size() - done), off_t(from + done));
        if (n < 0 && errno == EINTR)
            continue;
        // Reading 0 bytes here means the file shrank after its size was taken. The empty result
        // marks failure, since even an empty file has a digest.
        if (n <= 0)
            return {};
        done += n;
    }
    HashStream sha;
    sha.add(bytes.constData(), size_t(bytes.size()));
    return sha.finishHex().toLatin1();
}

} // namespace

std::optional<FileIdentity> FileIdentity::of(int fd, Contents contents)
{
    struct statx st {};
    if (::statx(fd, "", AT_EMPTY_PATH, STATX_INO | STATX_BTIME | STATX_SIZE, &st) != 0)
        return std::nullopt;
    FileIdentity identity;
    identity.deviceMajor = st.stx_dev_major;
    identity.deviceMinor = st.stx_dev_minor;
    identity.inode = st.stx_ino;
    const bool tells = WriteFaults::at(WriteFaults::Step::identify) == 0;
    // The nanoseconds are not padded: 5 ns past second 1700000000 gives "1700000000.5". The text
    // is only compared for equality, not read as a decimal.
    if (tells && (st.stx_mask & STATX_BTIME))
        identity.born =
            QByteArray::number(qlonglong(st.stx_btime.tv_sec)) + '.' + QByteArray::number(st.stx_btime.tv_nsec);
    // The kernel writes an int; a long leaves room for file systems that
    // write more.
    long generation = 0;
    // The cast through 32 bits keeps the number non-negative: a kernel int of -1 becomes
    // 4294967295, which parse() accepts, while it drops negative numbers.
    if (tells && ::ioctl(fd, FS_IOC_GETVERSION, &generation) == 0)
        identity.generation = quint64(quint32(generation));
    if (contents == Contents::read) {
        identity.size = qint64(st.stx_size);
        identity.tail = tailDigest(fd, qint64(st.stx_size));
        // Without a digest the size must go too, or proves() would compare contents that were not
        // read.
        if (identity.tail.isEmpty() && st.stx_size > 0)
            identity.size.reset();
    }
    return identity;
}

QByteArray FileIdentity::text() const
{
    // Writes six fields split by single spaces, such as "8:1 1234 1700000000.5 - - -"; the dashes
    // keep later fields in their positions for parse().
    return QByteArray::number(deviceMajor) + ':' + QByteArray::number(deviceMinor) + ' ' + QByteArray::number(inode)
           + ' ' + (born.isEmpty() ? absent() : born) + ' ' + (generation ? QByteArray::number(*generation) : absent())
           + ' '
           + (size ? QByteArray::number(*size) + ' ' + (tail.isEmpty() ? absent() : tail) : absent() + ' ' + absent());
}

std::optional<FileIdentity> FileIdentity::parse(const QByteArray& line)
{
    const QList<QByteArray> fields = line.trimmed().split(' ');
    if (fields.size() < 3)
        return std::nullopt;
    const QList<QByteArray> device = fields[0].split(':');
    // Starts all false, so a device field without exactly two parts fails the check below.
    bool ok[3] = {};
    FileIdentity identity;
    if (device.size() == 2) {
        identity.deviceMajor = device[0].toUInt(&ok[0]);
        identity.deviceMinor = device[1].toUInt(&ok[1]);
    }
    identity.inode = fields[1].toULongLong(&ok[2]);
    if (!ok[0] || !ok[1] || !ok[2])
        return std::nullopt;
    if (fields[2] != absent())
        identity.born = fields[2];
    const auto number = [&fields](int at) -> std::optional<qint64> {
        bool good = false;
        const qint64 value = fields.size() > at ? fields[at].toLongLong(&good) : 0;
        return good && value >= 0 ? std::optional<qint64>(value) : std::nullopt;
    };
    if (const std::optional<qint64> generation = number(3))
        identity.generation = quint64(*generation);
    // Size and digest are taken together or not at all; a size alone is dropped.
    if (const std::optional<qint64> size = number(4); size && fields.size() > 5 && fields[5] != absent()) {
        identity.size = size;
        identity.tail = fields[5];
    }
    return identity;
}

bool FileIdentity::proves(const FileIdentity& found) const
{
    if (deviceMajor != found.deviceMajor || deviceMinor != found.deviceMinor || inode != found.inode)
        return false;
    // Matching device and inode leave this false: with equal birth times and no other shared fact
    // the answer is true, with no shared fact it is false.
    bool proven = false;
    if (!born.isEmpty() && !found.born.isEmpty()) {
        if (born != found.born)
            return false;
        proven = true;
    }
    if (generation && found.generation) {
        if (*generation != *found.generation)
            return false;
        proven = true;
    }
    if (size && found.size) {
        if (*size != *found.size || tail != found.tail)
            return false;
        proven = true;
    }
    return proven;
}

} // namespace davu
