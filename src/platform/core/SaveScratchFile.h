#pragma once

#include <QByteArray>
#include <QString>

#include <memory>

namespace davu {

// A hidden file a save writes beside the file it replaces: the new bytes
// before they are renamed over the old file, or a snapshot they are written
// from. It is made new (never an existing file), held locked for its whole
// life, and recorded with its identity before it exists, so that what a
// killed save leaves is found and removed by SaveLeftovers::removeRecorded()
// and nothing else is. Dropping it removes the file unless it was renamed
// away, then its record.
class SaveScratchFile {
public:
    enum class Kind {
        replacement, // ".NAME.davu-save-XXXXXX": the new bytes of NAME
        snapshot,    // ".davu-snapshot-XXXXXX.pdf": what a write is made from
    };

    // A new file in `folder` (for `fileName`, the name of the file it will
    // replace, when a replacement), open for reading and writing, mode 0600.
    // Null with `error` set when it cannot be made or recorded.
    static std::unique_ptr<SaveScratchFile> create(const QString& folder, const QString& fileName, Kind kind,
                                                   QString* error);
    ~SaveScratchFile();
    SaveScratchFile(const SaveScratchFile&) = delete;
    SaveScratchFile& operator=(const SaveScratchFile&) = delete;

    QString path() const { return m_path; }
    // The open descriptor, held (locked) until this goes; the caller never
    // closes it.
    int handle() const { return m_fd; }
    // `bytes` written at the current offset; false with errno set when the
    // file system refuses them.
    bool write(const QByteArray& bytes);
    // The file was renamed over its target: it is no longer ours, and only
    // its record goes.
    void renamedAway();

private:
    SaveScratchFile() = default;
    QString m_path;
    QString m_record;
    int m_fd = -1;
    int m_recordFd = -1;
    bool m_renamed = false;
};

} // namespace davu
