// The document's form kept in step with the widgets its pages list.
#include <unordered_set>

#include "PdfCarriedCatalog.h"
#include "PdfDocument.h"
#include "PdfDocumentCall.h"
#include "PdfDocumentState.h"

namespace davu {

PdfStatus PdfDocument::dropFieldsWithoutWidgets()
{
    const detail::PdfDocumentCall call(d);
    if (!call)
        return call.status();
    fz_context* ctx = mu::context();
    // A tree that cannot be loaded whole is looked up page by page, so that
    // no widget a page lists is missed.
    const bool loaded = !mu::guarded(ctx, [&] { pdf_load_page_tree(ctx, d->doc); }).failed();
    int count = 0;
    mu::Caught caught = mu::guarded(ctx, [&] { count = pdf_count_pages(ctx, d->doc); });
    std::unordered_set<int> listed;
    for (int i = 0; i < count && !caught.failed(); ++i) {
        caught = mu::guarded(ctx, [&] {
            pdf_obj* annots = pdf_dict_get(ctx, detail::lookupPageObject(ctx, d->doc, i), PDF_NAME(Annots));
            for (int a = 0; a < pdf_array_len(ctx, annots); ++a) {
                if (pdf_is_indirect(ctx, pdf_array_get(ctx, annots, a)))
                    listed.insert(pdf_to_num(ctx, pdf_array_get(ctx, annots, a)));
            }
        });
    }
    if (loaded)
        mu::guarded(ctx, [&] { pdf_drop_page_tree(ctx, d->doc); });
    // A page that cannot be read may list widgets too: nothing is dropped on a guess.
    if (caught.failed())
        return PdfStatus::failure(mu::toError(caught, PdfErrorCode::Failed));
    caught = mu::guarded(ctx, [&] {
        pdf_obj* form = pdf_dict_getp(ctx, pdf_trailer(ctx, d->doc), "Root/AcroForm");
        detail::mendFields(ctx, pdf_dict_get(ctx, form, PDF_NAME(Fields)), &listed);
        detail::mendCalculationOrder(ctx, d->doc, form);
    });
    return caught.failed() ? PdfStatus::failure(mu::toError(caught, PdfErrorCode::Failed)) : PdfStatus();
}

} // namespace davu
