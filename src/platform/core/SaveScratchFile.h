#pragma once

#include "Paths.h"
#include "SaveRecord.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>

namespace davu {

// The file a write makes in the folder of the file it replaces: the new
// bytes before they are published over the old file, or a snapshot they
// are written from. Where the file system allows it the file has no name
// until it is published (O_TMPFILE, then linkat through /proc/self/fd), so
// a killed write leaves nothing to sweep and needs no record. Elsewhere it
// is a hidden file made new under a random name, recorded (SaveRecord.h)
// before it exists and with its identity right after, so that what a kill
// leaves is swept (SaveLeftovers.h). Such a file system may tell nothing
// that proves a file the save's (no birth time, no inode generation) but
// its contents, and a file being written has none the record could know:
// so the bytes are made in a file without a name in the private temporary
// folder, and copied into the named file when it is published, the record
// told first what the copy will hold (a snapshot, never published, stays
// in that unnamed file). Only where neither folder can hold a file without
// a name is the named file written directly. Either way it is held locked
// for its whole life and dropped with this object unless published.
class SaveScratchFile {
public:
    enum class Kind {
        replacement, // published over NAME; named ".NAME.davu-save-XXXXXX" where it needs a name
        snapshot,    // never published; named ".davu-snapshot-XXXXXX.pdf" where it needs one
    };

    // A new file in `folder` (for `fileName`, the name of the file it will
    // replace, when a replacement), open for reading and writing, mode 0600.
    // Null with `error` naming the cause when it cannot be made (or, where
    // it needs a name, recorded).
    static std::unique_ptr<SaveScratchFile> create(const QString& folder, const QString& fileName, Kind kind,
                                                   FileError* error);
    ~SaveScratchFile();
    SaveScratchFile(const SaveScratchFile&) = delete;
    SaveScratchFile& operator=(const SaveScratchFile&) = delete;

    // The open descriptor the bytes are written into (the file elsewhere
    // while there is one), held until this goes; the caller never closes it.
    int handle() const { return m_made >= 0 ? m_made : m_fd; }
    // Whether the file has a name of its own before it is published.
    bool named() const { return !m_path.isEmpty(); }
    // `bytes` written at the current offset; false with errno set when the
    // file system refuses them.
    bool write(const QByteArray& bytes);

    // Puts the file, written in full, at `target` (or at the file a
    // symbolic link there names): on the disk first, then given the mode of
    // the file it replaces (a new file: the mode the user's umask gives) and
    // its creation time, then one link or rename over it, and last its
    // folder on the disk, so that the rename survives a power cut.
    // `mayPublish`, when given, is asked just before the link or rename:
    // false stops it (ECANCELED). A failure before the rename leaves
    // whatever was at `target` as it was; the folder's sync failing is
    // reported too, with the new file in place.
    Status<FileError> publish(const QString& target, const std::function<bool()>& mayPublish = {});

    // The file at `source` as it is (read in pieces, never held whole),
    // written into a scratch file beside `target` and published over it.
    static Status<FileError> publishCopy(const QString& source, const QString& target);

private:
    SaveScratchFile() = default;
    Status<FileError> publishUnnamed(const QByteArray& destination, bool replaces);
    // The named file renamed over `destination`, its record then gone.
    Status<FileError> renameOver(const QByteArray& destination);
    // The bytes made elsewhere copied into the named file.
    Status<FileError> copyMade();
    bool copyMadeRange(qint64 from, qint64 to);

    QString m_folder;
    QString m_fileName;
    QString m_path; // empty while the file has no name
    std::unique_ptr<SaveRecord> m_record;
    int m_fd = -1;
    int m_made = -1; // the unnamed file elsewhere the bytes are made in, when the named file waits for them
    bool m_published = false;
};

} // namespace davu
