#include "PdfMemoryOutput.h"

#include <algorithm>
#include <new>

namespace davu {

namespace {

void writeBytes(fz_context* ctx, void* opaque, const void* data, size_t n)
{
    auto* bytes = static_cast<QByteArray*>(opaque);
    bool written = true;
    try {
        // Grown by reallocating in place, twice as large each time: growing
        // by appending would copy the whole into fresh memory every time.
        const qsizetype end = bytes->size() + qsizetype(n);
        if (end > bytes->capacity())
            bytes->reserve(std::max(end, 2 * bytes->capacity()));
        bytes->append(static_cast<const char*>(data), qsizetype(n));
    } catch (const std::bad_alloc&) {
        written = false;
    }
    // Thrown outside the handler: MuPDF's throw leaves by longjmp.
    if (!written)
        fz_throw(ctx, FZ_ERROR_MEMORY, "out of memory for the written document");
}

int64_t tellBytes(fz_context*, void* opaque)
{
    return static_cast<QByteArray*>(opaque)->size();
}

} // namespace

fz_output* openMemoryOutput(fz_context* ctx, QByteArray* bytes)
{
    bytes->clear();
    fz_output* out = fz_new_output(ctx, 64 * 1024, bytes, writeBytes, nullptr, nullptr);
    out->tell = tellBytes;
    return out;
}

} // namespace davu
