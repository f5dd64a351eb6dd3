#include <QBuffer>
#include <QImageWriter>

#include "PdfDocument.h"
#include "PdfDocumentState.h"
#include "PdfPage.h"
#include "PdfPageCopying.h"

namespace davu {
namespace {

struct PageCopy {
    pdf_document* dst;
    pdf_obj* srcPage;
    int at;
    int rotation;
    pdf_obj* result;
};

// Copies a page and its annotations through a graft map of its own, turned
// to `rotation`. Plain C-style: runs under fz_try.
mu::Caught copyPage(fz_context* ctx, PageCopy& job)
{
    pdf_graft_map* map = nullptr;
    pdf_obj* page = nullptr;
    fz_var(map);
    fz_var(page);
    mu::Caught caught;
    fz_try(ctx)
    {
        map = pdf_new_graft_map(ctx, job.dst);
        page = detail::copyPageObject(ctx, job.dst, map, job.srcPage);
        if (job.rotation)
            pdf_dict_put_int(ctx, page, PDF_NAME(Rotate), job.rotation);
        else
            pdf_dict_del(ctx, page, PDF_NAME(Rotate));
        pdf_insert_page(ctx, job.dst, job.at, page);
        job.result = pdf_keep_obj(ctx, page);
    }
    fz_always(ctx)
    {
        pdf_drop_obj(ctx, page);
        pdf_drop_graft_map(ctx, map);
    }
    fz_catch(ctx) { mu::copyCaught(ctx, caught); }
    return caught;
}

struct ImagePage {
    pdf_document* dst;
    const unsigned char* data;
    size_t size;
    double width, height; // points; 0 = pixels
    int at;
    pdf_obj* result;
};

// Plain C-style: runs under fz_try.
mu::Caught addImagePage(fz_context* ctx, ImagePage& job)
{
    fz_buffer* data = nullptr;
    fz_image* image = nullptr;
    pdf_obj* resources = nullptr;
    fz_buffer* contents = nullptr;
    pdf_obj* page = nullptr;
    fz_var(data);
    fz_var(image);
    fz_var(resources);
    fz_var(contents);
    fz_var(page);
    mu::Caught caught;
    fz_try(ctx)
    {
        data = fz_new_buffer_from_copied_data(ctx, job.data, job.size);
        image = fz_new_image_from_buffer(ctx, data);
        const float w = job.width > 0 ? float(job.width) : float(image->w);
        const float h = job.height > 0 ? float(job.height) : float(image->h);
        resources = pdf_new_dict(ctx, job.dst, 1);
        pdf_obj* xobjects = pdf_dict_put_dict(ctx, resources, PDF_NAME(XObject), 1);
        pdf_dict_puts_drop(ctx, xobjects, "Im0", pdf_add_image(ctx, job.dst, image));
        contents = fz_new_buffer(ctx, 64);
        fz_append_printf(ctx, contents, "q %g 0 0 %g 0 0 cm /Im0 Do Q\n", w, h);
        page = pdf_add_page(ctx, job.dst, fz_make_rect(0, 0, w, h), 0, resources, contents);
        pdf_insert_page(ctx, job.dst, job.at, page);
        job.result = pdf_keep_obj(ctx, page);
    }
    fz_always(ctx)
    {
        pdf_drop_obj(ctx, page);
        fz_drop_buffer(ctx, contents);
        pdf_drop_obj(ctx, resources);
        fz_drop_image(ctx, image);
        fz_drop_buffer(ctx, data);
    }
    fz_catch(ctx) { mu::copyCaught(ctx, caught); }
    return caught;
}

template <typename T>
PdfResult<T> failure(PdfErrorCode code, const QString& message)
{
    return PdfResult<T>::failure(pdfError(code, message));
}

} // namespace

PdfResult<PdfPage> PdfDocument::insertPageCopy(const PdfPage& page, int index, int extraRotation)
{
    if (!d || page.isNull())
        return failure<PdfPage>(PdfErrorCode::InvalidArgument, QStringLiteral("null document or page"));
    if (extraRotation % 90 != 0)
        return failure<PdfPage>(PdfErrorCode::InvalidArgument, QStringLiteral("rotation is not a quarter turn"));
    const int count = pageCount();
    if (index < 0 || index > count)
        return failure<PdfPage>(PdfErrorCode::PageOutOfRange, QStringLiteral("page index out of range"));
    const int rotation = (((page.rotation() + extraRotation) % 360) + 360) % 360;
    auto source = page.d->doc;
    std::scoped_lock lock(d->mutex, source->mutex);
    detail::PageTreeEdit edit(*d);
    if (d->locked || source->locked)
        return failure<PdfPage>(PdfErrorCode::Locked, QStringLiteral("document is locked"));
    PageCopy job{d->doc, page.d->obj, index, rotation, nullptr};
    fz_context* ctx = mu::context();
    mu::Caught caught = copyPage(ctx, job);
    if (caught.failed())
        return PdfResult<PdfPage>::failure(mu::toError(caught, PdfErrorCode::Failed));
    PdfPage copy(detail::pageState(d, job.result));
    pdf_drop_obj(ctx, job.result);
    return copy;
}

PdfResult<PdfPage> PdfDocument::insertImagePage(const QByteArray& encodedImage, const QSizeF& sizeInPoints, int index)
{
    if (!d || encodedImage.isEmpty())
        return failure<PdfPage>(PdfErrorCode::InvalidArgument, QStringLiteral("no image"));
    if (index < 0 || index > pageCount())
        return failure<PdfPage>(PdfErrorCode::PageOutOfRange, QStringLiteral("page index out of range"));
    DocLock lock(d->mutex);
    detail::PageTreeEdit edit(*d);
    if (d->locked)
        return failure<PdfPage>(PdfErrorCode::Locked, QStringLiteral("document is locked"));
    ImagePage job{d->doc, reinterpret_cast<const unsigned char*>(encodedImage.constData()), size_t(encodedImage.size()),
                  sizeInPoints.width(), sizeInPoints.height(), index, nullptr};
    fz_context* ctx = mu::context();
    mu::Caught caught = addImagePage(ctx, job);
    if (caught.failed())
        return PdfResult<PdfPage>::failure(mu::toError(caught, PdfErrorCode::InvalidArgument));
    PdfPage page(detail::pageState(d, job.result));
    pdf_drop_obj(ctx, job.result);
    return page;
}

PdfResult<PdfPage> PdfDocument::insertImagePage(const QImage& image, const QSizeF& sizeInPoints, int index)
{
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (image.isNull() || !image.save(&buffer, "PNG"))
        return failure<PdfPage>(PdfErrorCode::InvalidArgument, QStringLiteral("image cannot be encoded"));
    return insertImagePage(png, sizeInPoints, index);
}

PdfStatus PdfDocument::removePage(int index)
{
    if (!d)
        return PdfStatus::failure(pdfError(PdfErrorCode::InvalidArgument, QStringLiteral("null document")));
    DocLock lock(d->mutex);
    detail::PageTreeEdit edit(*d);
    if (index < 0 || index >= pageCount())
        return PdfStatus::failure(pdfError(PdfErrorCode::PageOutOfRange, QStringLiteral("page index out of range")));
    fz_context* ctx = mu::context();
    mu::Caught caught = mu::guarded(ctx, [&] { pdf_delete_page(ctx, d->doc, index); });
    if (caught.failed())
        return PdfStatus::failure(mu::toError(caught, PdfErrorCode::Failed));
    return {};
}

PdfStatus PdfDocument::exchangePages(int first, int second)
{
    if (!d)
        return PdfStatus::failure(pdfError(PdfErrorCode::InvalidArgument, QStringLiteral("null document")));
    DocLock lock(d->mutex);
    detail::PageTreeEdit edit(*d);
    const int count = pageCount();
    if (first < 0 || second < 0 || first >= count || second >= count)
        return PdfStatus::failure(pdfError(PdfErrorCode::PageOutOfRange, QStringLiteral("page index out of range")));
    if (first == second)
        return {};
    const int low = std::min(first, second), high = std::max(first, second);
    fz_context* ctx = mu::context();
    pdf_obj* lowPage = nullptr;
    pdf_obj* highPage = nullptr;
    mu::Caught caught = mu::guarded(ctx, [&] {
        lowPage = pdf_keep_obj(ctx, detail::lookupPageObject(ctx, d->doc, low));
        highPage = pdf_keep_obj(ctx, detail::lookupPageObject(ctx, d->doc, high));
        pdf_delete_page(ctx, d->doc, high);
        pdf_delete_page(ctx, d->doc, low);
        pdf_insert_page(ctx, d->doc, low, highPage);
        pdf_insert_page(ctx, d->doc, high, lowPage);
    });
    pdf_drop_obj(ctx, lowPage);
    pdf_drop_obj(ctx, highPage);
    if (caught.failed())
        return PdfStatus::failure(mu::toError(caught, PdfErrorCode::Failed));
    return {};
}

QList<PdfPageFrame> PdfDocument::pageFrames() const
{
    QList<PdfPageFrame> frames;
    if (!d)
        return frames;
    DocLock lock(d->mutex);
    if (d->locked)
        return frames;
    fz_context* ctx = mu::context();
    // The kept map of the tree maps every index to its page object, built
    // here when missing and kept for the lookups after (the page view reads
    // every frame in the background, so the editor's map is built there);
    // the tree is loaded for this pass alone when no map can be kept.
    const bool kept = detail::attachPageMapForPass(ctx, *d);
    if (!kept && mu::guarded(ctx, [&] { pdf_load_page_tree(ctx, d->doc); }).failed())
        return frames;
    int count = 0;
    mu::guarded(ctx, [&] { count = pdf_count_pages(ctx, d->doc); });
    frames.reserve(count);
    for (int i = 0; i < count; ++i) {
        pdf_obj* obj = nullptr;
        mu::guarded(ctx, [&] { obj = detail::lookupPageObject(ctx, d->doc, i); });
        frames.append(obj ? detail::pageFrame(ctx, obj) : PdfPageFrame{});
    }
    if (kept)
        detail::detachPageMap(*d);
    else
        mu::guarded(ctx, [&] { pdf_drop_page_tree(ctx, d->doc); });
    return frames;
}

QList<int> PdfDocument::pagesWithAnnotations() const
{
    QList<int> indices;
    if (!d)
        return indices;
    DocLock lock(d->mutex);
    if (d->locked)
        return indices;
    fz_context* ctx = mu::context();
    // As pageFrames: the kept map of the tree, built here when missing and
    // kept, so that the passes of one save (and those after it) walk the
    // tree once. A tree that cannot be loaded whole is looked up page by
    // page, slowly, as page(i) would, so that no page it can reach is missed.
    const bool kept = detail::attachPageMapForPass(ctx, *d);
    const bool loaded = !kept && !mu::guarded(ctx, [&] { pdf_load_page_tree(ctx, d->doc); }).failed();
    int count = 0;
    mu::guarded(ctx, [&] { count = pdf_count_pages(ctx, d->doc); });
    for (int i = 0; i < count; ++i) {
        int entries = 0;
        mu::guarded(ctx, [&] {
            pdf_obj* obj = detail::lookupPageObject(ctx, d->doc, i);
            entries = pdf_array_len(ctx, pdf_dict_get(ctx, obj, PDF_NAME(Annots)));
        });
        if (entries > 0)
            indices.append(i);
    }
    if (kept)
        detail::detachPageMap(*d);
    else if (loaded)
        mu::guarded(ctx, [&] { pdf_drop_page_tree(ctx, d->doc); });
    return indices;
}

} // namespace davu
