#include "PdfListedSubtypes.h"

#include <QByteArray>

#include "PdfDocumentCall.h"
#include "PdfDocumentState.h"
#include "PdfObjectState.h"
#include "PdfTreePages.h"

namespace davu {

QList<int> pagesListingSubtype(const PdfDocument& document, QByteArrayView subtype)
{
    QList<int> indices;
    const std::shared_ptr<PdfDocumentState>& d = PdfObjectAccess::doc(document);
    const detail::PdfDocumentCall call(d);
    if (!call)
        return indices;
    fz_context* ctx = mu::context();
    const QByteArray wanted = subtype.toByteArray();
    // The tree walked once, as PdfDocument::pagesWithAnnotations does.
    const bool kept = detail::attachPageMapForPass(ctx, *d);
    const bool loaded = !kept && !mu::guarded(ctx, [&] { detail::loadPageTree(ctx, d->doc); }).failed();
    int count = 0;
    mu::guarded(ctx, [&] { count = pdf_count_pages(ctx, d->doc); });
    for (int i = 0; i < count; ++i) {
        pdf_obj* annots = nullptr;
        int n = 0;
        // Held while its entries are read: reading a broken one may make
        // MuPDF rebuild its table and drop what it had read.
        mu::guarded(ctx, [&] {
            pdf_obj* listed = pdf_dict_get(ctx, detail::lookupPageObject(ctx, d->doc, i), PDF_NAME(Annots));
            annots = pdf_keep_obj(ctx, pdf_resolve_indirect_chain(ctx, listed));
            n = pdf_array_len(ctx, annots);
        });
        bool listed = false;
        // An entry that cannot be read is no annotation of the kind; the
        // page's other entries still count.
        for (int k = 0; k < n && !listed; ++k) {
            mu::guarded(ctx, [&] {
                pdf_obj* entry = pdf_array_get(ctx, annots, k);
                listed = wanted == pdf_to_name(ctx, pdf_dict_get(ctx, entry, PDF_NAME(Subtype)));
            });
        }
        pdf_drop_obj(ctx, annots);
        if (listed)
            indices.append(i);
    }
    if (kept)
        detail::detachPageMap(*d);
    else if (loaded)
        mu::guarded(ctx, [&] { pdf_drop_page_tree(ctx, d->doc); });
    return indices;
}

} // namespace davu
