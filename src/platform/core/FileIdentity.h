#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <optional>

namespace davu {

// What a file is beyond its name, as a save's record keeps it: enough to
// tell the file a save made from any other that later takes its name, or
// even its inode (as ext2 hands a freed inode to the next file, and keeps
// no birth times). The device and inode alone prove nothing; a birth time,
// an inode generation or the written contents do, where they are known.
struct FileIdentity {
    quint32 deviceMajor = 0;
    quint32 deviceMinor = 0;
    quint64 inode = 0;
    QByteArray born;                   // "seconds.nanoseconds"; empty where the file system keeps none
    std::optional<quint64> generation; // where the file system tells it
    std::optional<qint64> size;        // with `tail`: the file as written in full
    QByteArray tail;                   // SHA-256 (hex) of its last bytes, up to `tailBytes`

    static constexpr qint64 tailBytes = 64 * 1024;

    enum class Contents { left, read };
    // The file open as `fd`; with Contents::read, its size and last bytes
    // too. None when it cannot be looked at.
    static std::optional<FileIdentity> of(int fd, Contents contents);

    // One line of text, and back (records of older versions, which hold
    // only the device, the inode and the birth time, read too).
    QByteArray text() const;
    static std::optional<FileIdentity> parse(const QByteArray& line);

    // Whether `found`, the file now at the place this one was recorded for,
    // is certainly this one: the same device and inode, and at least one of
    // birth time, generation or contents known on both sides and equal,
    // none of them different.
    bool proves(const FileIdentity& found) const;
};

} // namespace davu
