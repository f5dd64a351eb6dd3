// An update appended after a document's bytes (PdfAppendedUpdate.h).
#include "PdfAppendedUpdate.h"

#include <algorithm>

#include "PdfAppendOutput.h"
#include "PdfClearStreams.h"
#include "PdfDocumentState.h"
#include "PdfEncryptedStreams.h"
#include "PdfFileSource.h"
#include "PdfRepairFlagHeld.h"

namespace davu::detail {

mu::Caught writeIncremental(fz_context* ctx, PdfDocumentState& state, fz_output* out, int64_t previous,
                            int64_t* sectionAt)
{
    pdf_write_options opts = pdf_default_write_options;
    opts.do_incremental = 1;
    // Saving moves the document's notion of where its last cross-reference
    // section lies to the file just written; the next update is appended to
    // a fresh copy of the original bytes again, so it must point back into
    // those, not at a section only that file holds.
    const int64_t startxref = state.doc->startxref;
    const int64_t fileSize = state.doc->file_size;
    {
        // Whatever it meets, the write does not rebuild the open document
        // (MuPDF refuses to append to a repaired one, so only while the
        // streams are looked at).
        const detail::RepairFlagHeld unrepaired(state.doc);
        detail::fillEmptyStreamsBeforeEncryptedWrite(ctx, state.doc, &opts);
    }
    state.doc->startxref = previous;
    mu::Caught caught = mu::guarded(ctx, [&] { detail::writeKeepingClearStreams(ctx, state.doc, out, &opts); });
    // The writer moved it to the section it wrote.
    if (sectionAt)
        *sectionAt = state.doc->startxref;
    state.doc->startxref = startxref;
    state.doc->file_size = fileSize;
    return caught;
}

mu::Caught copySource(fz_context* ctx, PdfDocumentState& state, fz_output* out)
{
    if (state.file) {
        QByteArray chunk(1 << 20, Qt::Uninitialized);
        for (qint64 offset = 0; offset < state.file->size();) {
            const qint64 n =
                state.file->readAt(offset, chunk.data(), std::min<qint64>(chunk.size(), state.file->size() - offset));
            if (n <= 0)
                return mu::caughtMessage(QStringLiteral("cannot read the document's file"));
            if (mu::Caught caught = mu::guarded(ctx, [&] { fz_write_data(ctx, out, chunk.constData(), size_t(n)); });
                caught.failed())
                return caught;
            offset += n;
        }
        return {};
    }
    return mu::guarded(ctx, [&] {
        unsigned char* data = nullptr;
        const size_t size = fz_buffer_storage(ctx, state.source, &data);
        fz_write_data(ctx, out, data, size);
    });
}

mu::Caught appendUpdate(fz_context* ctx, PdfDocumentState& state, fz_output* out)
{
    if (mu::Caught caught = copySource(ctx, state, out); caught.failed())
        return caught;
    return writeIncremental(ctx, state, out, state.doc->startxref);
}

PdfStatus writeUpdateAfterFile(fz_context* ctx, PdfDocumentState& state, int fd, std::shared_ptr<PdfFileSource>* tail)
{
    QString error;
    *tail = PdfFileSource::adopt(fd, &error);
    if (!*tail)
        return PdfStatus::failure(pdfError(PdfErrorCode::WriteFailed, QStringLiteral("cannot write: ") + error));
    fz_output* out = openUpdateOutput(ctx, state.file, *tail, fd, &error);
    if (!out)
        return PdfStatus::failure(pdfError(PdfErrorCode::WriteFailed, QStringLiteral("cannot write: ") + error));
    mu::Caught caught = writeIncremental(ctx, state, out, state.doc->startxref);
    if (!caught.failed())
        caught = mu::guarded(ctx, [&] { fz_close_output(ctx, out); });
    mu::guarded(ctx, [&] { fz_drop_output(ctx, out); });
    if (caught.failed())
        return PdfStatus::failure(mu::toError(caught, PdfErrorCode::WriteFailed));
    return {};
}

} // namespace davu::detail
