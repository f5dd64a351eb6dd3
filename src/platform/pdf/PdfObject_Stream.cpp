#include <algorithm>
#include <cstring>

#include "PdfObjectState.h"

namespace davu {
namespace {

bool isImageCodec(const char* name)
{
    return !std::strcmp(name, "DCTDecode") || !std::strcmp(name, "DCT") || !std::strcmp(name, "JPXDecode");
}

struct StreamJob {
    pdf_obj* obj;
    qsizetype maxBytes;
    bool raw;
    fz_buffer* buffer;
    bool tooLarge;
};

// Plain C-style: runs under fz_try. Reads in chunks so that the limit holds
// before memory is taken, whatever the filters inflate to.
mu::Caught readStream(fz_context* ctx, StreamJob& job)
{
    fz_stream* stm = nullptr;
    fz_buffer* buf = nullptr;
    fz_var(stm);
    fz_var(buf);
    mu::Caught caught;
    fz_try(ctx)
    {
        stm = job.raw ? pdf_open_raw_stream(ctx, job.obj) : pdf_open_stream(ctx, job.obj);
        buf = fz_new_buffer(ctx, 4096);
        unsigned char chunk[16384];
        for (;;) {
            const size_t n = fz_read(ctx, stm, chunk, sizeof chunk);
            if (n == 0)
                break;
            if (fz_buffer_storage(ctx, buf, nullptr) + n > size_t(job.maxBytes)) {
                job.tooLarge = true;
                break;
            }
            fz_append_data(ctx, buf, chunk, n);
        }
        job.buffer = buf;
        buf = nullptr;
    }
    fz_always(ctx)
    {
        fz_drop_stream(ctx, stm);
        fz_drop_buffer(ctx, buf);
    }
    fz_catch(ctx) { mu::copyCaught(ctx, caught); }
    return caught;
}

} // namespace

PdfResult<PdfStreamData> PdfObject::streamData(qsizetype maxBytes) const
{
    if (!isStream())
        return PdfResult<PdfStreamData>::failure(pdfError(PdfErrorCode::InvalidArgument, QStringLiteral("not a stream")));
    PdfStreamData out;
    const PdfObject filter = get(u"Filter");
    QStringList filters;
    if (auto name = filter.toName())
        filters.append(*name);
    for (int i = 0; filter.isArray() && i < filter.size(); ++i)
        filters.append(filter.at(i).toName().value_or(QString()));
    if (!filters.isEmpty() && isImageCodec(filters.last().toUtf8().constData())) {
        out.imageEncoded = true;
        out.imageFilter = filters.last() == QLatin1String("DCT") ? QStringLiteral("DCTDecode") : filters.last();
        if (filters.size() > 1)
            return out;
    }
    DocLock lock(d->doc->mutex);
    fz_context* ctx = mu::context();
    StreamJob job{d->obj, std::max<qsizetype>(0, maxBytes), out.imageEncoded, nullptr, false};
    // A filter may make a block far larger than what it hands out (JBIG2
    // decodes its whole picture first): no larger than a page's work takes.
    mu::AllocationLimit limit;
    limit.largest = std::max(size_t(job.maxBytes), detail::WatchedStop::largestPageBlock);
    mu::AllocationLimit* outer = mu::limitAllocations(&limit);
    const mu::Caught caught = readStream(ctx, job);
    mu::limitAllocations(outer);
    if (caught.failed())
        return PdfResult<PdfStreamData>::failure(mu::toError(caught, PdfErrorCode::Failed));
    unsigned char* data = nullptr;
    const size_t len = fz_buffer_storage(ctx, job.buffer, &data);
    // A filter refused its block may have given up quietly, as if the data
    // ended there.
    job.tooLarge = job.tooLarge || limit.refused;
    if (!job.tooLarge)
        out.data = QByteArray(reinterpret_cast<const char*>(data), qsizetype(len));
    fz_drop_buffer(ctx, job.buffer);
    if (job.tooLarge)
        return PdfResult<PdfStreamData>::failure(pdfError(PdfErrorCode::TooLarge, QStringLiteral("stream data too large")));
    return out;
}

} // namespace davu
