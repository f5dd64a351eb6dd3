/*
 * Draws a region of a PDF page into a QImage with MuPDF, and builds small centred previews on top
 * of that. A render checks its arguments and the pixel limits, allocates the image, and has MuPDF
 * draw straight into the image's memory, so no copy follows. Abort, time limit and read errors
 * meet in one stop object shared by the drawing code, its guard device and the checks afterwards.
 * Those checks decide whether a partly drawn page is returned or turned into an error.
 */
#include "PdfPage.h"

#include <QPainter>

#include <cmath>

#include "PdfDocumentCall.h"
#include "base/PdfDocumentState.h"
#include "platform/core/LargePageBlock.h"

namespace davu {
namespace {

// Both libraries multiply a row vector by the matrix, so the six values carry over in the same
// order, without a transpose. They narrow from double to float here.
fz_matrix toFz(const QTransform& t)
{
    return fz_matrix{float(t.m11()), float(t.m12()), float(t.m21()), float(t.m22()), float(t.dx()), float(t.dy())};
}

// Everything drawPage() needs, as plain values and borrowed pointers. The pixels belong to the
// caller's QImage, which has to outlive the call.
struct RenderJob {
    PdfDocumentState* doc;
    pdf_obj* pageObj;
    fz_matrix pageToPixels;
    int annotations;
    int alpha;
    int bgra; // blue, green, red, alpha bytes: QImage's 32-bit layout
    int width, height, stride;
    unsigned char* samples;
    detail::RenderStop* stop;
};

// Loads the page and draws it into the caller's pixel buffer. Plain C-style:
// runs under fz_try. `drawn` tells a failure before drawing started (nothing
// usable) from one in the middle of the content (a partial page).
mu::Caught drawPage(fz_context* ctx, RenderJob& job, int& drawn)
{
    pdf_page* page = nullptr;
    fz_pixmap* pixmap = nullptr;
    fz_device* device = nullptr;
    fz_device* guard = nullptr;
    // fz_try is built on setjmp: without fz_var, a pointer assigned inside the block could have
    // its old value again after an error, and the cleanup would miss the object.
    fz_var(page);
    fz_var(pixmap);
    fz_var(device);
    fz_var(guard);
    mu::Caught caught;
    drawn = 0;
    fz_try(ctx)
    {
        page = detail::loadPage(ctx, *job.doc, job.pageObj);
        fz_matrix pageCtm;
        pdf_page_transform(ctx, page, nullptr, &pageCtm);
        // MuPDF prepends its own page transform; undo it so ours applies alone.
        const fz_matrix ctm = fz_concat(fz_invert_matrix(pageCtm), job.pageToPixels);
        // The pixmap only wraps the caller's samples, so dropping it later leaves the pixels in
        // place.
        pixmap = fz_new_pixmap_with_data(ctx, job.bgra ? fz_device_bgr(ctx) : fz_device_rgb(ctx), job.width,
                                         job.height, nullptr, job.alpha, job.stride, job.samples);
        // A transparent image starts as all zeros. The others start white, and for the bgra layout
        // the 255 also fills the alpha byte, which Format_RGB32 expects to be opaque.
        if (job.alpha && !job.bgra)
            fz_clear_pixmap(ctx, pixmap);
        else
            fz_clear_pixmap_with_value(ctx, pixmap, 255);
        device = fz_new_draw_device(ctx, fz_identity, pixmap);
        guard = detail::newGuardDevice(ctx, device, *job.stop);
        // Set just before the content runs: any earlier error leaves 0, and render() then has no
        // picture worth returning.
        drawn = 1;
        fz_cookie* cookie = &job.stop->mupdfCookie;
        if (job.annotations)
            pdf_run_page(ctx, page, guard, ctm, cookie);
        else
            pdf_run_page_contents(ctx, page, guard, ctm, cookie);
        fz_close_device(ctx, guard);
    }
    fz_always(ctx)
    {
        // Runs after success and failure alike. The drop calls accept null, so whatever was not
        // yet created needs no test.
        fz_drop_device(ctx, guard);
        fz_drop_device(ctx, device);
        fz_drop_pixmap(ctx, pixmap);
        fz_drop_page(ctx, reinterpret_cast<fz_page*>(page));
    }
    fz_catch(ctx) { mu::copyCaught(ctx, caught); }
    return caught;
}

// A page's pixels are megabytes, drawn over in full: from a block that can
// take the kernel's large pages where it is that big.
QImage pixelBuffer(int width, int height, QImage::Format format)
{
    const int depth = format == QImage::Format_RGB888 ? 3 : 4;
    // Rows are padded to a multiple of four bytes: 5 RGB888 pixels take 15 bytes, and (15 + 3) / 4
    // * 4 gives 16.
    const qsizetype bytesPerLine = (qsizetype(width) * depth + 3) / 4 * 4; // QImage's own rows
    if (void* block = allocateLargePageBlock(std::size_t(bytesPerLine) * std::size_t(height))) {
        // From here the image owns the block, and the last copy of it to go calls
        // releaseLargePageBlock.
        QImage adopted(static_cast<uchar*>(block), width, height, bytesPerLine, format, releaseLargePageBlock, block);
        if (!adopted.isNull())
            return adopted;
        // A null image has not taken the block over, so it is released by hand.
        releaseLargePageBlock(block);
    }
    // The ordinary allocation is the fallback; it may give a null image too, which render()
    // reports as out of memory.
    return QImage(width, height, format);
}

PdfResult<QImage> failure(PdfErrorCode code, const QString& message)
{
    return PdfResult<QImage>::failure(pdfError(code, message));
}

bool finite(const QRectF& r)
{
    return std::isfinite(r.x()) && std::isfinite(r.y()) && std::isfinite(r.width()) && std::isfinite(r.height());
}

} // namespace

PdfResult<QImage> PdfPage::render(const QRectF& regionIn, double scale, const PdfRenderOptions& options) const
{
    if (!d)
        return failure(PdfErrorCode::InvalidArgument, QStringLiteral("null page"));
    if (!std::isfinite(scale) || scale <= 0 || !finite(regionIn))
        return failure(PdfErrorCode::InvalidArgument, QStringLiteral("invalid region or scale"));

    if (options.cookie && options.cookie->aborted())
        return failure(PdfErrorCode::Aborted, QStringLiteral("render aborted"));
    const detail::PdfDocumentCall call(d->doc);
    if (!call)
        return call.failure<QImage>();
    // A region without a positive width or height stands for the whole page as displayed, which
    // thumbnail() relies on.
    const QRectF region = regionIn.isEmpty() ? QRectF(QPointF(0, 0), displaySize(options.box)) : regionIn.normalized();
    const double wantW = std::round(region.width() * scale);
    const double wantH = std::round(region.height() * scale);
    // Compared as doubles, before the casts to int, so a huge product cannot overflow. The negated
    // form also refuses NaN, for which every comparison is false.
    if (!(wantW <= maxRenderSide && wantH <= maxRenderSide
          && std::max(1.0, wantW) * std::max(1.0, wantH) <= double(maxRenderPixels)))
        return failure(PdfErrorCode::TooLarge, QStringLiteral("render of %1 x %2 pixels is too large").arg(wantW).arg(wantH));
    // A region that rounds to nothing, say 0.3 pixels, still gets one pixel.
    const int width = std::max(1, int(wantW));
    const int height = std::max(1, int(wantH));

    // Transparency wins when both options are set, since Format_RGB32 carries no usable alpha.
    const bool bgra = options.rgb32 && !options.transparent;
    QImage image = pixelBuffer(width, height,
                               options.transparent ? QImage::Format_RGBA8888_Premultiplied
                                                   : (bgra ? QImage::Format_RGB32 : QImage::Format_RGB888));
    if (image.isNull())
        return failure(PdfErrorCode::OutOfMemory, QStringLiteral("no memory for the image"));

    // Applied from left to right: page to view, region corner to the origin, then scale. With a
    // region starting at x = 100 and scale 2, view x = 150 lands on pixel column (150 - 100) * 2 =
    // 100.
    const QTransform pageToImage = viewTransform(options.box) * QTransform::fromTranslate(-region.left(), -region.top())
                                   * QTransform::fromScale(scale, scale);
    detail::RenderStop stop;
    stop.start(options.cookie, options.timeLimitMs);
    RenderJob job{d->doc.get(),       d->obj, toFz(pageToImage), options.annotations ? 1 : 0,
                  options.transparent || bgra ? 1 : 0, bgra ? 1 : 0, width, height, int(image.bytesPerLine()),
                  image.bits(), &stop};
    fz_context* ctx = mu::context();
    detail::InlineAppearanceGuard unchanged(ctx, d->obj);
    int drawn = 0;
    mu::Caught caught;
    {
        // The inner scope ends the watch before the stop reason is settled and read below.
        const detail::WatchedStop watched(stop);
        caught = drawPage(ctx, job, drawn);
    }
    stop.finish();
    // A stopped render is never shown as a page: what it drew is incomplete
    // in a way the caller cannot see.
    if (stop.reason == detail::RenderStop::Aborted || (options.cookie && options.cookie->aborted()))
        return failure(PdfErrorCode::Aborted, QStringLiteral("render aborted"));
    if (stop.reason == detail::RenderStop::TimedOut)
        return failure(PdfErrorCode::TimedOut,
                       QStringLiteral("render stopped: it took longer than %1 ms, or more memory than a page may take")
                           .arg(options.timeLimitMs));
    // An error after drawing began is tolerated, so a damaged page is returned as far as it got.
    // Running out of memory is not, whenever it happens.
    if (caught.failed() && (!drawn || caught.code == FZ_ERROR_MEMORY))
        return PdfResult<QImage>::failure(mu::toError(caught, PdfErrorCode::RenderFailed));
    // Nor is one that met bytes its file no longer holds (cut short since
    // it was opened): MuPDF counts those reads and goes on drawing.
    if (caught.code == FZ_ERROR_TRYLATER || stop.mupdfCookie.incomplete)
        return failure(PdfErrorCode::RenderFailed, QStringLiteral("the page could not be read whole from its file"));
    return image;
}

PdfResult<QImage> PdfPage::thumbnail(const QSize& size, PdfBox box) const
{
    if (size.isEmpty())
        return failure(PdfErrorCode::InvalidArgument, QStringLiteral("empty thumbnail size"));
    const QSizeF shown = displaySize(box);
    if (shown.isEmpty())
        return failure(PdfErrorCode::RenderFailed, QStringLiteral("page has an empty box"));
    // The smaller ratio makes the whole page fit. A 612 x 792 page in 100 x 100 gets 100 / 792,
    // about 0.126, and renders as 77 x 100 pixels; the drawing below then starts at x = (100 - 77)
    // / 2 = 11.
    const double scale = std::min(size.width() / shown.width(), size.height() / shown.height());
    PdfRenderOptions options;
    options.box = box;
    PdfResult<QImage> page = render(QRectF(), scale, options);
    if (!page.ok())
        return page;
    QImage thumb(size, QImage::Format_ARGB32_Premultiplied);
    thumb.fill(Qt::white);
    QPainter painter(&thumb);
    const QImage& drawn = page.value();
    painter.drawImage(QPoint((size.width() - drawn.width()) / 2, (size.height() - drawn.height()) / 2), drawn);
    // Ended by hand because the painter's destructor would run only after the return value has
    // been made from the image.
    painter.end();
    return thumb;
}

} // namespace davu
