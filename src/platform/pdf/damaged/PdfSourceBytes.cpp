// The bytes a document was opened from (PdfSourceBytes.h).
#include "PdfSourceBytes.h"

#include <algorithm>
#include <cstring>

#include "PdfHeaderCountedOutput.h"
#include "platform/pdf/base/PdfDocumentState.h"
#include "platform/pdf/base/PdfFileSource.h"

namespace davu::detail {

// Reads a document's original bytes by offset, whether the state holds an open file or a buffer in
// memory. The header search, the tokenizer and the chunk walk all read through readSource, and
// sourceSize bounds the last two. Offsets count from the source's first byte, not from its "%PDF".
qint64 readSource(fz_context* ctx, const PdfDocumentState& state, qint64 offset, char* into, qint64 size)
{
    if (state.file)
        return state.file->readAt(offset, into, size);
    unsigned char* data = nullptr;
    const size_t total = fz_buffer_storage(ctx, state.source, &data);
    // An offset at or past the end gives 0; of 100 bytes, offset 90 with size 20 gives 10.
    const qint64 n = std::clamp<qint64>(qint64(total) - offset, 0, size);
    if (n > 0)
        std::memcpy(into, data + offset, size_t(n));
    return n;
}

qint64 sourceSize(fz_context* ctx, const PdfDocumentState& state)
{
    if (state.file)
        return state.file->size();
    unsigned char* data = nullptr;
    return qint64(fz_buffer_storage(ctx, state.source, &data));
}

int64_t fileHeaderOffset(fz_context* ctx, const PdfDocumentState& state)
{
    char head[1024];
    const qint64 headSize = readSource(ctx, state, 0, head, sizeof head);
    // A failed read's -1 becomes 0: as a size_t it would claim far more than the array holds.
    return PdfHeaderCountedOutput::headerOffset(head, size_t(std::max<qint64>(headSize, 0)));
}

PdfTokenizer sourceTokens(fz_context* ctx, const PdfDocumentState& state, qint64 window)
{
    return PdfTokenizer([ctx, &state](qint64 offset, char* into,
                                      qint64 size) { return readSource(ctx, state, offset, into, size); },
                        sourceSize(ctx, state), window);
}

fz_stream* openSourceStream(fz_context* ctx, const PdfDocumentState& state)
{
    fz_stream* file = nullptr;
    // A MuPDF error stops at the guard and leaves the stream null.
    mu::guarded(ctx, [&] {
        file = state.file ? PdfFileSource::openStream(ctx, state.file) : fz_open_buffer(ctx, state.source);
    });
    return file;
}

void forEachSourceChunk(fz_context* ctx, const PdfDocumentState& state, SourceOrder order, qint64 chunkSize,
                        qint64 overlap, const SourceChunkVisit& visit)
{
    const qint64 size = sourceSize(ctx, state);
    if (size <= 0 || chunkSize <= 0)
        return;
    QByteArray chunk(qsizetype(std::min(size, chunkSize + overlap)), Qt::Uninitialized);
    // Rounded up: 10 bytes in chunks of 4 make 3, at 0, 4 and 8; with an overlap of 2 their
    // lengths are 6, 6 and 2.
    const qint64 chunks = (size + chunkSize - 1) / chunkSize;
    for (qint64 k = 0; k < chunks; ++k) {
        const qint64 from = (order == SourceOrder::frontToBack ? k : chunks - 1 - k) * chunkSize;
        const qint64 length = std::min(chunkSize + overlap, size - from);
        if (readSource(ctx, state, from, chunk.data(), length) != length)
            return;
        // The next read overwrites this buffer, so a visitor must copy what it keeps.
        if (!visit(from, QByteArrayView(chunk.constData(), qsizetype(length))))
            return;
    }
}

} // namespace davu::detail
