#include "pages/PageItemsDocument.h"

#include "platform/pdf/PdfPage.h"

#include <QHash>

#include <algorithm>

namespace davu::PageItemsDocument {

namespace {

// What the page manager copies of a model read from the document: the
// native it was read from and a text box's frame, in that order.
struct Carried {
    size_t model = 0; // its position in the result's annotations
    bool untouched = false;
    NativeOriginal original;
};

} // namespace

PdfResult<PageManagerResult> build(const PdfDocument& source, const QList<PageItem>& items)
{
    using R = PdfResult<PageManagerResult>;
    if (items.isEmpty())
        return R::failure(pdfError(PdfErrorCode::InvalidArgument, QStringLiteral("no pages")));
    // Nothing can be copied of a page that cannot be read.
    PdfError unreadable = pdfError(PdfErrorCode::PagesUnreadable, QStringLiteral("pages cannot be read"));
    for (int p = 0; p < items.size(); ++p) {
        if (items[p].unreadable())
            unreadable.pages.append(p);
    }
    if (!unreadable.pages.isEmpty())
        return R::failure(unreadable);
    // Where each item's page stands in `source` (-1 for a page of another
    // document). A page that comes again is a page of its own (an edit of
    // one never shows on the other); of a page of `source`, the item that
    // stands for the original carries it (else the first): what leads to the
    // page leads there.
    QList<int> origins;
    QHash<int, int> carrierOf; // a page of `source` -> the position that carries it
    for (int p = 0; p < items.size(); ++p) {
        const PageItem& item = items[p];
        const bool ofSource = !source.isNull() && item.page.document() == source;
        const int at = ofSource ? item.page.index() : -1;
        if (ofSource && at < 0) {
            const int number = item.originalNumber.value_or(p + 1);
            return R::failure(
                pdfError(PdfErrorCode::PageOutOfRange, QStringLiteral("page %1 cannot be read").arg(number)));
        }
        origins.append(at);
        if (at >= 0 && (!carrierOf.contains(at) || (item.originalNumber && !items[carrierOf[at]].originalNumber)))
            carrierOf[at] = p;
    }

    QList<PdfDocument> documents{source.isNull() ? PdfDocument::create() : source};
    QList<PdfArrangedPage> order;
    QList<PdfPage> seenElsewhere;
    PageManagerResult result;
    std::vector<Carried> carried;
    for (int p = 0; p < items.size(); ++p) {
        const PageItem& item = items[p];
        PdfArrangedPage arranged;
        if (origins[p] >= 0) {
            arranged.page = origins[p];
            arranged.again = carrierOf.value(origins[p]) != p;
        } else {
            qsizetype document = documents.indexOf(item.page.document());
            if (document < 0) {
                documents.append(item.page.document());
                document = documents.size() - 1;
            }
            arranged.document = int(document);
            arranged.page = item.page.index();
            arranged.again = seenElsewhere.contains(item.page);
            seenElsewhere.append(item.page);
        }
        for (const AnyAnnotation& a : item.annotations) {
            AnyAnnotation placed = a;
            placed.base().pageIndex = p;
            if (const auto original = item.originals.constFind(a.id()); original != item.originals.cend()) {
                carried.push_back({result.annotations.size(), original->asRead == a, *original});
                arranged.offPage.append(original->source);
                arranged.offPage.append(original->folded);
            }
            result.annotations.push_back(std::move(placed));
        }
        order.append(arranged);
    }

    auto made = PdfDocument::arrange(documents, order);
    if (!made.ok())
        return R::failure(made.error());
    result.document = made.value().document;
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
    // The document's own pages are labelled as they were; pages put in
    // between them move the labels after them along, so every page is
    // labelled again.
    const bool allCarried =
        std::all_of(order.begin(), order.end(), [](const PdfArrangedPage& a) { return a.document == 0 && !a.again; });
    if (!allCarried && !source.isNull()) {
        if (PdfStatus labelled = result.document.labelPagesLike(source, origins); !labelled.ok())
            return R::failure(labelled.error());
    }

    // Each carried model's natives, copied with its page, in the order they
    // were listed; one whose native did not come along is written afresh.
    QList<qsizetype> next(items.size(), 0);
    for (Carried& c : carried) {
        const int p = int(result.annotations[c.model].pageIndex());
        const QList<PdfAnnotation>& copies = made.value().offPage.value(p);
        const PdfAnnotation copy = copies.value(next[p]++);
        QList<PdfAnnotation> folded;
        for (qsizetype f = 0; f < c.original.folded.size(); ++f) {
            if (const PdfAnnotation frame = copies.value(next[p]++); !frame.isNull())
                folded.append(frame);
        }
        if (copy.isNull())
            continue;
        const AnyAnnotation& model = result.annotations[c.model];
        result.originals.add(model.id(), {c.untouched ? model : c.original.asRead, copy, folded});
    }
    return result;
}

} // namespace davu::PageItemsDocument
