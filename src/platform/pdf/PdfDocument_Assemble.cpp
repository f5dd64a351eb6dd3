// Documents built from pages of open documents (PdfAssembly.h), and the
// page tree read and mended (PdfPageTreeRepair.h).
#include "PdfAssembly.h"
#include "PdfDocument.h"
#include "PdfDocumentCall.h"
#include "PdfDocumentState.h"
#include "PdfPageScan.h"
#include "damaged/PdfDamagedFile.h"

namespace davu {

PdfResult<PdfDocument> PdfDocument::buildFromPages(const QList<PdfDocument>& documents, const QList<PdfPagePick>& order,
                                                   bool carryCatalog, const detail::PdfPageScan* scan)
{
    using R = PdfResult<PdfDocument>;
    if (order.isEmpty())
        return R::failure(pdfError(PdfErrorCode::InvalidArgument, QStringLiteral("no pages")));
    std::vector<std::shared_ptr<PdfDocumentState>> sources;
    for (const PdfDocument& document : documents) {
        if (document.isNull())
            return R::failure(detail::PdfDocumentCall::nullError());
        sources.push_back(document.d);
    }
    std::vector<detail::PdfAssemblyPick> picks;
    picks.reserve(size_t(order.size()));
    for (const PdfPagePick& pick : order)
        picks.push_back({pick.document, pick.page, false, {}});
    const std::vector<detail::PdfCarry> carries(sources.size(),
                                                carryCatalog ? detail::PdfCarry::catalog : detail::PdfCarry::parts);
    PdfDocument made = PdfDocument::create();
    if (PdfStatus built = detail::assembleDocument(made.d, sources, carries, picks, scan); !built)
        return R::failure(built.error());
    return made;
}

QList<int> PdfDocument::unreadablePages() const
{
    // Reading the pages can meet an object that does not parse, and MuPDF
    // then rebuilds its table; the next call completes it (PdfDocumentCall)
    // and may read pages this read could not. They are read once more over
    // the completed table, so that the answer is the one every later call
    // gives.
    for (int read = 0;; ++read) {
        const detail::PdfDocumentCall call(d);
        if (!call)
            return {};
        const bool repaired = d->doc->repair_attempted;
        QList<int> unreadable = detail::unreadablePages(mu::context(), d->doc);
        if (read > 0 || unreadable.isEmpty() || repaired || !d->doc->repair_attempted)
            return unreadable;
    }
}

bool PdfDocument::isReadablePage(int index) const
{
    // As unreadablePages: a page this read could not reach because MuPDF
    // began rebuilding its table while reading it is asked again once.
    for (int read = 0;; ++read) {
        const detail::PdfDocumentCall call(d);
        if (!call || index < 0)
            return false;
        fz_context* ctx = mu::context();
        const bool repaired = d->doc->repair_attempted;
        bool readable = false;
        const mu::Caught caught = mu::guarded(ctx, [&] {
            readable = index < pdf_count_pages(ctx, d->doc)
                       && detail::isPageDict(ctx, detail::lookupPageObject(ctx, d->doc, index));
        });
        readable = !caught.failed() && readable;
        if (read > 0 || readable || repaired || !d->doc->repair_attempted)
            return readable;
    }
}

PdfResult<PdfDocument> PdfDocument::withPages(const QList<int>& order) const
{
    QList<PdfPagePick> picks;
    picks.reserve(order.size());
    for (int index : order)
        picks.append(PdfPagePick{0, index});
    return buildFromPages({*this}, picks, true);
}

PdfResult<PdfDocument> PdfDocument::assemble(const QList<PdfDocument>& sources, const QList<PdfPagePick>& order)
{
    return buildFromPages(sources, order, false);
}

QList<int> PdfDocument::mendPageTree()
{
    const detail::PdfDocumentCall call(d);
    if (!call)
        return {};
    return detail::mendPageTree(mu::context(), *d);
}

} // namespace davu
