/*
 * Paints a single annotation's appearance into an image the size of its rectangle times the scale,
 * upright even on a rotated page. renderAppearance checks its input, takes the document's lock,
 * redraws a stale appearance and allocates the image; drawAnnotation then has MuPDF paint straight
 * into that image's memory. Where there is a cache, the loaded page, its annotations and loaded
 * fonts stay in it between calls; otherwise the page is loaded and dropped within the call. MuPDF
 * reports errors by long jumps, which are caught here and handed on as values.
 */
#include <cmath>
#include <string>

#include "PdfAnnotation.h"
#include "PdfAnnotationRenderCache.h"
#include "base/PdfDocumentState.h"
#include "PdfPage.h"

namespace davu {
namespace {

// Borrowed pointers and plain values: nothing here owns what it points to, so the document, the
// objects and the pixel memory must outlive the drawing.
struct AnnotationJob {
    PdfDocumentState* doc;
    pdf_obj* pageObj;
    pdf_obj* annotObj;
    // In PDF page space, where y grows upwards, so y1 is the top edge.
    fz_rect rect;
    float scale;
    int width, height, stride;
    unsigned char* samples;
    detail::AnnotationRenderCache* cache; // may be null
};

// Whether `obj` holds no reference to another object at any depth, so that
// its text says all of it.
bool selfContained(fz_context* ctx, pdf_obj* obj, int depth)
{
    // Nesting deeper than 16 counts as not self-contained, which bounds the recursion and costs no
    // more than the sharing of that font.
    if (pdf_is_indirect(ctx, obj) || depth > 16)
        return false;
    if (pdf_is_dict(ctx, obj)) {
        for (int i = 0, n = pdf_dict_len(ctx, obj); i < n; ++i)
            if (!selfContained(ctx, pdf_dict_get_val(ctx, obj, i), depth + 1))
                return false;
    } else if (pdf_is_array(ctx, obj)) {
        for (int i = 0, n = pdf_array_len(ctx, obj); i < n; ++i)
            if (!selfContained(ctx, pdf_array_get(ctx, obj, i), depth + 1))
                return false;
    }
    return true;
}

// Whether MuPDF loads the font of `dict` from the dictionary's text alone:
// written whole in it (no descriptor, file, encoding or widths kept
// elsewhere), and no Type 3 font, whose glyphs are drawings of the document.
bool selfContainedFont(fz_context* ctx, pdf_obj* reference, pdf_obj* dict)
{
    // The store keeps only fonts of numbered objects.
    if (!pdf_is_indirect(ctx, reference) || !pdf_is_dict(ctx, dict) || pdf_is_stream(ctx, reference)
        || pdf_name_eq(ctx, pdf_dict_get(ctx, dict, PDF_NAME(Subtype)), PDF_NAME(Type3)))
        return false;
    for (int i = 0, n = pdf_dict_len(ctx, dict); i < n; ++i)
        if (!selfContained(ctx, pdf_dict_get_val(ctx, dict, i), 0))
            return false;
    return true;
}

// Before an appearance is drawn under a scope: each font of its resources
// that an earlier drawing loaded from a dictionary of the very same text is
// handed to the renderer for this dictionary too, and each font loaded here
// first is kept for the next. Nothing is shared on a failure: the drawing
// then loads its fonts as it would.
void shareFonts(fz_context* ctx, detail::AnnotationRenderCache& cache, pdf_document* doc, pdf_obj* annotObj)
{
    // Borrowed from the document, as are the other objects looked up here, so none of them is
    // dropped.
    pdf_obj* resources = nullptr;
    pdf_obj* fonts = nullptr;
    int count = 0;
    // An early return from the lambda is no failure, but leaves count at 0, so the loop below has
    // nothing to do.
    if (mu::guarded(ctx, [&] {
            pdf_obj* normal = pdf_dict_get(ctx, pdf_dict_get(ctx, annotObj, PDF_NAME(AP)), PDF_NAME(N));
            if (!pdf_is_stream(ctx, normal))
                normal = pdf_dict_get(ctx, normal, pdf_dict_get(ctx, annotObj, PDF_NAME(AS)));
            // The normal appearance is either a stream or a dictionary of streams by state, from
            // which /AS picks one. If neither way leads to a stream, there are no resources to
            // look at.
            if (!pdf_is_stream(ctx, normal))
                return;
            resources = pdf_dict_get(ctx, normal, PDF_NAME(Resources));
            fonts = pdf_dict_get(ctx, resources, PDF_NAME(Font));
            count = pdf_dict_len(ctx, fonts);
        }).failed())
        return;
    for (int i = 0; i < count; ++i) {
        pdf_obj* reference = nullptr;
        char* printed = nullptr;
        size_t length = 0;
        const bool read = !mu::guarded(ctx, [&] {
                               reference = pdf_dict_get_val(ctx, fonts, i);
                               pdf_obj* dict = pdf_resolve_indirect(ctx, reference);
                               // Given no buffer, MuPDF allocates the text itself, hence the
                               // fz_free below once it is copied.
                               if (selfContainedFont(ctx, reference, dict))
                                   printed = pdf_sprint_obj(ctx, nullptr, 0, &length, dict, 1, 1);
                           }).failed();
        if (!read || !printed)
            continue;
        const std::string text(printed, length);
        fz_free(ctx, printed);
        // The key is the font's whole text, not its object number: if objects 12 and 31 both hold
        // the same Helvetica dictionary, the font loaded for 12 is found again for 31.
        const auto known = cache.fonts.find(text);
        if (known == cache.fonts.end()) {
            pdf_font_desc* loaded = nullptr;
            // The reference pdf_load_font returns goes into the cache instead of being dropped. A
            // font that fails to load is not remembered.
            if (!mu::guarded(ctx, [&] { loaded = pdf_load_font(ctx, doc, resources, reference); }).failed() && loaded)
                cache.fonts.emplace(text, loaded);
            continue;
        }
        pdf_font_desc* font = known->second;
        mu::guarded(ctx, [&] {
            // The store finds an item by its drop function together with its key, so the font's
            // own drop function is what marks the entry as a font. A hit comes with a new
            // reference, given back at once; otherwise the known font is stored under this
            // dictionary's reference, where the renderer will look.
            if (void* stored = pdf_find_item(ctx, font->storable.drop, reference))
                pdf_drop_font(ctx, static_cast<pdf_font_desc*>(stored));
            else
                pdf_store_item(ctx, reference, font, font->size);
        });
    }
}

// MuPDF lists widgets apart from the other annotations, so both lists are searched. The result
// belongs to the page and is valid no longer than it.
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
    // Without fz_var, values assigned inside fz_try could be lost in the long jump, and the
    // cleanup would then work with stale pointers.
    fz_var(page);
    fz_var(pixmap);
    fz_var(device);
    mu::Caught caught;
    fz_try(ctx)
    {
        pdf_annot* annot = nullptr;
        detail::AnnotationRenderCache* cache = job.cache;
        const int pageNum = pdf_to_num(ctx, job.pageObj);
        // Another page's number means the cached page is of no use here and is replaced below.
        if (cache && cache->page && cache->pageObjectNumber == pageNum) {
            const auto found = cache->annotations.find(pdf_to_num(ctx, job.annotObj));
            annot = found == cache->annotations.end() ? nullptr : found->second;
        } else {
            if (cache) {
                // The cached annotation pointers belong to the old page, so both go before another
                // page is loaded.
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
                // Set in this branch alone: a null `page` means the cache owns the page, and the
                // cleanup then drops nothing.
                page = detail::loadPage(ctx, *job.doc, job.pageObj);
                annot = findAnnot(ctx, page, job.annotObj);
            }
        }
        if (!annot)
            fz_throw(ctx, FZ_ERROR_GENERIC, "annotation is not drawn by the renderer");
        // Has to come before pdf_run_annot, which loads the fonts as it interprets the appearance.
        if (cache)
            shareFonts(ctx, *cache, job.doc->doc, job.annotObj);
        fz_matrix pageCtm;
        pdf_page_transform(ctx, page ? page : cache->page, nullptr, &pageCtm);
        // MuPDF turns an annotation marked NoRotate back against the page
        // about its rectangle's top-left corner; undone with the rest of the
        // page's transform, so that it too is drawn as its rectangle holds it.
        if (pdf_dict_get_int(ctx, job.annotObj, PDF_NAME(F)) & PDF_ANNOT_IS_NO_ROTATE) {
            // /Rotate may be set on a parent node of the page tree instead of the page itself.
            const int rotate = pdf_to_int(ctx, pdf_dict_get_inheritable(ctx, job.pageObj, PDF_NAME(Rotate)));
            const fz_rect placed = pdf_dict_get_rect(ctx, job.annotObj, PDF_NAME(Rect));
            const fz_point corner = fz_transform_point_xy(placed.x0, placed.y1, pageCtm);
            // fz_concat applies its left matrix first: the corner moves to the origin, the turn is
            // made there, and the corner moves back, so it stays where it was.
            pageCtm = fz_concat(pageCtm, fz_translate(-corner.x, -corner.y));
            pageCtm = fz_concat(pageCtm, fz_rotate(float(-rotate)));
            pageCtm = fz_concat(pageCtm, fz_translate(corner.x, corner.y));
        }
        // Page space, unrotated: the /Rect's top-left corner at the origin.
        fz_matrix ctm = fz_concat(fz_translate(-job.rect.x0, -job.rect.y1), fz_scale(job.scale, -job.scale));
        // pdf_run_annot applies the page's transform before this matrix, so its inverse comes
        // first and cancels it, leaving the placement alone. For a rectangle from (100, 700) to
        // (150, 720) at scale 2, (100, 720) lands on pixel (0, 0) and (150, 700) on (100, 40).
        ctm = fz_concat(fz_invert_matrix(pageCtm), ctm);
        // Wraps the image's memory without owning it. RGB plus one alpha channel makes four bytes
        // a pixel, matching the QImage format chosen in renderAppearance.
        pixmap = fz_new_pixmap_with_data(ctx, fz_device_rgb(ctx), job.width, job.height, nullptr, 1, job.stride,
                                         job.samples);
        // The image's memory starts uninitialised; this makes it transparent.
        fz_clear_pixmap(ctx, pixmap);
        device = fz_new_draw_device(ctx, fz_identity, pixmap);
        pdf_run_annot(ctx, annot, device, ctm, nullptr);
        // Closing finishes the drawing and can throw, so it belongs inside fz_try; dropping the
        // device comes afterwards on either path.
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
    // Done before the rectangle is read and the page drawn, so that both see the redrawn
    // appearance.
    if (d->drawer && d->appearanceStale) {
        PdfStatus drawn = detail::drawAppearance(*d);
        if (!drawn.ok())
            return PdfResult<QImage>::failure(drawn.error());
    }
    const QRectF r = bounds();
    const double w = std::round(r.width() * scale), h = std::round(r.height() * scale);
    // Written as a negated condition so that NaN is refused too, and computed in double before the
    // casts to int, which a huge value would overflow.
    if (!(w <= PdfPage::maxRenderSide && h <= PdfPage::maxRenderSide
          && std::max(1.0, w) * std::max(1.0, h) <= double(PdfPage::maxRenderPixels)))
        return fail(PdfErrorCode::TooLarge, QStringLiteral("appearance render is too large"));
    // A side that rounds to 0 becomes 1: 10.4 by 0.3 at scale 1 gives an image of 10 by 1.
    QImage image(std::max(1, int(w)), std::max(1, int(h)), QImage::Format_RGBA8888_Premultiplied);
    if (image.isNull())
        return fail(PdfErrorCode::OutOfMemory, QStringLiteral("no memory for the image"));
    // QRectF's top is the smaller y, here the lower edge in PDF space; its bottom becomes y1, the
    // edge drawn at row 0.
    const fz_rect rect{float(r.left()), float(r.top()), float(r.right()), float(r.bottom())};
    detail::AnnotationRenderCache* cache = detail::renderCacheFor(d->doc);
    const AnnotationJob job{d->doc.get(), page->obj, d->obj, rect, float(scale), image.width(), image.height(),
                            int(image.bytesPerLine()), image.bits(), cache};
    // A named local, so that it lasts through the drawing below until the function returns.
    detail::InlineAppearanceGuard unchanged(mu::context(), page->obj, d->obj, cache);
    mu::Caught caught = drawAnnotation(mu::context(), job);
    if (caught.failed())
        return PdfResult<QImage>::failure(mu::toError(caught, PdfErrorCode::RenderFailed));
    return image;
}

} // namespace davu
