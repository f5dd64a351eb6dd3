// A document's file read again as Repair reads it, as a document of its own.
#include "PdfDocument.h"

#include "PdfDocumentCall.h"
#include "PdfRepairReading.h"
#include "base/PdfDocumentState.h"

namespace davu {

PdfResult<PdfDocument> PdfDocument::readAgainAsRepairReads() const
{
    {
        const detail::PdfDocumentCall call(d);
        if (!call)
            return call.failure<PdfDocument>();
        // Changes of the document are not in its file: read again, they
        // would be lost.
        int changed = 1;
        fz_context* ctx = mu::context();
        mu::guarded(ctx, [&] { changed = pdf_has_unsaved_changes(ctx, d->doc); });
        if (changed)
            return PdfResult<PdfDocument>::failure(
                pdfError(PdfErrorCode::OpenFailed, QStringLiteral("the document has changed since it was opened")));
    }
    detail::RepairReading reading = detail::readAsRepairReads(*d);
    if (reading.document.isNull())
        return PdfResult<PdfDocument>::failure(
            pdfError(PdfErrorCode::OpenFailed, QStringLiteral("the document's file cannot be read again")));
    return reading.document;
}

} // namespace davu
