#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>

namespace davu {

// A file as the file system shows it at one moment: which file it is
// (device and inode), its size, when it was last written and how many
// names it has. An editor keeps the stamp of the file it read or last
// wrote, to tell before it writes over that file again whether something
// else replaced it (a save renames a new file over the name), wrote into
// it, or saved it through another of its names (a hard link, which that
// save leaves naming the old file alone).
struct FileStamp {
    quint64 device = 0;
    quint64 inode = 0;
    qint64 size = 0;
    qint64 modifiedNs = 0;
    quint64 links = 0;

    // The file at `path`, a symbolic link followed to the file it names;
    // none when nothing is there or it cannot be looked at.
    static std::optional<FileStamp> of(const QString& path);
    // The file open as `fd`.
    static std::optional<FileStamp> of(int fd);

    // Whether `other` is the same file, whatever name it was found by.
    bool isSameFile(const FileStamp& other) const;
    // Whether `later`, taken since, is this file holding what it held: the
    // same file, size and modification time.
    bool sameContents(const FileStamp& later) const;
    // The same, and none of its names taken away since. A name added
    // changes nothing; a name taken away may be another save's rename over
    // it, after which that name holds that save's work and this one not.
    bool unchangedIn(const FileStamp& later) const;

    bool operator==(const FileStamp&) const = default;
};

// A file found by its name, as it was then.
struct StampedPath {
    QString path;
    FileStamp stamp;

    // The file at `path` now; none when nothing is there.
    static std::optional<StampedPath> of(const QString& path);
};

} // namespace davu
