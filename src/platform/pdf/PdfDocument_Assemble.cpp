// Documents built from pages of open documents (PdfAssembly.h), and the
// page tree read and mended (PdfPageTreeRepair.h).
#include "PdfAssembly.h"
#include "PdfDocument.h"
#include "PdfDocumentCall.h"
#include "base/PdfDocumentState.h"
#include "PdfPageScan.h"
#include "base/PdfTreePages.h"
#include "damaged/PdfDamagedFile.h"

namespace davu {

namespace {

// Reading pages can meet an object that does not parse, and MuPDF then
// rebuilds its table in the middle of the read; the next call completes it
// (PdfDocumentCall) and may read what this read could not. An answer that
// finds something missing while such a rebuild began is asked once more,
// over the completed table, so that it is the one every later call gives.
// A null or locked document answers T{}.
template <typename T, typename Read, typename Missing>
T askedOverCompletedTable(const std::shared_ptr<PdfDocumentState>& d, Read read, Missing missing)
{
    for (int asked = 0;; ++asked) {
        const detail::PdfDocumentCall call(d);
        if (!call)
            return T{};
        const bool repaired = d->doc->repair_attempted;
        T answer = read(mu::context());
        if (asked > 0 || !missing(answer) || repaired || !d->doc->repair_attempted)
            return answer;
    }
}

} // namespace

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
    return askedOverCompletedTable<QList<int>>(
        d, [&](fz_context* ctx) { return detail::unreadablePages(ctx, d->doc); },
        [](const QList<int>& unreadable) { return !unreadable.isEmpty(); });
}

bool PdfDocument::isReadablePage(int index) const
{
    if (index < 0)
        return false;
    return askedOverCompletedTable<bool>(
        d,
        [&](fz_context* ctx) {
            bool readable = false;
            const mu::Caught caught = mu::guarded(ctx, [&] {
                readable = index < pdf_count_pages(ctx, d->doc)
                           && detail::isPageDict(ctx, detail::lookupPageObject(ctx, d->doc, index));
            });
            return !caught.failed() && readable;
        },
        [](bool readable) { return !readable; });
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
