#include "PdfDocument.h"
#include "PdfDocumentCall.h"
#include "base/PdfDocumentState.h"
#include "PdfPage.h"
#include "PdfPageScan.h"
#include "base/PdfTreePages.h"

namespace davu {

QList<PdfPage> PdfDocument::pages() const
{
    QList<PdfPage> all;
    const detail::PdfDocumentCall call(d);
    if (!call)
        return all;
    fz_context* ctx = mu::context();
    // The loaded tree maps every index to its page object; without it each
    // lookup would scan the tree again.
    const bool loaded = !mu::guarded(ctx, [&] { detail::loadPageTree(ctx, d->doc); }).failed();
    int count = 0;
    mu::guarded(ctx, [&] { count = pdf_count_pages(ctx, d->doc); });
    all.reserve(count);
    QList<int> missed;
    for (int i = 0; i < count; ++i) {
        // The loaded tree hands out the page dictionaries themselves; a page
        // handle holds a reference to the page object, as page(i) gives it.
        int num = 0;
        bool isPage = false;
        mu::guarded(ctx, [&] {
            pdf_obj* obj = detail::lookupPageObject(ctx, d->doc, i);
            num = pdf_is_indirect(ctx, obj) ? pdf_to_num(ctx, obj) : pdf_obj_parent_num(ctx, obj);
            isPage = detail::isPageDict(ctx, obj);
        });
        if (!isPage) {
            all.append(PdfPage()); // as page(i): no page stands there
            continue;
        }
        // The loaded tree knows a page written directly in /Kids by no number:
        // page(i) looks it up in the tree itself once the map is gone.
        if (num <= 0)
            missed.append(i);
        pdf_obj* ref = nullptr;
        if (num > 0)
            mu::guarded(ctx, [&] { ref = pdf_new_indirect(ctx, d->doc, num, 0); });
        all.append(ref ? PdfPage(detail::pageState(d, ref)) : PdfPage());
        pdf_drop_obj(ctx, ref);
    }
    if (loaded) {
        mu::guarded(ctx, [&] { pdf_drop_page_tree(ctx, d->doc); });
        for (int i : missed)
            all[i] = page(i);
    }
    return all;
}

} // namespace davu
