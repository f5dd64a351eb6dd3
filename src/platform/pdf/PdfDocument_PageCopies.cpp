// Many pages copied in one go through one graft map per source document, so
// that what the pages of a document share arrives once: a page copied on its
// own (insertPageCopy) takes its own copy of every font and picture it uses.
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "PdfDocument.h"
#include "PdfDocumentCall.h"
#include "PdfDocumentState.h"
#include "PdfObjectStreamPacking.h"
#include "PdfPage.h"
#include "PdfPageCopying.h"

namespace davu {
namespace {

// One page copied through `map` and put at `at`. Plain C-style: runs under
// fz_try.
void copyPage(fz_context* ctx, pdf_document* dst, pdf_graft_map* map, pdf_obj* srcPage, int at)
{
    pdf_obj* page = detail::copyPageObject(ctx, dst, map, srcPage);
    fz_try(ctx) { pdf_insert_page(ctx, dst, at, page); }
    fz_always(ctx) { pdf_drop_obj(ctx, page); }
    fz_catch(ctx) { fz_rethrow(ctx); }
}

PdfStatus fail(PdfErrorCode code, const QString& message)
{
    return PdfStatus::failure(pdfError(code, message));
}

} // namespace

PdfStatus PdfDocument::insertPageCopies(const QList<PdfPage>& pages, const QList<int>& indexes)
{
    if (!d || pages.size() != indexes.size())
        return fail(PdfErrorCode::InvalidArgument, QStringLiteral("null document or one index per page missing"));
    // This document and every source locked together, as assemble locks them.
    std::vector<std::shared_ptr<PdfDocumentState>> states{d};
    for (const PdfPage& page : pages) {
        if (page.isNull())
            return fail(PdfErrorCode::InvalidArgument, QStringLiteral("null page"));
        states.push_back(page.d->doc);
    }
    const detail::PdfDocumentCall call(std::move(states));
    if (!call)
        return call.status();
    const int count = pageCount();
    for (qsizetype k = 0; k < indexes.size(); ++k) {
        if (indexes[k] < 0 || indexes[k] > count + k)
            return fail(PdfErrorCode::PageOutOfRange, QStringLiteral("page index out of range"));
    }
    detail::PageTreeEdit edit(*d);
    fz_context* ctx = mu::context();
    for (const auto& state : states)
        d->objectStreams = d->objectStreams || detail::keptObjectStreams(ctx, *state);
    std::map<pdf_document*, pdf_graft_map*> maps;
    mu::Caught caught;
    for (qsizetype k = 0; k < pages.size() && !caught.failed(); ++k) {
        pdf_document* src = pages[k].d->doc->doc;
        pdf_graft_map*& map = maps[src];
        caught = mu::guarded(ctx, [&] {
            if (!map)
                map = pdf_new_graft_map(ctx, d->doc);
            copyPage(ctx, d->doc, map, pages[k].d->obj, indexes[k]);
        });
    }
    for (auto& [src, map] : maps)
        pdf_drop_graft_map(ctx, map);
    if (caught.failed())
        return PdfStatus::failure(mu::toError(caught, PdfErrorCode::Failed));
    return {};
}

} // namespace davu
