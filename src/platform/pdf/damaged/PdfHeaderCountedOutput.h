#pragma once

// Internal to src/platform/pdf: an output over another whose positions are
// told counting from the file's "%PDF", for an update appended to a file
// with bytes before it. Such a file's own table counts its offsets from
// there, and so do the readers that read its table (qpdf); an update whose
// offsets counted from the file's first byte would send them to the wrong
// bytes, and they would rebuild the table or lose the update.

#include "platform/pdf/base/MuContext.h"

namespace davu::detail {

class PdfHeaderCountedOutput {
public:
    // Over `out`, whose first `headerAt` bytes come before the "%PDF". With
    // none before it, `get()` is `out` itself.
    PdfHeaderCountedOutput(fz_context* ctx, fz_output* out, int64_t headerAt);
    ~PdfHeaderCountedOutput();
    PdfHeaderCountedOutput(const PdfHeaderCountedOutput&) = delete;
    PdfHeaderCountedOutput& operator=(const PdfHeaderCountedOutput&) = delete;

    // What to write through: writes, seeks, truncation and reading back
    // are `out`'s own, only where it tells it stands counts from "%PDF".
    // Null when it could not be made.
    fz_output* get() const { return m_counted; }

    // Where the "%PDF" of the bytes `head` (the first kilobyte of a file)
    // starts, looked for where readers look; 0 when it is not there.
    static int64_t headerOffset(const char* head, size_t size);

private:
    struct Shift {
        fz_output* out;
        int64_t by;
    };

    static void write(fz_context* ctx, void* opaque, const void* data, size_t n);
    static void seek(fz_context* ctx, void* opaque, int64_t offset, int whence);
    static int64_t tell(fz_context* ctx, void* opaque);
    static fz_stream* asStream(fz_context* ctx, void* opaque);
    static void truncate(fz_context* ctx, void* opaque);

    fz_context* m_ctx;
    Shift m_shift;
    fz_output* m_counted = nullptr;
    fz_output* m_own = nullptr;
};

} // namespace davu::detail
