#include "PdfMemoryOutput.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "base/PdfWriteTally.h"

namespace davu {

namespace {

// The bytes and where the next write lands: at their end but after a seek
// (an update appended reads the bytes back and writes on from their end).
struct MemoryOutput {
    QByteArray* bytes = nullptr;
    qsizetype pos = 0;
};

void writeMemoryBytes(fz_context* ctx, void* opaque, const void* data, size_t n)
{
    auto* out = static_cast<MemoryOutput*>(opaque);
    QByteArray& bytes = *out->bytes;
    if (out->pos == 0 && n > 0)
        detail::tallyDocument();
    bool written = true;
    try {
        // Grown by reallocating in place, twice as large each time: growing
        // by appending would copy the whole into fresh memory every time.
        const qsizetype end = out->pos + qsizetype(n);
        if (end > bytes.capacity())
            bytes.reserve(std::max(end, 2 * bytes.capacity()));
        if (end > bytes.size())
            bytes.resize(end);
        std::memcpy(bytes.data() + out->pos, data, n);
        out->pos = end;
    } catch (const std::bad_alloc&) {
        written = false;
    }
    // Thrown outside the handler: MuPDF's throw leaves by longjmp.
    if (!written)
        fz_throw(ctx, FZ_ERROR_MEMORY, "out of memory for the written document");
    detail::tallyWritten(qint64(n));
}

void seekMemoryBytes(fz_context* ctx, void* opaque, int64_t offset, int whence)
{
    auto* out = static_cast<MemoryOutput*>(opaque);
    const int64_t base = whence == SEEK_END ? out->bytes->size() : whence == SEEK_CUR ? out->pos : 0;
    if (base + offset < 0 || base + offset > out->bytes->size())
        fz_throw(ctx, FZ_ERROR_GENERIC, "cannot seek outside the written bytes");
    out->pos = qsizetype(base + offset);
}

void truncateMemoryBytes(fz_context*, void* opaque)
{
    auto* out = static_cast<MemoryOutput*>(opaque);
    out->bytes->truncate(out->pos);
}

int64_t tellMemoryBytes(fz_context*, void* opaque)
{
    return static_cast<MemoryOutput*>(opaque)->pos;
}

// What was written so far, read back (an update appended to it compares
// the bytes with its document): a copy, as writing on may move the bytes.
fz_stream* readBytesBack(fz_context* ctx, void* opaque)
{
    const QByteArray* bytes = static_cast<MemoryOutput*>(opaque)->bytes;
    fz_buffer* copy = fz_new_buffer_from_copied_data(ctx, reinterpret_cast<const unsigned char*>(bytes->constData()),
                                                     size_t(bytes->size()));
    fz_stream* stream = nullptr;
    fz_try(ctx)
    {
        stream = fz_open_buffer(ctx, copy);
    }
    fz_always(ctx)
    {
        fz_drop_buffer(ctx, copy);
    }
    fz_catch(ctx)
    {
        fz_rethrow(ctx);
    }
    return stream;
}

void dropMemoryOutput(fz_context*, void* opaque)
{
    delete static_cast<MemoryOutput*>(opaque);
}

} // namespace

fz_output* openMemoryOutput(fz_context* ctx, QByteArray* bytes)
{
    bytes->clear();
    auto* state = new (std::nothrow) MemoryOutput{bytes, 0};
    if (!state)
        fz_throw(ctx, FZ_ERROR_MEMORY, "out of memory");
    // On failure MuPDF drops the state itself.
    fz_output* out = fz_new_output(ctx, 64 * 1024, state, writeMemoryBytes, nullptr, dropMemoryOutput);
    out->seek = seekMemoryBytes;
    out->tell = tellMemoryBytes;
    out->truncate = truncateMemoryBytes;
    out->as_stream = readBytesBack;
    return out;
}

} // namespace davu
