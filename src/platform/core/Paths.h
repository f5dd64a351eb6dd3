#pragma once

#include "Result.h"

#include <QByteArray>
#include <QFileDevice>
#include <QString>
#include <QTemporaryDir>
#include <QTemporaryFile>

#include <chrono>
#include <memory>
#include <optional>

#include <sys/types.h>

namespace davu {

// Why a file operation failed, in the platform's words.
struct FileError {
    QFileDevice::FileError code = QFileDevice::UnspecifiedError;
    QString description;
    // The system's errno at the failure (0 when unknown), so callers can tell
    // a refused write (EACCES, EPERM, EROFS) from other failures.
    int systemError = 0;
};

// The folders the application keeps its files in, private temporary items,
// and the small path rules shared by every store.
class Paths {
public:
    // The user's Documents folder (the home folder when there is none),
    // created when missing.
    static QString documentsFolder();
    // Documents / name, created when missing. A failure to create is not
    // reported here: the following read or write reports its own.
    static QString documentsSubfolder(const QString& name);
    // The application's data folder (Application Support), created when missing.
    static QString applicationSupportFolder();
    static QString applicationSupportSubfolder(const QString& name);

    // A folder only this user can enter (0700), for the temporary items below.
    // It lives under the user's cache folder, never directly in the shared /tmp.
    static QString privateTemporaryRoot();
    // A new, uniquely named folder (0700) in the private root, removed with the
    // object. Null when it could not be created. namePrefix is the start of its name.
    static std::unique_ptr<QTemporaryDir> makeTemporaryFolder(const QString& namePrefix);
    // A new, uniquely named file (0600) in the private root, open for reading
    // and writing, removed with the object. suffix is kept at the end of the
    // name (".pdf"). Null when it could not be created.
    static std::unique_ptr<QTemporaryFile> makeTemporaryFile(const QString& namePrefix,
                                                             const QString& suffix = {});

    // A folder only this user can enter (0700) on a file system held in
    // memory (the session's runtime folder, else /dev/shm), for copies that
    // must never reach a disk. Empty when the system has none.
    static QString privateMemoryRoot();
    // A new, uniquely named folder (0700) in the memory root, removed with the
    // object. Null when there is no memory root or it could not be created.
    static std::unique_ptr<QTemporaryDir> makeMemoryFolder(const QString& namePrefix);

    // Removes from the private temporary roots (on disk and in memory) every
    // item that nothing has changed for longer than maxAge: what runs that
    // ended abruptly (a crash, a kill, a logout) left behind. Younger items
    // stay, as they may be a running process's current work; so do sockets
    // and other special files. Returns how many items were removed.
    static int removeStaleTemporaryItems(std::chrono::seconds maxAge = std::chrono::hours(24));

    // Replaces the file at path with bytes in one step: the bytes go to a
    // temporary file in the same folder, which is then renamed over the old
    // one. When anything fails the old file is left as it was.
    static Status<FileError> writeFileAtomically(const QString& path, const QByteArray& bytes);
    // Puts what was written into the file at `path` on the disk.
    static Status<FileError> syncFile(const QString& path);
    // The file a replacement of the file at path replaces: that file, or
    // the one a symbolic link there names (the link stays).
    static QString replacedFile(const QString& path);
    // The folder where a replacement for the file at path is written: its
    // own, or that of the file a symbolic link names.
    static QString replacementFolder(const QString& path);
    // The modes a new file and a new folder get under the process's umask
    // (0666 and 0777 less the mask), read without changing the mask.
    static mode_t newFileMode();
    static mode_t newFolderMode();

    // Moves an unreadable store file out of the way (same folder, name +
    // ".unreadable-<UTC timestamp>") so nothing overwrites it. Returns the new
    // path, or an empty string when it could not be moved.
    static QString moveAsideUnreadable(const QString& path);

    // A stored media name is accepted only as one bare file name: not empty,
    // not "." or "..", no "/", "\" or NUL.
    static bool isBareFileName(const QString& name);
    // folder / name when name is bare, else none.
    static std::optional<QString> joinBareFileName(const QString& folder, const QString& name);

    // Absolute path with ".", ".." and symbolic links resolved; the parts that
    // do not exist are kept as written (cleaned).
    static QString standardizedPath(const QString& path);

    // A new random UUID as upper-case text without braces.
    static QString newUuidString();
};

} // namespace davu
