// Page labels taken over from the document the pages came from, for a
// document that holds its pages in another order, some twice, or beside
// pages of its own.
#include "PdfCarriedCatalog.h"
#include "PdfDocument.h"
#include "PdfDocumentCall.h"
#include "base/PdfDocumentState.h"

namespace davu {

PdfStatus PdfDocument::labelPagesLike(const PdfDocument& from, const QList<int>& origins)
{
    if (!d || from.isNull())
        return PdfStatus::failure(pdfError(PdfErrorCode::InvalidArgument, QStringLiteral("null document")));
    if (const detail::PdfDocumentCall self(d); !self)
        return self.status();
    if (origins.size() != pageCount())
        return PdfStatus::failure(pdfError(PdfErrorCode::InvalidArgument, QStringLiteral("one origin per page")));
    fz_context* ctx = mu::context();
    // Read as values under `from`'s lock alone, then written under this
    // one's: the two are never held together.
    QList<detail::PdfPageLabel> labels;
    {
        const detail::PdfDocumentCall source(from.d);
        if (!source)
            return source.status();
        QList<detail::PdfLabelRange> ranges;
        if (mu::Caught caught = mu::guarded(ctx, [&] { detail::readPageLabels(ctx, from.d->doc, ranges); });
            caught.failed())
            return PdfStatus::failure(mu::toError(caught, PdfErrorCode::Failed));
        if (ranges.isEmpty())
            return {};
        for (int origin : origins) {
            if (origin >= 0) {
                labels.append(detail::labelOf(ctx, ranges, origin));
            } else if (!labels.isEmpty()) {
                detail::PdfPageLabel next = labels.last();
                ++next.number;
                labels.append(next);
            } else {
                labels.append(detail::PdfPageLabel{"D", {}, 1});
            }
        }
    }
    const detail::PdfDocumentCall call(d);
    if (!call)
        return call.status();
    if (mu::Caught caught = mu::guarded(ctx, [&] { detail::writePageLabels(ctx, d->doc, labels); }); caught.failed())
        return PdfStatus::failure(mu::toError(caught, PdfErrorCode::Failed));
    return {};
}

} // namespace davu
