#include <cmath>

#include "PdfAnnotation.h"
#include "PdfAnnotationRenderCache.h"
#include "PdfDocumentState.h"
#include "PdfPage.h"

namespace davu {
namespace {

struct AnnotationJob {
    PdfDocumentState* doc;
    pdf_obj* pageObj;
    pdf_obj* annotObj;
    fz_rect rect;
    float scale;
    int width, height, stride;
    unsigned char* samples;
    detail::AnnotationRenderCache* cache; // may be null
};

pdf_annot* findAnnot(fz_context* ctx, pdf_page* page, pdf_obj* obj)
{
    const int num = pdf_to_num(ctx, obj);
    for (pdf_annot* a = pdf_first_annot(ctx, page); a; a = pdf_next_annot(ctx, a))
        if (pdf_to_num(ctx, pdf_annot_obj(ctx, a)) == num)
            return a;
    for (pdf_annot* a = pdf_first_widget(ctx, page); a; a = pdf_next_widget(ctx, a))
        if (pdf_to_num(ctx, pdf_annot_obj(ctx, a)) == num)
            return a;
    return nullptr;
}

// Plain C-style: runs under fz_try.
mu::Caught drawAnnotation(fz_context* ctx, const AnnotationJob& job)
{
    pdf_page* page = nullptr;
    fz_pixmap* pixmap = nullptr;
    fz_device* device = nullptr;
    fz_var(page);
    fz_var(pixmap);
    fz_var(device);
    mu::Caught caught;
    fz_try(ctx)
    {
        pdf_annot* annot = nullptr;
        detail::AnnotationRenderCache* cache = job.cache;
        const int pageNum = pdf_to_num(ctx, job.pageObj);
        if (cache && cache->page && cache->pageObjectNumber == pageNum) {
            const auto found = cache->annotations.find(pdf_to_num(ctx, job.annotObj));
            annot = found == cache->annotations.end() ? nullptr : found->second;
        } else {
            if (cache) {
                detail::dropRenderedPage(cache);
                cache->page = detail::loadPage(ctx, *job.doc, job.pageObj);
                cache->pageObjectNumber = pageNum;
                for (pdf_annot* a = pdf_first_annot(ctx, cache->page); a; a = pdf_next_annot(ctx, a))
                    cache->annotations.emplace(pdf_to_num(ctx, pdf_annot_obj(ctx, a)), a);
                for (pdf_annot* a = pdf_first_widget(ctx, cache->page); a; a = pdf_next_widget(ctx, a))
                    cache->annotations.emplace(pdf_to_num(ctx, pdf_annot_obj(ctx, a)), a);
                const auto found = cache->annotations.find(pdf_to_num(ctx, job.annotObj));
                annot = found == cache->annotations.end() ? nullptr : found->second;
            } else {
                page = detail::loadPage(ctx, *job.doc, job.pageObj);
                annot = findAnnot(ctx, page, job.annotObj);
            }
        }
        if (!annot)
            fz_throw(ctx, FZ_ERROR_GENERIC, "annotation is not drawn by the renderer");
        fz_matrix pageCtm;
        pdf_page_transform(ctx, page ? page : cache->page, nullptr, &pageCtm);
        // MuPDF turns an annotation marked NoRotate back against the page
        // about its rectangle's top-left corner; undone with the rest of the
        // page's transform, so that it too is drawn as its rectangle holds it.
        if (pdf_dict_get_int(ctx, job.annotObj, PDF_NAME(F)) & PDF_ANNOT_IS_NO_ROTATE) {
            const int rotate = pdf_to_int(ctx, pdf_dict_get_inheritable(ctx, job.pageObj, PDF_NAME(Rotate)));
            const fz_rect placed = pdf_dict_get_rect(ctx, job.annotObj, PDF_NAME(Rect));
            const fz_point corner = fz_transform_point_xy(placed.x0, placed.y1, pageCtm);
            pageCtm = fz_concat(pageCtm, fz_translate(-corner.x, -corner.y));
            pageCtm = fz_concat(pageCtm, fz_rotate(float(-rotate)));
            pageCtm = fz_concat(pageCtm, fz_translate(corner.x, corner.y));
        }
        // Page space, unrotated: the /Rect's top-left corner at the origin.
        fz_matrix ctm = fz_concat(fz_translate(-job.rect.x0, -job.rect.y1), fz_scale(job.scale, -job.scale));
        ctm = fz_concat(fz_invert_matrix(pageCtm), ctm);
        pixmap = fz_new_pixmap_with_data(ctx, fz_device_rgb(ctx), job.width, job.height, nullptr, 1, job.stride,
                                         job.samples);
        fz_clear_pixmap(ctx, pixmap);
        device = fz_new_draw_device(ctx, fz_identity, pixmap);
        pdf_run_annot(ctx, annot, device, ctm, nullptr);
        fz_close_device(ctx, device);
    }
    fz_always(ctx)
    {
        fz_drop_device(ctx, device);
        fz_drop_pixmap(ctx, pixmap);
        fz_drop_page(ctx, reinterpret_cast<fz_page*>(page));
    }
    fz_catch(ctx) { mu::copyCaught(ctx, caught); }
    return caught;
}

} // namespace

PdfResult<QImage> PdfAnnotation::renderAppearance(double scale) const
{
    auto fail = [](PdfErrorCode code, const QString& message) {
        return PdfResult<QImage>::failure(pdfError(code, message));
    };
    if (!d)
        return fail(PdfErrorCode::InvalidArgument, QStringLiteral("null annotation"));
    if (!std::isfinite(scale) || scale <= 0)
        return fail(PdfErrorCode::InvalidArgument, QStringLiteral("invalid scale"));
    DocLock lock(d->doc->mutex);
    auto page = d->page;
    if (!page)
        return fail(PdfErrorCode::NotFound, QStringLiteral("annotation is not on a page"));
    if (d->drawer && d->appearanceStale) {
        PdfStatus drawn = detail::drawAppearance(*d);
        if (!drawn.ok())
            return PdfResult<QImage>::failure(drawn.error());
    }
    const QRectF r = bounds();
    const double w = std::round(r.width() * scale), h = std::round(r.height() * scale);
    if (!(w <= PdfPage::maxRenderSide && h <= PdfPage::maxRenderSide
          && std::max(1.0, w) * std::max(1.0, h) <= double(PdfPage::maxRenderPixels)))
        return fail(PdfErrorCode::TooLarge, QStringLiteral("appearance render is too large"));
    QImage image(std::max(1, int(w)), std::max(1, int(h)), QImage::Format_RGBA8888_Premultiplied);
    if (image.isNull())
        return fail(PdfErrorCode::OutOfMemory, QStringLiteral("no memory for the image"));
    const fz_rect rect{float(r.left()), float(r.top()), float(r.right()), float(r.bottom())};
    const AnnotationJob job{d->doc.get(), page->obj, d->obj, rect, float(scale), image.width(), image.height(),
                            int(image.bytesPerLine()), image.bits(), d->doc->renderCache};
    detail::InlineAppearanceGuard unchanged(mu::context(), page->obj, d->obj, d->doc->renderCache);
    mu::Caught caught = drawAnnotation(mu::context(), job);
    if (caught.failed())
        return PdfResult<QImage>::failure(mu::toError(caught, PdfErrorCode::RenderFailed));
    return image;
}

} // namespace davu
