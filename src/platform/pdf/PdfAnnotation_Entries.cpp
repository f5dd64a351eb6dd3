// Moving dictionary entries between annotations of one document as objects,
// so that references (a popup, a reply's /IRT, a rich-text stream) stay
// references instead of being flattened into values.
#include "PdfAnnotation.h"

#include "base/PdfDocumentState.h"
#include "PdfObjectValue.h"

namespace davu {

PdfStatus PdfAnnotation::copyEntries(const PdfAnnotation& source, const QStringList& keys)
{
    if (!d || source.isNull())
        return PdfStatus::failure(pdfError(PdfErrorCode::InvalidArgument, QStringLiteral("null annotation")));
    if (source.d->doc != d->doc)
        return PdfStatus::failure(
            pdfError(PdfErrorCode::InvalidArgument, QStringLiteral("annotations of different documents")));
    DocLock lock(d->doc->mutex);
    fz_context* ctx = mu::context();
    mu::Caught caught = mu::guarded(ctx, [&] {
        for (const QString& key : keys) {
            const detail::BareKey bare(key);
            pdf_obj* value = pdf_dict_gets(ctx, source.d->obj, bare.constData());
            if (value)
                pdf_dict_puts(ctx, d->obj, bare.constData(), value);
        }
    });
    if (caught.failed())
        return PdfStatus::failure(mu::toError(caught, PdfErrorCode::Failed));
    return {};
}

} // namespace davu
