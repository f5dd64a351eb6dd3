#include "PdfHeaderCountedOutput.h"

#include <cstring>

namespace davu::detail {

PdfHeaderCountedOutput::PdfHeaderCountedOutput(fz_context* ctx, fz_output* out, int64_t headerAt)
    : m_ctx(ctx), m_shift{out, headerAt}, m_counted(out)
{
    if (headerAt <= 0)
        return;
    m_counted = nullptr;
    mu::guarded(ctx, [&] {
        // Unbuffered: each write goes on to `out` as it comes, so both
        // always stand at the same byte.
        m_own = fz_new_output(ctx, 0, &m_shift, write, nullptr, nullptr);
        m_own->seek = seek;
        m_own->tell = tell;
        m_own->as_stream = asStream;
        m_own->truncate = truncate;
    });
    m_counted = m_own;
}

PdfHeaderCountedOutput::~PdfHeaderCountedOutput()
{
    mu::guarded(m_ctx, [&] { fz_drop_output(m_ctx, m_own); });
}

int64_t PdfHeaderCountedOutput::headerOffset(const char* head, size_t size)
{
    for (size_t i = 0; i + 4 <= size; ++i) {
        if (std::memcmp(head + i, "%PDF", 4) == 0)
            return int64_t(i);
    }
    return 0;
}

void PdfHeaderCountedOutput::write(fz_context* ctx, void* opaque, const void* data, size_t n)
{
    fz_write_data(ctx, static_cast<Shift*>(opaque)->out, data, n);
}

// Seeks stay the file's own: the writer seeks to the length it read the
// file at, and back over what it wrote at offsets a reading of the written
// file found, both counted from the first byte.
void PdfHeaderCountedOutput::seek(fz_context* ctx, void* opaque, int64_t offset, int whence)
{
    fz_seek_output(ctx, static_cast<Shift*>(opaque)->out, offset, whence);
}

int64_t PdfHeaderCountedOutput::tell(fz_context* ctx, void* opaque)
{
    const Shift* shift = static_cast<Shift*>(opaque);
    return fz_tell_output(ctx, shift->out) - shift->by;
}

fz_stream* PdfHeaderCountedOutput::asStream(fz_context* ctx, void* opaque)
{
    return fz_stream_from_output(ctx, static_cast<Shift*>(opaque)->out);
}

void PdfHeaderCountedOutput::truncate(fz_context* ctx, void* opaque)
{
    fz_truncate_output(ctx, static_cast<Shift*>(opaque)->out);
}

} // namespace davu::detail
