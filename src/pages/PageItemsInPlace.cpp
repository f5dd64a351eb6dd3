#include "pages/PageItemsInPlace.h"

#include "platform/pdf/PdfPage.h"

namespace davu::PageItemsInPlace {

PdfResult<PageManagerResult> build(const PdfDocument& source, const QList<PageItem>& items)
{
    using R = PdfResult<PageManagerResult>;
    if (items.isEmpty() || source.isNull())
        return R::failure(pdfError(PdfErrorCode::InvalidArgument, QStringLiteral("no pages")));
    QList<PdfPlacedPage> order;
    for (const PageItem& item : items) {
        PdfPlacedPage placed;
        placed.extraRotation = item.rotation - item.page.rotation();
        if (item.originalNumber) {
            placed.kept = *item.originalNumber - 1;
        } else {
            placed.from = item.page.document();
            placed.page = item.page.index();
            // What the duplicate's annotations were read from comes along
            // with its page, as with a document built anew.
            for (const AnyAnnotation& a : item.annotations) {
                if (const auto original = item.originals.constFind(a.id()); original != item.originals.cend()) {
                    placed.offPage.append(original->source);
                    placed.offPage.append(original->folded);
                }
            }
        }
        order.append(placed);
    }
    PdfResult<PdfInPlaceArrangement> made = source.arrangedInPlace(order);
    if (!made.ok())
        return R::failure(made.error());

    PageManagerResult result;
    result.document = made.value().document;
    for (int p = 0; p < items.size(); ++p) {
        const PageItem& item = items[p];
        const QList<PdfAnnotation>& copies = made.value().offPage.value(p);
        qsizetype next = 0;
        for (const AnyAnnotation& a : item.annotations) {
            AnyAnnotation placed = a;
            placed.base().pageIndex = p;
            const auto original = item.originals.constFind(a.id());
            if (original != item.originals.cend()) {
                // A kept page's natives are the same objects of the new
                // document; a copy's were copied with it, in order.
                PdfAnnotation native;
                QList<PdfAnnotation> folded;
                if (item.originalNumber) {
                    native = result.document.counterpart(original->source);
                    for (const PdfAnnotation& frame : original->folded) {
                        if (const PdfAnnotation same = result.document.counterpart(frame); !same.isNull())
                            folded.append(same);
                    }
                } else {
                    native = copies.value(next++);
                    for (qsizetype f = 0; f < original->folded.size(); ++f) {
                        if (const PdfAnnotation frame = copies.value(next++); !frame.isNull())
                            folded.append(frame);
                    }
                }
                // One left as it was read is written back exactly; one whose
                // native did not come along is written afresh.
                if (!native.isNull())
                    result.originals.add(placed.id(),
                                         {original->asRead == a ? placed : original->asRead, native, folded});
            }
            result.annotations.push_back(std::move(placed));
        }
    }
    return result;
}

} // namespace davu::PageItemsInPlace
