#pragma once

// Internal to src/platform/pdf: the file a document was opened from, read on
// demand. MuPDF then reads only what it needs (the cross-reference table,
// then the objects a call asks for) instead of the whole file up front.

#include <QByteArray>
#include <QIODevice>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "MuContext.h"

namespace davu {

class PdfFileSource;

// Files read one after another as if they were one file: each ends where its
// size said when it was opened, the last one (when it grows) where it ends
// now. A chain may grow while streams over it are open; it is read and grown
// under the lock of the document that reads it.
struct PdfFileChain {
    std::vector<std::shared_ptr<PdfFileSource>> files;
    bool lastGrows = false;
    // Where the next file appended would begin.
    qint64 end() const;
};

class PdfFileSource {
public:
    // Null when the file cannot be opened; `error` then says why.
    static std::shared_ptr<PdfFileSource> open(const QString& path, QString* error);
    // The same for a file already open as `fd` (a copy of the descriptor is
    // kept, so the file is not opened again by name).
    static std::shared_ptr<PdfFileSource> adopt(int fd, QString* error);
    ~PdfFileSource();
    PdfFileSource(const PdfFileSource&) = delete;
    PdfFileSource& operator=(const PdfFileSource&) = delete;

    qint64 size() const { return m_size; }
    // A new MuPDF stream over the file, with its own position; the file
    // stays open while any stream lives. A read of bytes the file no longer
    // holds (another program cut it short) fails with MuPDF's "try later",
    // which it neither repairs nor remembers: the read succeeds again once
    // the file holds them. Plain C-style: call under fz_try.
    static fz_stream* openStream(fz_context* ctx, const std::shared_ptr<PdfFileSource>& source);
    // A stream over `head`'s bytes followed by those `tail` holds now, as if
    // they were one file: an update read after the bytes it was appended to
    // without copying them. Plain C-style: call under fz_try.
    static fz_stream* openJoinedStream(fz_context* ctx, const std::shared_ptr<PdfFileSource>& head,
                                       const std::shared_ptr<PdfFileSource>& tail);
    // A stream over the files of `chain`, as they are whenever it is read.
    // Plain C-style: call under fz_try.
    static fz_stream* openChainStream(fz_context* ctx, const std::shared_ptr<const PdfFileChain>& chain);
    // The file's size now (size() is the size it had when opened); -1 when
    // it cannot be read.
    qint64 currentSize() const;
    // Whether the file still holds, at its start, every byte it held when
    // opened, as far as is known without reading it: nothing wrote into it
    // since, or proveUnchanged() found those bytes there since it was last
    // written. Saves replace a file by renaming a new one over it, which
    // leaves this open file as it was; only a write into the same file
    // changes it. Bytes written after its end (another program's update
    // appended to it) are never read: every stream ends where it ended.
    bool unchanged() const;
    // Whether nothing wrote into the file since it was opened: not even
    // after its end.
    bool untouched() const;
    // The bytes the file held when opened, read whole in order into `sink`
    // (not counted in bytesRead()); their SHA-256 where nothing wrote into
    // the file meanwhile, which is then kept as what the file held: none
    // where it could not be read whole or was written to.
    std::optional<QByteArray> readAsOpened(const std::function<void(const char*, qint64)>& sink);
    // unchanged(), found out where it is not known: a file written into
    // since is read again from its start and compared with what
    // readAsOpened() read. False where those bytes are no longer all there
    // (the file was rewritten, or cut short), or were never read whole.
    // Reads the whole file: not on the UI thread for a large one.
    bool proveUnchanged();
    // Whether the file at `path` is this one (the same device and inode).
    bool isFileAt(const QString& path) const;
    // Copies the whole file to `out`; false when reading or writing failed.
    bool copyTo(QIODevice& out) const;
    // Bytes read from the file so far, by every stream.
    qint64 bytesRead() const { return m_bytesRead.load(std::memory_order_relaxed); }

    // Up to `length` bytes at `offset`: fewer at the end, -1 on a read error.
    qint64 readAt(qint64 offset, char* into, qint64 length) const;

    // What the system says of the file without reading it. A program that
    // writes into it and sets its time back leaves size and time as they
    // were; the time of the inode's last change it cannot set back.
    struct Stamp {
        qint64 size = -1;
        qint64 modifiedNs = -1;
        qint64 changedNs = -1;
        bool named = true;
        // Whether `now` shows no write since this: the same size and times.
        // A file that lost its last name (a save renamed a new one over
        // it) changes its inode's time but can no longer be opened to be
        // written into.
        bool stillIn(const Stamp& now) const;
    };

private:
    PdfFileSource() = default;
    // Takes `fd` (closed on failure); null when it is none or no regular file.
    static std::shared_ptr<PdfFileSource> adoptOwn(int fd, QString* error);
    bool copyFrom(qint64 start, QIODevice& out) const;
    // The SHA-256 of the file's first size() bytes as it holds them now,
    // and whether nothing wrote into it while they were read.
    std::optional<QByteArray> digestOfStart(const std::function<void(const char*, qint64)>& sink, Stamp* stamp) const;
    // The file's stamp now; none when it cannot be read.
    std::optional<Stamp> stampNow() const;
    // Whether `now` shows no write since the file was opened, or since a
    // proof last found there the bytes it held then.
    bool standsIn(const Stamp& now) const;

    int m_fd = -1;
    qint64 m_size = 0;
    Stamp m_opened;
    mutable std::atomic<qint64> m_bytesRead{0};
    // What readAsOpened() found, and the file's size and time when its
    // start was last found to be those bytes.
    mutable std::mutex m_proofLock;
    QByteArray m_openedDigest;
    Stamp m_proven;
};

} // namespace davu
