#include "PdfFileOutput.h"

#include <cerrno>
#include <cstring>
#include <memory>
#include <new>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "base/PdfFileSource.h"
#include "base/PdfWriteTally.h"
#include "platform/core/WriteFaults.h"

namespace davu {

namespace {

// How much is written before it is handed to the disk: large enough that
// the kernel writes it in large requests, small enough that little is left
// for the sync at the end.
constexpr int64_t writeBehindRun = 8 << 20;

struct FileOutput {
    int fd = -1;
    int64_t pos = 0;       // where the next write lands
    int64_t startedTo = 0; // bytes before this are on their way to the disk
    PdfOutputDigest* digest = nullptr;
    const std::function<bool()>* stop = nullptr;
};

void writeFileBytes(fz_context* ctx, void* opaque, const void* data, size_t n)
{
    auto* file = static_cast<FileOutput*>(opaque);
    if (file->stop && (*file->stop)())
        fz_throw(ctx, FZ_ERROR_GENERIC, "stopped while the file was written");
    const char* bytes = static_cast<const char*>(data);
    if (PdfOutputDigest* digest = file->digest; digest && !digest->broken) {
        if (file->pos == digest->hashed) {
            digest->sha->add(bytes, n);
            digest->hashed += qint64(n);
        } else {
            digest->broken = true;
        }
    }
    if (file->pos == 0 && n > 0)
        detail::tallyDocument();
    detail::tallyWritten(qint64(n));
    if (WriteFaults::at(WriteFaults::Step::write) != 0)
        mu::throwRefusedWrite(ctx, "cannot write", errno);
    while (n > 0) {
        const ssize_t done = ::pwrite(file->fd, bytes, n, off_t(file->pos));
        if (done < 0 && errno == EINTR)
            continue;
        if (done <= 0)
            mu::throwRefusedWrite(ctx, "cannot write", done < 0 ? errno : ENOSPC);
        bytes += done;
        n -= size_t(done);
        file->pos += done;
    }
    // Starts the disk on what is written so far without waiting for it; the
    // sync before the file is used still waits for all of it. A hint: a
    // file system that cannot take it loses nothing.
    if (file->pos - file->startedTo >= writeBehindRun) {
        ::sync_file_range(file->fd, off_t(file->startedTo), off_t(file->pos - file->startedTo), SYNC_FILE_RANGE_WRITE);
        file->startedTo = file->pos;
    }
}

void seekFileBytes(fz_context* ctx, void* opaque, int64_t offset, int whence)
{
    auto* file = static_cast<FileOutput*>(opaque);
    int64_t base = whence == SEEK_CUR ? file->pos : 0;
    if (whence == SEEK_END) {
        struct stat st {};
        if (::fstat(file->fd, &st) != 0)
            fz_throw(ctx, FZ_ERROR_GENERIC, "cannot seek in the written file: %s", strerror(errno));
        base = int64_t(st.st_size);
    }
    if (base + offset < 0)
        fz_throw(ctx, FZ_ERROR_GENERIC, "cannot seek before the start of the written file");
    file->pos = base + offset;
}

int64_t tellFileBytes(fz_context*, void* opaque)
{
    return static_cast<FileOutput*>(opaque)->pos;
}

void truncateFileBytes(fz_context* ctx, void* opaque)
{
    auto* file = static_cast<FileOutput*>(opaque);
    if (::ftruncate(file->fd, off_t(file->pos)) != 0)
        mu::throwRefusedWrite(ctx, "cannot write", errno);
    if (file->digest && file->digest->hashed > file->pos)
        file->digest->broken = true;
}

fz_stream* readFileBack(fz_context* ctx, void* opaque)
{
    QString error;
    const std::shared_ptr<PdfFileSource> written = PdfFileSource::adopt(static_cast<FileOutput*>(opaque)->fd, &error);
    if (!written)
        fz_throw(ctx, FZ_ERROR_GENERIC, "cannot read the written file back: %s", error.toLocal8Bit().constData());
    return PdfFileSource::openStream(ctx, written);
}

} // namespace

void detail::closeOutputFile(fz_context* ctx, int& fd)
{
    const int open = fd;
    fd = -1;
    if (open >= 0 && ::close(open) != 0 && errno != EINTR)
        mu::throwRefusedWrite(ctx, "cannot write", errno);
}

fz_output* openFileOutput(fz_context* ctx, int fd, PdfOutputDigest* digest, QString* error,
                          const std::function<bool()>* stop)
{
    const int own = fd >= 0 ? ::fcntl(fd, F_DUPFD_CLOEXEC, 0) : -1;
    if (own < 0 || ::ftruncate(own, 0) != 0) {
        *error = QString::fromLocal8Bit(strerror(errno));
        if (own >= 0)
            ::close(own);
        return nullptr;
    }
    auto* file = new (std::nothrow) FileOutput{own, 0, 0, digest, stop};
    if (!file) {
        ::close(own);
        *error = QStringLiteral("out of memory");
        return nullptr;
    }
    fz_output* out = nullptr;
    // On failure MuPDF drops the state itself.
    const mu::Caught caught = mu::guarded(
        ctx, [&] { out = fz_new_output(ctx, 64 * 1024, file, writeFileBytes, detail::closeOutputState<FileOutput>,
                                                 detail::dropOutputState<FileOutput>); });
    if (caught.failed()) {
        *error = QString::fromUtf8(caught.message);
        return nullptr;
    }
    out->seek = seekFileBytes;
    out->tell = tellFileBytes;
    out->truncate = truncateFileBytes;
    out->as_stream = readFileBack;
    if (digest)
        digest->restart();
    return out;
}

} // namespace davu
