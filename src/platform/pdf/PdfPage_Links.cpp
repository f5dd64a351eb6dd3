#include "PdfPage.h"

#include <algorithm>
#include <cmath>

#include "base/PdfDocumentState.h"
#include "PdfLink.h"
#include "PdfObjectValue.h"
#include "base/PdfTreePages.h"

namespace davu {
namespace {

constexpr int maxLinks = 10000; // a page with more is damaged or hostile

// What `call` gives: a MuPDF call that may look page `index` up through
// MuPDF's page map, which hands the page's dictionary out kept for nobody
// to drop. That reference is dropped. Plain C-style: runs under fz_try.
template <typename Call>
auto droppingMapLookup(fz_context* ctx, pdf_document* doc, int index, const Call& call) -> decltype(call())
{
    pdf_obj* dict = detail::mappedPageDictionary(ctx, doc, index);
    if (!dict)
        return call();
    const int before = pdf_obj_refs(ctx, dict);
    decltype(call()) result{};
    fz_var(result);
    fz_try(ctx)
    {
        result = call();
    }
    fz_always(ctx)
    {
        detail::dropLookupReferences(ctx, dict, before, 0);
    }
    fz_catch(ctx)
    {
        fz_rethrow(ctx);
    }
    return result;
}

// The address of the link annotation `annot` as MuPDF writes one ("#page="
// inside the document, the URI or file outside), its action read by
// MuPDF, but a named destination found wherever the document keeps it
// (MuPDF looks in one place only). Null when it has none; the caller frees
// it. Plain C-style: runs under fz_try.
char* linkAddress(fz_context* ctx, pdf_document* doc, pdf_obj* annot, int pageNumber)
{
    pdf_obj* dest = pdf_dict_get(ctx, annot, PDF_NAME(Dest));
    if (!dest) {
        pdf_obj* action = pdf_dict_get(ctx, annot, PDF_NAME(A));
        if (!pdf_name_eq(ctx, pdf_dict_get(ctx, action, PDF_NAME(S)), PDF_NAME(GoTo)))
            return pdf_parse_link_action(ctx, doc, action, pageNumber);
        dest = pdf_dict_get(ctx, action, PDF_NAME(D));
    }
    pdf_obj* target = detail::explicitDestination(ctx, doc, dest);
    if (!target)
        return nullptr;
    // A destination may name its page by number, which MuPDF looks up.
    pdf_obj* page = pdf_array_get(ctx, target, 0);
    return droppingMapLookup(ctx, doc, pdf_is_int(ctx, page) ? pdf_to_int(ctx, page) : -1,
                             [&] { return pdf_parse_link_dest(ctx, doc, target); });
}

// MuPDF's page space (y down from the displayed top) of `pageObj` back to
// PDF user space.
fz_matrix userSpaceOf(fz_context* ctx, pdf_obj* pageObj)
{
    fz_matrix ctm = fz_identity;
    mu::guarded(ctx, [&] {
        fz_rect box;
        pdf_page_obj_transform(ctx, pageObj, &box, &ctm);
    });
    return fz_invert_matrix(ctm);
}

} // namespace

QList<PdfLink> PdfPage::links() const
{
    QList<PdfLink> out;
    if (!d)
        return out;
    DocLock lock(d->doc->mutex);
    if (d->doc->locked)
        return out;
    fz_context* ctx = mu::context();
    pdf_document* doc = d->doc->doc;
    // Page numbers are looked up for every link: through the kept map.
    const bool attached = detail::attachPageMap(ctx, *d->doc);
    int pageNumber = -1;
    int pageCount = 0;
    pdf_obj* annots = nullptr;
    const mu::Caught caught = mu::guarded(ctx, [&] {
        pageNumber = detail::pageNumber(ctx, *d->doc, d->obj);
        pageCount = pdf_count_pages(ctx, doc);
        annots = pdf_dict_get(ctx, d->obj, PDF_NAME(Annots));
    });
    const int count = caught.failed() || pageNumber < 0 ? 0 : std::min(pdf_array_len(ctx, annots), maxLinks);
    for (int i = 0; i < count; ++i) {
        pdf_obj* annot = pdf_array_get(ctx, annots, i);
        if (!pdf_name_eq(ctx, pdf_dict_get(ctx, annot, PDF_NAME(Subtype)), PDF_NAME(Link)))
            continue;
        pdf_obj* rect = pdf_dict_get(ctx, annot, PDF_NAME(Rect));
        const fz_rect box = pdf_to_rect(ctx, rect);
        PdfLink link;
        link.bounds = QRectF(box.x0, box.y0, double(box.x1) - box.x0, double(box.y1) - box.y0).normalized();
        if (!rect || !std::isfinite(link.bounds.width()) || !std::isfinite(link.bounds.height()) || link.bounds.isEmpty())
            continue;
        char* uri = nullptr;
        if (mu::guarded(ctx, [&] { uri = linkAddress(ctx, doc, annot, pageNumber); }).failed() || !uri || !*uri) {
            fz_free(ctx, uri);
            continue;
        }
        if (fz_is_external_link(ctx, uri)) {
            link.uri = QString::fromUtf8(uri);
            fz_free(ctx, uri);
            out.append(link);
            continue;
        }
        fz_link_dest dest = fz_make_link_dest_none();
        const auto resolve = [&] { return fz_resolve_link_dest(ctx, &doc->super, uri); };
        const bool resolved = !mu::guarded(ctx, [&] {
                                   dest = droppingMapLookup(ctx, doc, pdf_parse_link_uri(ctx, uri).loc.page, resolve);
                               }).failed();
        fz_free(ctx, uri);
        // An internal link whose target cannot be found leads nowhere.
        if (!resolved || dest.loc.page < 0 || dest.loc.page >= pageCount)
            continue;
        link.targetPage = dest.loc.page;
        if (std::isfinite(dest.y)) {
            pdf_obj* target = nullptr;
            mu::guarded(ctx, [&] { target = detail::lookupPageObject(ctx, doc, dest.loc.page); });
            if (target) {
                const fz_point p = fz_transform_point(fz_make_point(std::isfinite(dest.x) ? dest.x : 0, dest.y),
                                                      userSpaceOf(ctx, target));
                if (std::isfinite(p.x) && std::isfinite(p.y))
                    link.targetPoint = QPointF(p.x, p.y);
            }
        }
        out.append(link);
    }
    if (attached)
        detail::detachPageMap(*d->doc);
    return out;
}

} // namespace davu
