#include "PdfPage.h"

#include <cmath>

#include "PdfDocumentState.h"
#include "PdfLink.h"

namespace davu {
namespace {

constexpr int maxLinks = 10000; // a page with more is damaged or hostile

struct LinkJob {
    PdfDocumentState* doc;
    pdf_obj* pageObj;
    pdf_page* page;
    fz_link* links;
    fz_matrix toPageSpace;
};

// Loads the page and its links, parsed by MuPDF's own action reading (GoTo,
// named destinations, the named page actions, URI). The caller drops both.
// Plain C-style: runs under fz_try.
mu::Caught loadLinks(fz_context* ctx, LinkJob& job)
{
    mu::Caught caught;
    fz_try(ctx)
    {
        job.page = detail::loadPage(ctx, *job.doc, job.pageObj);
        fz_rect bounds;
        fz_matrix pageCtm;
        pdf_page_transform(ctx, job.page, &bounds, &pageCtm);
        job.toPageSpace = fz_invert_matrix(pageCtm);
        job.links = pdf_load_links(ctx, job.page);
    }
    fz_catch(ctx) { mu::copyCaught(ctx, caught); }
    return caught;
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
    detail::InlineAppearanceGuard unchanged(ctx, d->obj);
    LinkJob job{d->doc.get(), d->obj, nullptr, nullptr, fz_identity};
    if (loadLinks(ctx, job).failed()) {
        fz_drop_link(ctx, job.links);
        fz_drop_page(ctx, reinterpret_cast<fz_page*>(job.page));
        return out;
    }
    int pageCount = 0;
    mu::guarded(ctx, [&] { pageCount = pdf_count_pages(ctx, d->doc->doc); });
    int seen = 0;
    for (fz_link* l = job.links; l && seen < maxLinks; l = l->next, ++seen) {
        if (!l->uri || !*l->uri)
            continue;
        const fz_rect box = fz_transform_rect(l->rect, job.toPageSpace);
        PdfLink link;
        link.bounds = QRectF(box.x0, box.y0, double(box.x1) - box.x0, double(box.y1) - box.y0).normalized();
        if (!std::isfinite(link.bounds.width()) || !std::isfinite(link.bounds.height()) || link.bounds.isEmpty())
            continue;
        const char* uri = l->uri;
        if (fz_is_external_link(ctx, uri)) {
            link.uri = QString::fromUtf8(uri);
            out.append(link);
            continue;
        }
        fz_link_dest dest = fz_make_link_dest_none();
        if (mu::guarded(ctx, [&] { dest = fz_resolve_link_dest(ctx, &d->doc->doc->super, uri); }).failed())
            continue;
        // An internal link whose target cannot be found leads nowhere.
        if (dest.loc.page < 0 || dest.loc.page >= pageCount)
            continue;
        link.targetPage = dest.loc.page;
        if (std::isfinite(dest.y)) {
            pdf_obj* target = nullptr;
            mu::guarded(ctx, [&] { target = pdf_lookup_page_obj(ctx, d->doc->doc, dest.loc.page); });
            if (target) {
                const fz_point p = fz_transform_point(fz_make_point(std::isfinite(dest.x) ? dest.x : 0, dest.y),
                                                      userSpaceOf(ctx, target));
                if (std::isfinite(p.x) && std::isfinite(p.y))
                    link.targetPoint = QPointF(p.x, p.y);
            }
        }
        out.append(link);
    }
    fz_drop_link(ctx, job.links);
    fz_drop_page(ctx, reinterpret_cast<fz_page*>(job.page));
    return out;
}

} // namespace davu
