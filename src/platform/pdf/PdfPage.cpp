/*
 * Reads and changes a page's boxes and rotation directly in its PDF dictionary. Each method of the
 * handle answers a null page first, and those that touch the dictionary then take the document's
 * lock around the MuPDF calls. Boxes are read through readBox() and written through setBox(), and
 * nothing is kept between calls, so a read after a change sees the new value. pageFrame() gives
 * the same box and rotation to code that holds a context and a page object instead of a handle.
 */
#include "PdfPage.h"

#include <cmath>

#include "PdfDocument.h"
#include "base/PdfDocumentState.h"
#include "base/PdfTreePages.h"

namespace davu {
namespace {

// A box read straight from the (inherited) page dictionary, normalised.
// Missing, short or non-finite arrays give nothing.
std::optional<QRectF> readBox(fz_context* ctx, pdf_obj* page, pdf_obj* key)
{
    // Set only once all four numbers have passed, so each early return below leaves it empty. The
    // caller holds the document's lock.
    std::optional<QRectF> box;
    mu::Caught caught = mu::guarded(ctx, [&] {
        pdf_obj* array = pdf_dict_get_inheritable(ctx, page, key);
        if (!pdf_is_array(ctx, array) || pdf_array_len(ctx, array) < 4)
            return;
        double v[4];
        for (int i = 0; i < 4; ++i) {
            pdf_obj* item = pdf_array_get(ctx, array, i);
            if (!pdf_is_number(ctx, item))
                return;
            v[i] = pdf_to_real(ctx, item);
            if (!std::isfinite(v[i]))
                return;
        }
        // The array may name any two opposite corners: [612 792 0 0] gives x 0 to 612 and y 0 to
        // 792, the same box as [0 0 612 792].
        const double x0 = std::min(v[0], v[2]), x1 = std::max(v[0], v[2]);
        const double y0 = std::min(v[1], v[3]), y1 = std::max(v[1], v[3]);
        box = QRectF(x0, y0, x1 - x0, y1 - y0);
    });
    if (caught.failed())
        return std::nullopt;
    return box;
}

// Intersection that keeps zero-width results (QRectF drops them).
std::optional<QRectF> intersect(const QRectF& a, const QRectF& b)
{
    const double x0 = std::max(a.left(), b.left()), x1 = std::min(a.right(), b.right());
    const double y0 = std::max(a.top(), b.top()), y1 = std::min(a.bottom(), b.bottom());
    // Only edges that cross mean no overlap. Boxes from x 0 to 100 and from 100 to 200 meet at 100
    // and give a width of 0.
    if (x1 < x0 || y1 < y0)
        return std::nullopt;
    return QRectF(x0, y0, x1 - x0, y1 - y0);
}

} // namespace

namespace detail {

PdfPageFrame pageFrame(fz_context* ctx, pdf_obj* page)
{
    // The same reading as mediaBox(), cropBox() and rotation().
    const QRectF media = readBox(ctx, page, PDF_NAME(MediaBox)).value_or(QRectF(0, 0, 612, 792));
    const std::optional<QRectF> crop = readBox(ctx, page, PDF_NAME(CropBox));
    // A crop box that misses the media box altogether is used unclipped. With a media box of 612
    // by 792, a crop box of 700 by 500 from the same corner becomes 612 by 500.
    return PdfPageFrame{crop ? intersect(*crop, media).value_or(*crop) : media, pageRotation(ctx, page)};
}

} // namespace detail

PdfDocument PdfPage::document() const
{
    return d ? PdfDocument(d->doc) : PdfDocument();
}

int PdfPage::index() const
{
    if (!d)
        return -1;
    DocLock lock(d->doc->mutex);
    fz_context* ctx = mu::context();
    int number = -1;
    // An error in the lookup ends in the same -1 as a null handle.
    mu::Caught caught = mu::guarded(ctx, [&] { number = detail::pageNumber(ctx, *d->doc, d->obj); });
    return caught.failed() ? -1 : number;
}

QRectF PdfPage::mediaBox() const
{
    if (!d)
        return {};
    DocLock lock(d->doc->mutex);
    const std::optional<QRectF> media = readBox(mu::context(), d->obj, PDF_NAME(MediaBox));
    // MuPDF falls back to US Letter for a missing or unusable media box.
    return media.value_or(QRectF(0, 0, 612, 792));
}

QRectF PdfPage::cropBox() const
{
    if (!d)
        return {};
    DocLock lock(d->doc->mutex);
    // mediaBox() takes the same lock while it is held here, so the mutex must let its owner lock
    // it again.
    const QRectF media = mediaBox();
    const std::optional<QRectF> crop = readBox(mu::context(), d->obj, PDF_NAME(CropBox));
    if (!crop)
        return media;
    return intersect(*crop, media).value_or(*crop);
}

PdfStatus PdfPage::setMediaBox(const QRectF& box)
{
    return setBox(PDF_NAME(MediaBox), box);
}

PdfStatus PdfPage::setCropBox(const QRectF& box)
{
    return setBox(PDF_NAME(CropBox), box);
}

PdfStatus PdfPage::setBox(pdf_obj* key, const QRectF& box)
{
    if (!d)
        return PdfStatus::failure(pdfError(PdfErrorCode::InvalidArgument, QStringLiteral("null page")));
    const QRectF r = box.normalized();
    if (!std::isfinite(r.left()) || !std::isfinite(r.top()) || !std::isfinite(r.width()) || !std::isfinite(r.height()))
        return PdfStatus::failure(pdfError(PdfErrorCode::InvalidArgument, QStringLiteral("box is not finite")));
    DocLock lock(d->doc->mutex);
    fz_context* ctx = mu::context();
    // Page space has y up, so top() is the lower edge: QRectF(10, 20, 100, 50) is stored as 10 20
    // 110 70.
    const fz_rect rect{float(r.left()), float(r.top()), float(r.right()), float(r.bottom())};
    // Written to the page's own dictionary, where it overrides a box inherited from the page tree
    // for this page alone.
    mu::Caught caught = mu::guarded(ctx, [&] { pdf_dict_put_rect(ctx, d->obj, key, rect); });
    if (caught.failed())
        return PdfStatus::failure(mu::toError(caught, PdfErrorCode::Failed));
    return {};
}

int PdfPage::rotation() const
{
    if (!d)
        return 0;
    DocLock lock(d->doc->mutex);
    return detail::pageRotation(mu::context(), d->obj);
}

PdfStatus PdfPage::setRotation(int degrees)
{
    if (!d)
        return PdfStatus::failure(pdfError(PdfErrorCode::InvalidArgument, QStringLiteral("null page")));
    if (degrees % 90 != 0)
        return PdfStatus::failure(pdfError(PdfErrorCode::InvalidArgument, QStringLiteral("rotation is not a quarter turn")));
    // The remainder of a negative number is negative in C++, hence the added turn: -90 becomes
    // 270, 450 becomes 90 and 720 becomes 0.
    const int normalised = ((degrees % 360) + 360) % 360;
    DocLock lock(d->doc->mutex);
    fz_context* ctx = mu::context();
    mu::Caught caught = mu::guarded(ctx, [&] { pdf_dict_put_int(ctx, d->obj, PDF_NAME(Rotate), normalised); });
    if (caught.failed())
        return PdfStatus::failure(mu::toError(caught, PdfErrorCode::Failed));
    return {};
}

QSizeF PdfPage::displaySize(PdfBox box) const
{
    const QRectF b = bounds(box);
    const int r = rotation();
    // A box of 612 by 792 turned by 90 shows as 792 by 612. A null page has an empty box and no
    // rotation, which gives 0 by 0.
    return (r == 90 || r == 270) ? QSizeF(b.height(), b.width()) : b.size();
}

} // namespace davu
