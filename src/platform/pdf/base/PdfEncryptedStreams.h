#pragma once

// Internal to src/platform/pdf: empty streams before an encrypted write.
// MuPDF writes a stream of no raw bytes with the /Length its cipher would
// give (32 for AES) but no data at all, so every reader finds the stream
// broken. Such a stream is given the deflated form of nothing instead:
// eight raw bytes that encrypt normally and still decode to no bytes,
// whatever kind of stream it is.

#include "MuContext.h"

namespace davu::detail {

// Keeps the empty streams of `doc` readable through a write with `options`
// that encrypts; nothing for one that does not. Plain C-style: runs under
// fz_try.
void fillEmptyStreamsBeforeEncryptedWrite(fz_context* ctx, pdf_document* doc, const pdf_write_options* options);

} // namespace davu::detail
