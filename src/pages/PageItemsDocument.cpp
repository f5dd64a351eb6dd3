#include "pages/PageItemsDocument.h"

#include "platform/pdf/PdfPage.h"

#include <QHash>

namespace davu::PageItemsDocument {

namespace {

// How an item's page gets into the new document.
enum class Copy {
    carried, // one of `source`'s pages, through withPages
    batched, // a page of another document, with the rest of them
    alone,   // a page that comes again: a copy of its own
};

} // namespace

PdfResult<PageManagerResult> build(const PdfDocument& source, const QList<PageItem>& items)
{
    using R = PdfResult<PageManagerResult>;
    if (items.isEmpty())
        return R::failure(pdfError(PdfErrorCode::InvalidArgument, QStringLiteral("no pages")));
    // Where each item's page stands in `source` (-1 for a page of another
    // document), and how it is copied. A page that comes again gets a copy
    // of its own, so that an edit of one never shows on the other; of a
    // page of `source`, the item that stands for the original is carried
    // (else the first).
    QList<int> origins;
    QHash<int, int> carrierOf; // a page of `source` -> the position that carries it
    for (int p = 0; p < items.size(); ++p) {
        const PageItem& item = items[p];
        const int at = !source.isNull() && item.page.document() == source ? item.page.index() : -1;
        origins.append(at);
        if (at >= 0 && (!carrierOf.contains(at) || (item.originalNumber && !items[carrierOf[at]].originalNumber)))
            carrierOf[at] = p;
    }
    QList<Copy> copies;
    QList<int> carried;
    QList<PdfPage> seenElsewhere;
    for (int p = 0; p < items.size(); ++p) {
        if (origins[p] >= 0) {
            const bool carrier = carrierOf.value(origins[p]) == p;
            if (carrier)
                carried.append(origins[p]);
            copies.append(carrier ? Copy::carried : Copy::alone);
        } else {
            copies.append(seenElsewhere.contains(items[p].page) ? Copy::alone : Copy::batched);
            seenElsewhere.append(items[p].page);
        }
    }

    PageManagerResult result;
    if (!carried.isEmpty()) {
        auto made = source.withPages(carried);
        if (!made.ok())
            return R::failure(made.error());
        result.document = made.value();
    } else {
        // None of the document's own pages: its information still goes.
        result.document = PdfDocument::create();
        if (!source.isNull()) {
            if (const QVariantMap info = source.attributes(); !info.isEmpty())
                result.document.setAttributes(info);
        }
    }
    // The other documents' pages go in between the carried ones, where they
    // stand among all but the repeated pages; the repeated pages last.
    QList<PdfPage> batch;
    QList<int> batchAt;
    int repeatedBefore = 0;
    for (int p = 0; p < items.size(); ++p) {
        if (copies[p] == Copy::alone) {
            ++repeatedBefore;
        } else if (copies[p] == Copy::batched) {
            batch.append(items[p].page);
            batchAt.append(p - repeatedBefore);
        }
    }
    if (!batch.isEmpty()) {
        if (PdfStatus inserted = result.document.insertPageCopies(batch, batchAt); !inserted.ok())
            return R::failure(inserted.error());
    }
    for (int p = 0; p < items.size(); ++p) {
        if (copies[p] != Copy::alone)
            continue;
        if (auto copied = result.document.insertPageCopy(items[p].page, p); !copied.ok())
            return R::failure(copied.error());
    }

    const QList<PdfPage> pages = result.document.pages();
    if (pages.size() != items.size())
        return R::failure(pdfError(PdfErrorCode::Failed, QStringLiteral("pages went missing")));
    for (int p = 0; p < items.size(); ++p) {
        PdfPage page = pages[p];
        if (page.rotation() == items[p].rotation)
            continue;
        if (PdfStatus turned = page.setRotation(items[p].rotation); !turned.ok())
            return R::failure(turned.error());
    }
    // withPages labelled the carried pages; pages put in between them move
    // the labels after them along, so every page is labelled again.
    if (carried.size() < items.size() && !source.isNull()) {
        if (PdfStatus labelled = result.document.labelPagesLike(source, origins); !labelled.ok())
            return R::failure(labelled.error());
    }
    for (int p = 0; p < items.size(); ++p) {
        for (AnyAnnotation a : items[p].annotations) {
            a.base().pageIndex = p;
            result.annotations.push_back(std::move(a));
        }
    }
    return result;
}

} // namespace davu::PageItemsDocument
