#pragma once

// Internal to src/platform/pdf: the file a document was opened from, read on
// demand. MuPDF then reads only what it needs (the cross-reference table,
// then the objects a call asks for) instead of the whole file up front.

#include <QIODevice>
#include <QString>

#include <atomic>
#include <memory>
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
    // stays open while any stream lives. Plain C-style: call under fz_try.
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
    // Whether the file still holds what it held when opened. Saves replace a
    // file by renaming a new one over it, which leaves this open file as it
    // was; only a write into the same file changes it.
    bool unchanged() const;
    // Whether the file at `path` is this one (the same device and inode).
    bool isFileAt(const QString& path) const;
    // Copies the whole file to `out`; false when reading or writing failed.
    bool copyTo(QIODevice& out) const;
    // Bytes read from the file so far, by every stream.
    qint64 bytesRead() const { return m_bytesRead.load(std::memory_order_relaxed); }

    // Up to `length` bytes at `offset`: fewer at the end, -1 on a read error.
    qint64 readAt(qint64 offset, char* into, qint64 length) const;

private:
    PdfFileSource() = default;
    // Takes `fd` (closed on failure); null when it is none or no regular file.
    static std::shared_ptr<PdfFileSource> adoptOwn(int fd, QString* error);
    bool copyFrom(qint64 start, QIODevice& out) const;

    int m_fd = -1;
    qint64 m_size = 0;
    qint64 m_modifiedNs = 0;
    mutable std::atomic<qint64> m_bytesRead{0};
};

} // namespace davu
