/*
 * Gives MuPDF an output whose offsets run through an existing file and on into a new one, while
 * the bytes written go only to the new one. openUpdateOutput builds the shared state and wraps it
 * with a table of callbacks, and MuPDF then calls these with that state as their opaque pointer.
 * Writing, seeking, telling and truncating all work from one joined position. Closing reports a
 * failed close, while dropping frees the state and must come last.
 */
#include "PdfAppendOutput.h"

#include <cerrno>
#include <cstring>
#include <memory>
#include <new>
#include <fcntl.h>
#include <unistd.h>

#include "PdfFileSource.h"
#include "PdfWriteTally.h"

namespace davu {

namespace {

// The update of a file whose bytes stay where they are: positions are the
// joined file's, writes land in the tail at position - base.
struct UpdateState {
    int fd = -1;
    // Size of the head when the output was opened; pos never goes below it, so pos - base is a
    // valid offset in the tail.
    qint64 base = 0;
    qint64 pos = 0;
    std::shared_ptr<PdfFileSource> head;
    std::shared_ptr<PdfFileSource> tail;
};

void writeUpdate(fz_context* ctx, void* opaque, const void* data, size_t n)
{
    auto* state = static_cast<UpdateState*>(opaque);
    const char* bytes = static_cast<const char*>(data);
    // Counted once for the whole request, before the loop, so partial writes and retries do not
    // count twice.
    detail::tallyWritten(qint64(n));
    while (n > 0) {
        // With base 1000 and pos 1010 the bytes land at offset 10 of the tail. A short write moves
        // all three counters on, and the loop writes the rest.
        const ssize_t done = ::pwrite(state->fd, bytes, n, off_t(state->pos - state->base));
        if (done < 0 && errno == EINTR)
            continue;
        // A write of zero bytes sets no errno and would loop forever, so it is reported as a full
        // disk.
        if (done <= 0)
            fz_throw(ctx, FZ_ERROR_GENERIC, "cannot write: %s", strerror(done < 0 ? errno : ENOSPC));
        bytes += done;
        n -= size_t(done);
        state->pos += done;
    }
}

void seekUpdate(fz_context* ctx, void* opaque, int64_t offset, int whence)
{
    auto* state = static_cast<UpdateState*>(opaque);
    const qint64 tailSize = state->tail->currentSize();
    // With base 1000 and 200 bytes in the tail, SEEK_END with offset 0 gives 1200.
    const qint64 target = whence == SEEK_END ? state->base + tailSize + offset
        : whence == SEEK_CUR                 ? state->pos + offset
                                             : offset;
    // Only what is written is ours: the bytes it follows are another file's.
    if (tailSize < 0 || target < state->base)
        fz_throw(ctx, FZ_ERROR_GENERIC, "cannot write into the bytes an update follows");
    state->pos = target;
}

int64_t tellUpdate(fz_context*, void* opaque)
{
    return static_cast<UpdateState*>(opaque)->pos;
}

void truncateUpdate(fz_context* ctx, void* opaque)
{
    auto* state = static_cast<UpdateState*>(opaque);
    if (::ftruncate(state->fd, off_t(state->pos - state->base)) != 0)
        fz_throw(ctx, FZ_ERROR_GENERIC, "cannot write: %s", strerror(errno));
}

fz_stream* updateAsStream(fz_context* ctx, void* opaque)
{
    auto* state = static_cast<UpdateState*>(opaque);
    return PdfFileSource::openJoinedStream(ctx, state->head, state->tail);
}

void closeUpdate(fz_context* ctx, void* opaque)
{
    auto* state = static_cast<UpdateState*>(opaque);
    const int fd = state->fd;
    // Cleared before closing, so that dropUpdate does not close the descriptor again, even after
    // the throw below.
    state->fd = -1;
    if (fd >= 0 && ::close(fd) != 0 && errno != EINTR)
        fz_throw(ctx, FZ_ERROR_GENERIC, "cannot write: %s", strerror(errno));
}

void dropUpdate(fz_context*, void* opaque)
{
    auto* state = static_cast<UpdateState*>(opaque);
    if (state->fd >= 0)
        ::close(state->fd);
    delete state;
}

// What MuPDF calls on an output of ours.
struct OutputCalls {
    fz_output_write_fn* write;
    fz_output_close_fn* close;
    fz_output_drop_fn* drop;
    fz_output_seek_fn* seek;
    fz_output_tell_fn* tell;
    fz_truncate_fn* truncate;
    fz_stream_from_output_fn* asStream;
};

// Hands state to MuPDF as an output; on failure MuPDF drops the state itself.
fz_output* newOutput(fz_context* ctx, void* state, const OutputCalls& calls, QString* error)
{
    fz_output* out = nullptr;
    const mu::Caught caught =
        mu::guarded(ctx, [&] { out = fz_new_output(ctx, 64 * 1024, state, calls.write, calls.close, calls.drop); });
    if (caught.failed()) {
        *error = QString::fromUtf8(caught.message);
        return nullptr;
    }
    out->seek = calls.seek;
    out->tell = calls.tell;
    out->truncate = calls.truncate;
    out->as_stream = calls.asStream;
    return out;
}

} // namespace

fz_output* openUpdateOutput(fz_context* ctx, const std::shared_ptr<PdfFileSource>& head,
                            const std::shared_ptr<PdfFileSource>& tail, int tailFd, QString* error)
{
    // The output closes its own duplicate, so the caller's descriptor stays open.
    const int fd = tailFd >= 0 ? ::fcntl(tailFd, F_DUPFD_CLOEXEC, 0) : -1;
    if (fd < 0) {
        *error = QString::fromLocal8Bit(strerror(errno));
        return nullptr;
    }
    // Position starts at the head's end, so the first write lands at offset 0 of the tail. The
    // state owns the duplicate from here on.
    auto* state = new (std::nothrow) UpdateState{fd, head->size(), head->size(), head, tail};
    if (!state) {
        ::close(fd);
        *error = QStringLiteral("out of memory");
        return nullptr;
    }
    return newOutput(ctx, state,
                     {writeUpdate, closeUpdate, dropUpdate, seekUpdate, tellUpdate, truncateUpdate, updateAsStream},
                     error);
}

} // namespace davu
