// Pages put in, taken out and exchanged, and what a pass over every page
// reads of them (their frames, which hold annotations).
#include <cmath>

#include "PdfDocument.h"
#include "PdfDocumentCall.h"
#include "base/PdfDocumentState.h"
#include "PdfListedSubtypes.h"
#include "PdfObjectState.h"
#include "PdfPage.h"
#include "PdfPageInsertion.h"
#include "base/PdfTreePages.h"

namespace davu {
namespace {

template <typename T>
PdfResult<T> failure(PdfErrorCode code, const QString& message)
{
    return PdfResult<T>::failure(pdfError(code, message));
}

} // namespace

PdfResult<PdfPage> PdfDocument::insertImagePage(const QByteArray& encodedImage, const QSizeF& sizeInPoints, int index)
{
    if (encodedImage.isEmpty())
        return failure<PdfPage>(PdfErrorCode::InvalidArgument, QStringLiteral("no image"));
    const detail::PdfDocumentCall call(d);
    if (!call)
        return call.failure<PdfPage>();
    if (index < 0 || index > pageCount())
        return failure<PdfPage>(PdfErrorCode::PageOutOfRange, QStringLiteral("page index out of range"));
    detail::PageTreeEdit edit(*d);
    detail::ImagePage job{d->doc, reinterpret_cast<const unsigned char*>(encodedImage.constData()), size_t(encodedImage.size()),
                  sizeInPoints.width(), sizeInPoints.height(), index, nullptr};
    fz_context* ctx = mu::context();
    mu::Caught caught = detail::insertImagePage(ctx, job);
    if (caught.failed())
        return PdfResult<PdfPage>::failure(mu::toError(caught, PdfErrorCode::InvalidArgument));
    PdfPage page(detail::pageState(d, job.result));
    pdf_drop_obj(ctx, job.result);
    return page;
}

PdfResult<PdfPage> PdfDocument::insertBlankPage(const QRectF& mediaBox, int index)
{
    const QRectF box = mediaBox.normalized();
    const detail::PdfDocumentCall call(d);
    if (!call)
        return call.failure<PdfPage>();
    if (!std::isfinite(box.width()) || !std::isfinite(box.height()) || box.width() <= 0 || box.height() <= 0)
        return failure<PdfPage>(PdfErrorCode::InvalidArgument, QStringLiteral("unusable media box"));
    detail::PageTreeEdit edit(*d);
    if (index < 0 || index > pageCount())
        return failure<PdfPage>(PdfErrorCode::PageOutOfRange, QStringLiteral("page index out of range"));
    fz_context* ctx = mu::context();
    const fz_rect rect{float(box.left()), float(box.top()), float(box.right()), float(box.bottom())};
    pdf_obj* page = nullptr;
    mu::Caught caught = mu::guarded(ctx, [&] {
        pdf_obj* resources = pdf_new_dict(ctx, d->doc, 1);
        fz_buffer* contents = fz_new_buffer(ctx, 1);
        page = pdf_add_page(ctx, d->doc, rect, 0, resources, contents);
        fz_drop_buffer(ctx, contents);
        pdf_drop_obj(ctx, resources);
        pdf_insert_page(ctx, d->doc, index, page);
    });
    if (caught.failed()) {
        pdf_drop_obj(ctx, page);
        return PdfResult<PdfPage>::failure(mu::toError(caught, PdfErrorCode::Failed));
    }
    PdfPage result(detail::pageState(d, page));
    pdf_drop_obj(ctx, page);
    return result;
}

PdfStatus PdfDocument::removePage(int index)
{
    const detail::PdfDocumentCall call(d);
    if (!call)
        return call.status();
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
    const detail::PdfDocumentCall call(d);
    if (!call)
        return call.status();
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
    const detail::PdfDocumentCall call(d);
    if (!call)
        return frames;
    fz_context* ctx = mu::context();
    // The kept map of the tree maps every index to its page object, built
    // here when missing and kept for the lookups after (the page view reads
    // every frame in the background, so the editor's map is built there);
    // the tree is loaded for this pass alone when no map can be kept.
    const bool kept = detail::attachPageMapForPass(ctx, *d);
    if (!kept && mu::guarded(ctx, [&] { detail::loadPageTree(ctx, d->doc); }).failed())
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

namespace {

// The indices of the pages whose dictionary `chosen` takes (called inside a
// guarded call, the page's object looked up), the tree walked once: the kept
// map of the tree, built here when missing and kept, so that the passes of
// one save (and those after it) walk the tree once. A tree that cannot be
// loaded whole is looked up page by page, slowly, as page(i) would, so that
// no page it can reach is missed.
template <typename Chosen>
QList<int> pagesChosen(const std::shared_ptr<PdfDocumentState>& d, Chosen chosen)
{
    QList<int> indices;
    const detail::PdfDocumentCall call(d);
    if (!call)
        return indices;
    fz_context* ctx = mu::context();
    const bool kept = detail::attachPageMapForPass(ctx, *d);
    const bool loaded = !kept && !mu::guarded(ctx, [&] { detail::loadPageTree(ctx, d->doc); }).failed();
    int count = 0;
    mu::guarded(ctx, [&] { count = pdf_count_pages(ctx, d->doc); });
    for (int i = 0; i < count; ++i) {
        pdf_obj* page = nullptr;
        mu::guarded(ctx, [&] { page = detail::lookupPageObject(ctx, d->doc, i); });
        if (page && chosen(ctx, page))
            indices.append(i);
    }
    if (kept)
        detail::detachPageMap(*d);
    else if (loaded)
        mu::guarded(ctx, [&] { pdf_drop_page_tree(ctx, d->doc); });
    return indices;
}

} // namespace

QList<int> PdfDocument::pagesWithAnnotations() const
{
    return pagesChosen(d, [](fz_context* ctx, pdf_obj* page) {
        int entries = 0;
        mu::guarded(ctx, [&] { entries = pdf_array_len(ctx, pdf_dict_get(ctx, page, PDF_NAME(Annots))); });
        return entries > 0;
    });
}

QList<int> pagesListingSubtype(const PdfDocument& document, QByteArrayView subtype)
{
    const QByteArray wanted = subtype.toByteArray();
    return pagesChosen(PdfObjectAccess::doc(document), [&](fz_context* ctx, pdf_obj* page) {
        pdf_obj* annots = nullptr;
        int n = 0;
        // Held while its entries are read: reading a broken one may make
        // MuPDF rebuild its table and drop what it had read.
        mu::guarded(ctx, [&] {
            annots = pdf_keep_obj(ctx, pdf_resolve_indirect_chain(ctx, pdf_dict_get(ctx, page, PDF_NAME(Annots))));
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
        return listed;
    });
}

QHash<int, int> annotationReferenceCounts(const PdfDocument& document)
{
    QHash<int, int> counts;
    pagesChosen(PdfObjectAccess::doc(document), [&](fz_context* ctx, pdf_obj* page) {
        pdf_obj* annots = nullptr;
        int n = 0;
        // Held while its entries are read, as above; the entries themselves
        // are counted by number, never read.
        mu::guarded(ctx, [&] {
            annots = pdf_keep_obj(ctx, pdf_resolve_indirect_chain(ctx, pdf_dict_get(ctx, page, PDF_NAME(Annots))));
            n = pdf_array_len(ctx, annots);
        });
        for (int k = 0; k < n; ++k) {
            int number = 0;
            mu::guarded(ctx, [&] {
                if (pdf_obj* entry = pdf_array_get(ctx, annots, k); pdf_is_indirect(ctx, entry))
                    number = pdf_to_num(ctx, entry);
            });
            if (number > 0)
                ++counts[number];
        }
        pdf_drop_obj(ctx, annots);
        return false;
    });
    return counts;
}

} // namespace davu
