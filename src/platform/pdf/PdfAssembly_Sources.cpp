/*
 * Settles which source pages an assembly uses and copies them into the new document. pickPages
 * comes first and fills each source's picked and kept, which the later steps trust without
 * checking again. bindPages then reserves the new page objects and tells the copier where
 * references to old pages and annotations lead, and copyPickedPages fills those objects. Page
 * lookups go through pageOf, which hides whether a source was scanned beforehand or read in full.
 * lendFile stands apart, letting the new document read streams from a source's file.
 */
#include "PdfAssembly.h"

#include "PdfDocumentCall.h"
#include "base/PdfDocumentState.h"
#include "base/PdfFileSource.h"
#include "PdfObjectCopier.h"
#include "PdfPageCopying.h"

namespace davu::detail {
namespace {

// The pages of `source` at `order`'s picks of it (source number `s`),
// found through the pages read beforehand: each still the object it was at
// its place, and a page. False when any is not (the tree changed since, or
// the page cannot be read), and the pages are to be read again.
bool findScannedPages(fz_context* ctx, PdfAssemblySource& source, int s, const std::vector<PdfAssemblyPick>& order)
{
    const PdfPageScan& scan = *source.scan;
    // Stays -1 when counting throws, which the next test takes as a scan that no longer fits.
    int count = -1;
    mu::guarded(ctx, [&] { count = pdf_count_pages(ctx, source.state->doc); });
    if (!scan.numbered || count < 0 || size_t(count) != scan.numbers.size())
        return false;
    for (const PdfAssemblyPick& pick : order) {
        // A page picked several times is looked up only once.
        if (pick.document != s || source.found.count(pick.page))
            continue;
        if (pick.page < 0 || size_t(pick.page) >= scan.numbers.size() || scan.numbers[size_t(pick.page)] <= 0)
            return false;
        const int num = scan.numbers[size_t(pick.page)];
        PdfTreePage page;
        const mu::Caught caught = mu::guarded(ctx, [&] {
            // Returning early leaves `page` empty, so a page that has moved ends the same way as
            // one that cannot be loaded: the whole scan is given up.
            if (pageObjectNumber(ctx, *source.state, pick.page) != num)
                return;
            pdf_obj* ref = pdf_new_indirect(ctx, source.state->doc, num, 0);
            pdf_obj* obj = nullptr;
            // The resolved object is borrowed from the document, so it outlives the temporary
            // reference but must not be dropped here.
            fz_try(ctx) { obj = pdf_resolve_indirect(ctx, ref); }
            fz_always(ctx) { pdf_drop_obj(ctx, ref); }
            fz_catch(ctx) { fz_rethrow(ctx); }
            if (isPageDict(ctx, obj))
                page = PdfTreePage{num, obj};
        });
        if (caught.failed() || !page.obj)
            return false;
        source.found.emplace(pick.page, page);
    }
    return true;
}

} // namespace

// An index that was not found, or lies out of range, gives an empty page instead of an error;
// callers test `obj`.
PdfTreePage pageOf(const PdfAssemblySource& source, int index)
{
    if (source.scan) {
        const auto it = source.found.find(index);
        return it == source.found.end() ? PdfTreePage{} : it->second;
    }
    return index >= 0 && size_t(index) < source.pages.size() ? source.pages[size_t(index)] : PdfTreePage{};
}

int64_t lendFile(fz_context* ctx, PdfDocumentState& made, const PdfDocumentState& source)
{
    // Offsets are only usable when the document's own size equals that of its file.
    if (!source.file || source.encrypted || source.doc->file_size != source.file->size())
        return -1;
    if (!made.borrowed) {
        std::shared_ptr<PdfFileChain> chain;
        try {
            chain = std::make_shared<PdfFileChain>();
        } catch (const std::bad_alloc&) {
            return -1;
        }
        fz_stream* stream = nullptr;
        // `borrowed` is set only once the stream is open, so after a failure the next source
        // starts over with a fresh chain.
        if (mu::guarded(ctx, [&] { stream = PdfFileSource::openChainStream(ctx, chain); }).failed())
            return -1;
        made.doc->file = stream; // the document drops it
        made.borrowed = chain;
    }
    // The end is taken before appending: when the chain ends at 5000, this source begins at 5000,
    // and its offset 120 is found at 5120.
    const int64_t at = made.borrowed->end();
    made.borrowed->files.push_back(source.file);
    return at;
}

PdfStatus pickPages(fz_context* ctx, std::vector<PdfAssemblySource>& sources, const std::vector<PdfAssemblyPick>& order,
                    const PdfDocumentCall& call)
{
    for (const PdfAssemblyPick& pick : order) {
        if (pick.document < 0 || size_t(pick.document) >= sources.size())
            return PdfStatus::failure(pdfError(PdfErrorCode::InvalidArgument, QStringLiteral("no such document")));
    }
    if (!call)
        return call.status();
    for (size_t s = 0; s < sources.size(); ++s) {
        PdfAssemblySource& source = sources[s];
        // findScannedPages may have stored some pages before failing, so they are cleared, and
        // dropping the scan switches pageOf to the full list read next.
        if (source.scan && !findScannedPages(ctx, source, int(s), order)) {
            source.scan = nullptr;
            source.found.clear();
        }
        if (!source.scan)
            source.pages = readTreePages(ctx, source.state->doc);
    }
    const auto refused = [](int page) {
        return PdfStatus::failure(
            pdfError(PdfErrorCode::PageOutOfRange, QStringLiteral("page %1 is repeated").arg(page + 1)));
    };
    // Picks of pages their source cannot read are named, for the caller to
    // stand something in for them.
    QList<int> unreadable;
    // Collects positions in `order`, not page numbers: if the third pick asks for unreadable page
    // index 6, the error lists 2 while its message says page 7. Indexes out of range land here
    // too, as pageOf gives them no object.
    for (size_t k = 0; k < order.size(); ++k) {
        if (!pageOf(sources[size_t(order[k].document)], order[k].page).obj)
            unreadable.append(int(k));
    }
    if (!unreadable.isEmpty()) {
        PdfError error = pdfError(PdfErrorCode::PagesUnreadable,
                                  QStringLiteral("page %1 cannot be read").arg(order[size_t(unreadable[0])].page + 1));
        error.pages = unreadable;
        return PdfStatus::failure(error);
    }
    // Each page carried once, wherever its repeats stand.
    for (const PdfAssemblyPick& pick : order) {
        PdfAssemblySource& source = sources[size_t(pick.document)];
        // Inserting fails when the page is already carried, so picking page index 3 twice without
        // `again` is refused as page 4.
        if (!pick.again && !source.kept.insert(pick.page).second)
            return refused(pick.page);
    }
    // Needs a second pass because a repeat may stand before the pick that carries its page; `kept`
    // must be complete before any repeat is judged.
    for (size_t k = 0; k < order.size(); ++k) {
        PdfAssemblySource& source = sources[size_t(order[k].document)];
        if (!source.kept.count(order[k].page))
            return refused(order[k].page);
        source.picked.push_back(int(k));
    }
    return {};
}

void bindPages(PdfAssembly& a, PdfObjectCopier& copier, const PdfAssemblySource& source,
               std::unordered_set<int>& keptAnnots)
{
    fz_context* ctx = a.ctx;
    for (int k : source.picked) {
        const PdfTreePage page = pageOf(source, a.order[k].page);
        // Repeats get a page object too, but only the carrying pick is bound, so references to the
        // old page lead to a single copy. `dstNums` must already have an entry per pick.
        a.dstNums[size_t(k)] = pdf_create_object(ctx, a.made.doc);
        if (page.num > 0 && !a.order[k].again)
            copier.bind(page.num, a.dstNums[size_t(k)]);
        // Gathered over every picked page before anything is left behind, so an annotation listed
        // by both a picked page and an unpicked one stays.
        pdf_obj* annots = pdf_dict_get(ctx, page.obj, PDF_NAME(Annots));
        for (int i = 0; i < pdf_array_len(ctx, annots); ++i)
            if (pdf_is_indirect(ctx, pdf_array_get(ctx, annots, i)))
                keptAnnots.insert(pdf_to_num(ctx, pdf_array_get(ctx, annots, i)));
    }
    if (source.scan) {
        // What the other pages hold was listed once, when they were read.
        copier.leaveBehind(&source.scan->leftBehind);
        // Kept annotations get -1 here, not the 0 that the loop below gives to what stays behind.
        for (int num : keptAnnots)
            copier.bind(num, -1);
        return;
    }
    for (size_t i = 0; i < source.pages.size(); ++i) {
        const PdfTreePage& page = source.pages[i];
        if (!page.obj || source.kept.count(int(i)))
            continue;
        if (page.num > 0)
            copier.bind(page.num, 0);
        pdf_obj* annots = pdf_dict_get(ctx, page.obj, PDF_NAME(Annots));
        for (int n = 0; n < pdf_array_len(ctx, annots); ++n) {
            pdf_obj* annot = pdf_array_get(ctx, annots, n);
            if (pdf_is_indirect(ctx, annot) && !keptAnnots.count(pdf_to_num(ctx, annot)))
                copier.bind(pdf_to_num(ctx, annot), 0);
        }
    }
}

mu::Caught copyPickedPages(PdfAssembly& a, PdfObjectCopier& copier, const PdfAssemblySource& source)
{
    fz_context* ctx = a.ctx;
    pdf_document* dst = a.made.doc;
    const bool alone = source.carry == PdfCarry::pagesAlone;
    const auto job = [&](int k) {
        const PdfTreePage page = pageOf(source, a.order[size_t(k)].page);
        return PdfPageCopy{page.obj, page.num, a.dstNums[size_t(k)], a.order[size_t(k)].offPage, {}};
    };
    // Done for all carried pages before the first is copied, since copying one page may already
    // reach fields belonging to another.
    mu::Caught caught = mu::guarded(ctx, [&] {
        for (int k : source.picked) {
            if (a.order[size_t(k)].again)
                continue;
            if (alone)
                leaveFieldsBehind(ctx, copier, pageOf(source, a.order[size_t(k)].page).obj);
        }
    });
    // Carried pages first, so that repeats find what they share.
    for (int k : source.picked) {
        if (caught.failed())
            return caught;
        if (a.order[size_t(k)].again)
            continue;
        // Built outside the guarded call: a MuPDF error leaves by longjmp, which would skip the
        // destructors of its vectors.
        PdfPageCopy copy = job(k);
        caught = mu::guarded(ctx, [&] { copyPage(ctx, copier, dst, copy); });
        a.offPageCopies[size_t(k)] = std::move(copy.offPageCopies);
    }
    if (!caught.failed())
        caught = mu::guarded(ctx, [&] {
            // Widget parents are cut from the copies only after draining, once the queued objects
            // are in. Repeats follow, so with picks [page 2 again, page 2] the second pick is
            // copied first.
            copier.drain();
            for (int k : source.picked) {
                if (alone && !a.order[size_t(k)].again)
                    dropWidgetParents(ctx, dst, a.dstNums[size_t(k)]);
            }
        });
    for (int k : source.picked) {
        if (caught.failed())
            return caught;
        if (!a.order[size_t(k)].again)
            continue;
        PdfPageCopy copy = job(k);
        caught = copyPageAgain(ctx, copier, dst, copy);
        a.offPageCopies[size_t(k)] = std::move(copy.offPageCopies);
    }
    return caught;
}

} // namespace davu::detail
