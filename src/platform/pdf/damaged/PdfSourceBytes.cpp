// The bytes a document was opened from (PdfSourceBytes.h).
#include "PdfSourceBytes.h"

#include <algorithm>
#include <cstring>

#include "platform/pdf/base/PdfDocumentState.h"
#include "platform/pdf/base/PdfFileSource.h"

namespace davu::detail {

qint64 readSource(fz_context* ctx, const PdfDocumentState& state, qint64 offset, char* into, qint64 size)
{
    if (state.file)
        return state.file->readAt(offset, into, size);
    unsigned char* data = nullptr;
    const size_t total = fz_buffer_storage(ctx, state.source, &data);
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

void forEachSourceChunk(fz_context* ctx, const PdfDocumentState& state, SourceOrder order, qint64 chunkSize,
                        qint64 overlap, const SourceChunkVisit& visit)
{
    const qint64 size = sourceSize(ctx, state);
    if (size <= 0 || chunkSize <= 0)
        return;
    QByteArray chunk(qsizetype(std::min(size, chunkSize + overlap)), Qt::Uninitialized);
    const qint64 chunks = (size + chunkSize - 1) / chunkSize;
    for (qint64 k = 0; k < chunks; ++k) {
        const qint64 from = (order == SourceOrder::frontToBack ? k : chunks - 1 - k) * chunkSize;
        const qint64 length = std::min(chunkSize + overlap, size - from);
        if (readSource(ctx, state, from, chunk.data(), length) != length)
            return;
        if (!visit(from, QByteArrayView(chunk.constData(), qsizetype(length))))
            return;
    }
}

} // namespace davu::detail
