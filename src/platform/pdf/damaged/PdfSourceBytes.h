#pragma once

// Internal to src/platform/pdf/damaged: the bytes a document was opened from
// (its file, or bytes in memory), read where they lie. The damaged-file code
// reads a file's own bytes, apart from MuPDF's reading of them, only here.

#include <QByteArray>
#include <QByteArrayView>
#include <QtGlobal>

#include <cstdint>
#include <functional>

#include "platform/pdf/base/MuContext.h"
#include "platform/pdf/base/PdfTokenizer.h"

namespace davu {

struct PdfDocumentState;

namespace detail {

// Up to `size` bytes at `offset` read into `into`: how many it read (fewer
// at the end, -1 on a read error).
qint64 readSource(fz_context* ctx, const PdfDocumentState& state, qint64 offset, char* into, qint64 size);
// How many bytes there are.
qint64 sourceSize(fz_context* ctx, const PdfDocumentState& state);
// Where the file's "%PDF" stands, which its offsets count from.
int64_t fileHeaderOffset(fz_context* ctx, const PdfDocumentState& state);
// The bytes' tokens, read through readSource `window` bytes at a time; the
// state must outlive it.
PdfTokenizer sourceTokens(fz_context* ctx, const PdfDocumentState& state, qint64 window = 64 * 1024);
// A stream of the bytes for MuPDF's reader, to drop when done; null where
// it cannot be opened.
fz_stream* openSourceStream(fz_context* ctx, const PdfDocumentState& state);

// The bytes in chunks of `chunkSize`, each followed by the next `overlap`
// bytes (so a word across two chunks is seen whole in the first), handed to
// `visit` with where the chunk starts; front to back, or back to front. A
// chunk's own bytes are its first `chunkSize` (fewer at the end); what a
// visit finds in the overlap belongs to the next chunk. Stops where `visit`
// says false or a read fails.
using SourceChunkVisit = std::function<bool(qint64 offset, QByteArrayView bytes)>;
enum class SourceOrder { frontToBack, backToFront };
void forEachSourceChunk(fz_context* ctx, const PdfDocumentState& state, SourceOrder order, qint64 chunkSize,
                        qint64 overlap, const SourceChunkVisit& visit);

} // namespace detail
} // namespace davu
