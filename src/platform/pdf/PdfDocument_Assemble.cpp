// Documents built from pages of open documents, carrying what the pages and
// their catalogs hold (see PdfObjectCopier and PdfCarriedCatalog).
#include <algorithm>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "PdfCarriedCatalog.h"
#include "PdfCatalogIndex.h"
#include "PdfCarriedNames.h"
#include "PdfDocument.h"
#include "PdfDocumentCall.h"
#include "PdfDocumentState.h"
#include "PdfFileSource.h"
#include "PdfObjectCopier.h"
#include "PdfPageScan.h"
#include "PdfPageTreeRepair.h"

namespace davu {
namespace {

// The page dictionary copied: every entry but the tree links, inherited
// entries made its own. Plain C-style: runs under fz_try.
void copyPageDict(fz_context* ctx, detail::PdfObjectCopier& copier, pdf_document* dst, pdf_obj* src, int dstNum)
{
    pdf_obj* dict = pdf_new_dict(ctx, dst, pdf_dict_len(ctx, src) + 4);
    fz_try(ctx)
    {
        pdf_dict_put(ctx, dict, PDF_NAME(Type), PDF_NAME(Page));
        for (int k = 0; k < pdf_dict_len(ctx, src); ++k) {
            pdf_obj* key = pdf_dict_get_key(ctx, src, k);
            if (pdf_name_eq(ctx, key, PDF_NAME(Parent)) || pdf_name_eq(ctx, key, PDF_NAME(Type)))
                continue;
            pdf_dict_put_drop(ctx, dict, key, copier.copy(pdf_dict_get_val(ctx, src, k)));
        }
        for (pdf_obj* key : detail::inheritedPageKeys) {
            if (pdf_dict_get(ctx, src, key))
                continue;
            if (pdf_obj* value = pdf_dict_get_inheritable(ctx, src, key))
                pdf_dict_put_drop(ctx, dict, key, copier.copy(value));
        }
        pdf_update_object(ctx, dst, dstNum, dict);
    }
    fz_always(ctx) { pdf_drop_obj(ctx, dict); }
    fz_catch(ctx) { fz_rethrow(ctx); }
}

// The Info dictionary of `src`, an object of its own in `dst`. Plain
// C-style: runs under fz_try.
void copyInfo(fz_context* ctx, detail::PdfObjectCopier& copier, pdf_document* src, pdf_document* dst)
{
    pdf_obj* info = pdf_dict_get(ctx, pdf_trailer(ctx, src), PDF_NAME(Info));
    if (!pdf_is_dict(ctx, info))
        return;
    pdf_obj* copied = copier.copy(info);
    if (!pdf_is_indirect(ctx, copied)) {
        pdf_obj* direct = copied;
        copied = nullptr;
        fz_try(ctx) { copied = pdf_add_object(ctx, dst, direct); }
        fz_always(ctx) { pdf_drop_obj(ctx, direct); }
        fz_catch(ctx) { fz_rethrow(ctx); }
    }
    pdf_dict_put_drop(ctx, pdf_trailer(ctx, dst), PDF_NAME(Info), copied);
}

// The catalog entries of `src` (its pages and page labels aside) and its
// Info dictionary, copied into `dst`. Plain C-style: runs under fz_try.
void copyCatalog(fz_context* ctx, detail::PdfObjectCopier& copier, pdf_document* src, pdf_document* dst)
{
    pdf_obj* from = pdf_dict_get(ctx, pdf_trailer(ctx, src), PDF_NAME(Root));
    pdf_obj* to = pdf_dict_get(ctx, pdf_trailer(ctx, dst), PDF_NAME(Root));
    for (int k = 0; k < pdf_dict_len(ctx, from); ++k) {
        pdf_obj* key = pdf_dict_get_key(ctx, from, k);
        if (pdf_name_eq(ctx, key, PDF_NAME(Type)) || pdf_name_eq(ctx, key, PDF_NAME(Pages))
            || !strcmp(pdf_to_name(ctx, key), "PageLabels"))
            continue;
        pdf_dict_put_drop(ctx, to, key, copier.copy(pdf_dict_get_val(ctx, from, k)));
    }
    copyInfo(ctx, copier, src, dst);
}

// The open action of a merge's first source, when it leads to a place in
// the document (a destination, or a GoTo action): whether that place is
// kept is settled once the pages are in. Anything else it might run stays
// behind.
bool leadsToPlace(fz_context* ctx, pdf_obj* action)
{
    if (pdf_is_dict(ctx, action)) {
        if (!pdf_name_eq(ctx, pdf_dict_get(ctx, action, PDF_NAME(S)), PDF_NAME(GoTo)))
            return false;
        action = pdf_dict_get(ctx, action, PDF_NAME(D));
    }
    if (pdf_is_name(ctx, action) || pdf_is_string(ctx, action))
        return true;
    return pdf_is_array(ctx, action) && pdf_is_indirect(ctx, pdf_array_get(ctx, action, 0));
}

// What a merge takes of its first source's catalog besides pages, form,
// outline and names: its Info dictionary, XMP metadata, language, the way
// it opens and the viewer's settings, as qpdf keeps them of the file it
// takes as its primary input. Plain C-style: runs under fz_try.
void copyLeadingParts(fz_context* ctx, detail::PdfObjectCopier& copier, pdf_document* src, pdf_document* dst)
{
    static const char* const keys[] = {"Metadata", "Lang", "ViewerPreferences", "PageMode", "PageLayout"};
    pdf_obj* from = pdf_dict_get(ctx, pdf_trailer(ctx, src), PDF_NAME(Root));
    pdf_obj* to = pdf_dict_get(ctx, pdf_trailer(ctx, dst), PDF_NAME(Root));
    for (const char* key : keys) {
        if (pdf_obj* value = pdf_dict_gets(ctx, from, key))
            pdf_dict_puts_drop(ctx, to, key, copier.copy(value));
    }
    pdf_obj* action = pdf_dict_gets(ctx, from, "OpenAction");
    if (leadsToPlace(ctx, action))
        pdf_dict_puts_drop(ctx, to, "OpenAction", copier.copy(action));
    copyInfo(ctx, copier, src, dst);
}

// A merged document's form: the first form's defaults. The source's
// top-level fields are copied into `copied`, for the caller to mend and
// name before they join the form. Plain C-style: runs under fz_try.
void copyFields(fz_context* ctx, detail::PdfObjectCopier& copier, pdf_document* src, pdf_document* dst, pdf_obj* copied)
{
    pdf_obj* form = pdf_dict_getp(ctx, pdf_trailer(ctx, src), "Root/AcroForm");
    pdf_obj* fields = pdf_dict_get(ctx, form, PDF_NAME(Fields));
    if (pdf_array_len(ctx, fields) == 0)
        return;
    pdf_obj* root = pdf_dict_get(ctx, pdf_trailer(ctx, dst), PDF_NAME(Root));
    if (!pdf_dict_get(ctx, root, PDF_NAME(AcroForm))) {
        pdf_obj* target = pdf_dict_put_dict(ctx, root, PDF_NAME(AcroForm), 4);
        for (int k = 0; k < pdf_dict_len(ctx, form); ++k) {
            pdf_obj* key = pdf_dict_get_key(ctx, form, k);
            if (!pdf_name_eq(ctx, key, PDF_NAME(Fields)) && !pdf_name_eq(ctx, key, PDF_NAME(XFA)))
                pdf_dict_put_drop(ctx, target, key, copier.copy(pdf_dict_get_val(ctx, form, k)));
        }
        pdf_dict_put_array(ctx, target, PDF_NAME(Fields), pdf_array_len(ctx, fields));
    }
    for (int i = 0; i < pdf_array_len(ctx, fields); ++i)
        pdf_array_push_drop(ctx, copied, copier.copy(pdf_array_get(ctx, fields, i)));
}

// The copied fields of one source join the form: those whose widgets all
// stayed behind go, and one named as a field of an earlier source is
// renamed, so that the two stay apart (as qpdf does when it merges).
void addFields(fz_context* ctx, pdf_document* dst, pdf_obj* copied, std::set<std::string>& takenNames)
{
    if (pdf_array_len(ctx, copied) == 0)
        return;
    detail::mendFields(ctx, copied);
    detail::renameClashingFields(ctx, copied, takenNames);
    pdf_obj* out = pdf_dict_getp(ctx, pdf_trailer(ctx, dst), "Root/AcroForm/Fields");
    for (int i = 0; i < pdf_array_len(ctx, copied); ++i)
        pdf_array_push(ctx, out, pdf_array_get(ctx, copied, i));
}

// Removes the open action when its page stayed behind or it names a
// destination that is not among `named`.
void mendOpenAction(fz_context* ctx, pdf_document* doc, pdf_obj* root, const detail::DestinationKeys& named)
{
    pdf_obj* action = pdf_dict_gets(ctx, root, "OpenAction");
    if (pdf_is_array(ctx, action)) {
        if (pdf_array_len(ctx, action) > 0 && pdf_is_null(ctx, pdf_array_get(ctx, action, 0)))
            pdf_dict_dels(ctx, root, "OpenAction");
    } else if (pdf_is_dict(ctx, action)) {
        pdf_obj* holder = pdf_new_dict(ctx, doc, 1);
        fz_try(ctx)
        {
            pdf_dict_put(ctx, holder, PDF_NAME(A), action);
            if (detail::dropLostTarget(ctx, holder, named))
                pdf_dict_dels(ctx, root, "OpenAction");
        }
        fz_always(ctx) { pdf_drop_obj(ctx, holder); }
        fz_catch(ctx) { fz_rethrow(ctx); }
    }
}

// Links and annotations of a copied page whose target stayed behind, or
// whose named destination is not among `named`, lose their target; entries
// that became null leave /Annots.
void mendAnnotations(fz_context* ctx, pdf_obj* page, const detail::DestinationKeys& named)
{
    pdf_obj* annots = pdf_dict_get(ctx, page, PDF_NAME(Annots));
    for (int i = pdf_array_len(ctx, annots) - 1; i >= 0; --i) {
        pdf_obj* annot = pdf_array_get(ctx, annots, i);
        if (!pdf_is_dict(ctx, annot))
            pdf_array_delete(ctx, annots, i);
        else
            detail::dropLostTarget(ctx, annot, named);
    }
}

template <typename T>
PdfResult<T> failure(PdfErrorCode code, const QString& message)
{
    return PdfResult<T>::failure(pdfError(code, message));
}

struct Source {
    std::shared_ptr<PdfDocumentState> state;
    const detail::PdfPageScan* scan = nullptr; // its pages read beforehand, when given
    std::vector<detail::PdfTreePage> pages;             // else every page, read here
    std::unordered_map<int, detail::PdfTreePage> found; // the picked pages, found through `scan`
    QList<detail::PdfLabelRange> labels;
    std::vector<int> picked;          // order positions of its picks
    std::unordered_set<int> kept;     // its page indices picked
};

// Page `index` of `source`, as read; null (no dictionary) when it was not.
detail::PdfTreePage pageOf(const Source& source, int index)
{
    if (source.scan) {
        const auto it = source.found.find(index);
        return it == source.found.end() ? detail::PdfTreePage{} : it->second;
    }
    return index >= 0 && size_t(index) < source.pages.size() ? source.pages[size_t(index)] : detail::PdfTreePage{};
}

// One document being built from the sources' pages. The caller holds every
// document's lock.
struct Assembly {
    fz_context* ctx = nullptr;
    PdfDocumentState& made;
    const QList<PdfPagePick>& order;
    bool carryCatalog = false;
    std::vector<int> dstNums;        // the new page objects, in order
    pdf_obj* roots = nullptr;        // the copied outlines, joined at the end
    pdf_obj* files = nullptr;        // the copied attached files of a merge: key, file specification, ...
    std::set<std::string> fieldNames; // top-level field names of the sources copied so far
};

// Where `source`'s file begins in the file `made` reads its copied streams
// from (appended to it on first use); -1 when the source lends none: it was
// opened from bytes or is encrypted. The caller holds both locks.
int64_t lendFile(fz_context* ctx, PdfDocumentState& made, const PdfDocumentState& source)
{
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
        if (mu::guarded(ctx, [&] { stream = PdfFileSource::openChainStream(ctx, chain); }).failed())
            return -1;
        made.doc->file = stream; // the document drops it
        made.borrowed = chain;
    }
    const int64_t at = made.borrowed->end();
    made.borrowed->files.push_back(source.file);
    return at;
}

// The pages of `source` at `order`'s picks of it (source number `s`),
// found through the pages read beforehand: each still the object it was at
// its place, and a page. False when any is not (the tree changed since, or
// the page cannot be read), and the pages are to be read again.
bool findScannedPages(fz_context* ctx, Source& source, int s, const QList<PdfPagePick>& order)
{
    const detail::PdfPageScan& scan = *source.scan;
    int count = -1;
    mu::guarded(ctx, [&] { count = pdf_count_pages(ctx, source.state->doc); });
    if (!scan.numbered || count < 0 || size_t(count) != scan.numbers.size())
        return false;
    for (const PdfPagePick& pick : order) {
        if (pick.document != s || source.found.count(pick.page))
            continue;
        if (pick.page < 0 || size_t(pick.page) >= scan.numbers.size() || scan.numbers[size_t(pick.page)] <= 0)
            return false;
        const int num = scan.numbers[size_t(pick.page)];
        detail::PdfTreePage page;
        const mu::Caught caught = mu::guarded(ctx, [&] {
            if (detail::pageObjectNumber(ctx, *source.state, pick.page) != num)
                return;
            pdf_obj* ref = pdf_new_indirect(ctx, source.state->doc, num, 0);
            pdf_obj* obj = nullptr;
            fz_try(ctx) { obj = pdf_resolve_indirect(ctx, ref); }
            fz_always(ctx) { pdf_drop_obj(ctx, ref); }
            fz_catch(ctx) { fz_rethrow(ctx); }
            if (detail::isPageDict(ctx, obj))
                page = detail::PdfTreePage{num, obj};
        });
        if (caught.failed() || !page.obj)
            return false;
        source.found.emplace(pick.page, page);
    }
    return true;
}

// Each source's pages read, and each pick checked: its document and page
// exist, the page can be read, and no page is picked twice. `call` holds
// every document of the assembly.
PdfStatus pickPages(fz_context* ctx, std::vector<Source>& sources, const QList<PdfPagePick>& order,
                    const detail::PdfDocumentCall& call)
{
    for (const PdfPagePick& pick : order) {
        if (pick.document < 0 || size_t(pick.document) >= sources.size())
            return PdfStatus::failure(pdfError(PdfErrorCode::InvalidArgument, QStringLiteral("no such document")));
    }
    if (!call)
        return call.status();
    for (size_t s = 0; s < sources.size(); ++s) {
        Source& source = sources[s];
        if (source.scan && !findScannedPages(ctx, source, int(s), order)) {
            source.scan = nullptr;
            source.found.clear();
        }
        if (!source.scan)
            source.pages = detail::readTreePages(ctx, source.state->doc);
    }
    for (qsizetype k = 0; k < order.size(); ++k) {
        const PdfPagePick& pick = order[k];
        Source& source = sources[size_t(pick.document)];
        if (!pageOf(source, pick.page).obj || !source.kept.insert(pick.page).second)
            return PdfStatus::failure(pdfError(
                PdfErrorCode::PageOutOfRange, QStringLiteral("page %1 cannot be read or is repeated").arg(pick.page + 1)));
        source.picked.push_back(int(k));
    }
    return {};
}

// Pages first: every reference to a page, from any object, then finds its
// copy, or null for a page that stays behind; so do the annotations only a
// page left behind holds. Plain C-style: runs under fz_try.
void bindPages(Assembly& a, detail::PdfObjectCopier& copier, const Source& source,
               std::unordered_set<int>& keptAnnots)
{
    fz_context* ctx = a.ctx;
    for (int k : source.picked) {
        const detail::PdfTreePage page = pageOf(source, a.order[k].page);
        a.dstNums[size_t(k)] = pdf_create_object(ctx, a.made.doc);
        if (page.num > 0)
            copier.bind(page.num, a.dstNums[size_t(k)]);
        pdf_obj* annots = pdf_dict_get(ctx, page.obj, PDF_NAME(Annots));
        for (int i = 0; i < pdf_array_len(ctx, annots); ++i)
            if (pdf_is_indirect(ctx, pdf_array_get(ctx, annots, i)))
                keptAnnots.insert(pdf_to_num(ctx, pdf_array_get(ctx, annots, i)));
    }
    if (source.scan) {
        // What the other pages hold was listed once, when they were read.
        copier.leaveBehind(&source.scan->leftBehind);
        for (int num : keptAnnots)
            copier.bind(num, -1);
        return;
    }
    for (size_t i = 0; i < source.pages.size(); ++i) {
        const detail::PdfTreePage& page = source.pages[i];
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

// What the source's catalog carries over: all of it for a document made
// from one source's pages; for a merge its form fields (into `fields`), its
// outline (pushed to the assembly's roots; returned), its named
// destinations (into `named`) and its attached files (to the assembly's
// files), and of the first source what copyLeadingParts takes. Plain
// C-style: runs under fz_try.
pdf_obj* copyDocumentParts(Assembly& a, detail::PdfObjectCopier& copier, pdf_document* src, bool first,
                           pdf_obj* fields, pdf_obj* named)
{
    fz_context* ctx = a.ctx;
    if (a.carryCatalog) {
        copyCatalog(ctx, copier, src, a.made.doc);
        return nullptr;
    }
    if (first)
        copyLeadingParts(ctx, copier, src, a.made.doc);
    detail::copyEmbeddedFiles(ctx, copier, src, a.files);
    copyFields(ctx, copier, src, a.made.doc, fields);
    pdf_obj* outlineCopy = nullptr;
    pdf_obj* outline = pdf_dict_getp(ctx, pdf_trailer(ctx, src), "Root/Outlines");
    if (pdf_is_indirect(ctx, outline) && pdf_dict_get(ctx, outline, PDF_NAME(First))) {
        pdf_array_push_drop(ctx, a.roots, copier.copy(outline));
        outlineCopy = pdf_array_get(ctx, a.roots, pdf_array_len(ctx, a.roots) - 1);
    }
    detail::copyNamedDestinations(ctx, copier, src, named);
    return outlineCopy;
}

// The picked pages of one source copied, with what they reach, its fields,
// outline, named destinations, attached files and page labels; `first` for
// the source a merge takes its document's parts from.
mu::Caught copySource(Assembly& a, Source& source, bool first)
{
    fz_context* ctx = a.ctx;
    pdf_document* src = source.state->doc;
    pdf_document* dst = a.made.doc;
    detail::PdfObjectCopier copier(ctx, src, dst);
    copier.borrowStreamsAt(lendFile(ctx, a.made, *source.state));
    std::unordered_set<int> keptAnnots;
    pdf_obj* fields = nullptr;
    pdf_obj* named = nullptr;
    pdf_obj* copiedPages = nullptr;
    mu::Caught caught = mu::guarded(ctx, [&] {
        fields = pdf_new_array(ctx, dst, 4);
        named = pdf_new_array(ctx, dst, 16);
        copiedPages = pdf_new_array(ctx, dst, int(source.picked.size()));
        bindPages(a, copier, source, keptAnnots);
        for (int k : source.picked)
            copyPageDict(ctx, copier, dst, pageOf(source, a.order[k].page).obj, a.dstNums[size_t(k)]);
        copier.drain();
    });
    // Of an outline and destinations read beforehand, only what can stay
    // with these pages is copied; the catalog's copy takes that.
    if (!caught.failed() && a.carryCatalog && source.scan) {
        std::unordered_set<int> kept;
        for (const auto& [index, page] : source.found)
            kept.insert(page.num);
        caught = detail::copyCatalogPart(ctx, copier, src, dst, source.scan->catalog, kept);
    }
    if (!caught.failed()) {
        caught = mu::guarded(ctx, [&] {
            pdf_obj* outlineCopy = copyDocumentParts(a, copier, src, first, fields, named);
            copier.drain();
            addFields(ctx, dst, fields, a.fieldNames);
            if (!a.carryCatalog) {
                for (int k : source.picked)
                    pdf_array_push_drop(ctx, copiedPages, pdf_new_indirect(ctx, dst, a.dstNums[size_t(k)], 0));
                detail::addNamedDestinations(ctx, dst, named, copiedPages, outlineCopy);
            }
            detail::readPageLabels(ctx, src, source.labels);
        });
    }
    mu::guarded(ctx, [&] {
        pdf_drop_obj(ctx, copiedPages);
        pdf_drop_obj(ctx, named);
        pdf_drop_obj(ctx, fields);
    });
    return caught;
}

// The new document's tree is one flat node: the pages go in as they come.
// Then the named destinations: what leads to a name that went leads
// nowhere, the same as what leads to a page that stayed behind; `named`
// gets those that stay. Plain C-style: runs under fz_try.
void linkPageTree(Assembly& a, detail::DestinationKeys& named)
{
    fz_context* ctx = a.ctx;
    pdf_document* dst = a.made.doc;
    pdf_obj* root = pdf_dict_get(ctx, pdf_trailer(ctx, dst), PDF_NAME(Root));
    pdf_obj* tree = pdf_dict_get(ctx, root, PDF_NAME(Pages));
    pdf_obj* kids = pdf_dict_get(ctx, tree, PDF_NAME(Kids));
    for (int num : a.dstNums) {
        pdf_array_push_drop(ctx, kids, pdf_new_indirect(ctx, dst, num, 0));
        pdf_obj* page = pdf_array_get(ctx, kids, pdf_array_len(ctx, kids) - 1);
        pdf_dict_put(ctx, page, PDF_NAME(Parent), tree);
    }
    pdf_dict_put_int(ctx, tree, PDF_NAME(Count), pdf_array_len(ctx, kids));
    detail::dropLostNamedDestinations(ctx, dst);
    if (!a.carryCatalog)
        detail::sortNamedDestinations(ctx, dst);
    detail::namedDestinationKeys(ctx, dst, named);
}

// Links, outline items, fields and the open action that lead to a page or
// a name that stayed behind lose their target; the merged outlines join.
// Plain C-style: runs under fz_try.
void mendLostTargets(Assembly& a, const detail::DestinationKeys& named)
{
    fz_context* ctx = a.ctx;
    pdf_document* dst = a.made.doc;
    pdf_obj* root = pdf_dict_get(ctx, pdf_trailer(ctx, dst), PDF_NAME(Root));
    pdf_obj* kids = pdf_dict_getp(ctx, root, "Pages/Kids");
    for (int i = 0; i < pdf_array_len(ctx, kids); ++i)
        mendAnnotations(ctx, pdf_array_get(ctx, kids, i), named);
    if (pdf_array_len(ctx, a.roots) > 0) {
        pdf_obj* joined = detail::joinOutlines(ctx, dst, a.roots);
        pdf_dict_put_drop(ctx, root, PDF_NAME(Outlines), joined);
    }
    pdf_obj* outline = pdf_dict_get(ctx, root, PDF_NAME(Outlines));
    if (pdf_is_indirect(ctx, outline) && pdf_is_dict(ctx, outline))
        detail::mendOutline(ctx, dst, outline, named);
    detail::mendFields(ctx, pdf_dict_getp(ctx, root, "AcroForm/Fields"));
    // The fields that stayed behind leave the calculation order too.
    detail::mendCalculationOrder(ctx, dst, pdf_dict_get(ctx, root, PDF_NAME(AcroForm)));
    mendOpenAction(ctx, dst, root, named);
}

// Every source's pages copied in, the tree built and lost targets mended.
mu::Caught assemblePages(Assembly& a, std::vector<Source>& sources)
{
    fz_context* ctx = a.ctx;
    a.dstNums.assign(size_t(a.order.size()), 0);
    mu::Caught caught = mu::guarded(ctx, [&] {
        a.roots = pdf_new_array(ctx, a.made.doc, 2);
        a.files = pdf_new_array(ctx, a.made.doc, 4);
    });
    for (size_t s = 0; s < sources.size() && !caught.failed(); ++s) {
        if (!sources[s].picked.empty())
            caught = copySource(a, sources[s], s == 0);
    }
    detail::DestinationKeys named; // those the new document holds, once the lost ones went
    if (!caught.failed())
        caught = mu::guarded(ctx, [&] { linkPageTree(a, named); });
    if (!caught.failed())
        caught = mu::guarded(ctx, [&] { mendLostTargets(a, named); });
    if (!caught.failed() && !a.carryCatalog)
        caught = mu::guarded(ctx, [&] { detail::addEmbeddedFiles(ctx, a.made.doc, a.files); });
    mu::guarded(ctx, [&] {
        pdf_drop_obj(ctx, a.files);
        pdf_drop_obj(ctx, a.roots);
    });
    a.roots = nullptr;
    a.files = nullptr;
    return caught;
}

// Each page keeps the label it had in its source, when any source had labels.
mu::Caught carryPageLabels(fz_context* ctx, pdf_document* dst, const std::vector<Source>& sources,
                           const QList<PdfPagePick>& order)
{
    const bool anyLabels = std::any_of(sources.begin(), sources.end(),
                                       [](const Source& source) { return !source.labels.isEmpty(); });
    if (!anyLabels)
        return {};
    QList<detail::PdfPageLabel> labels;
    for (const PdfPagePick& pick : order)
        labels.append(detail::labelOf(ctx, sources[size_t(pick.document)].labels, pick.page));
    return mu::guarded(ctx, [&] { detail::writePageLabels(ctx, dst, labels); });
}

} // namespace

PdfResult<PdfDocument> PdfDocument::buildFromPages(const QList<PdfDocument>& documents, const QList<PdfPagePick>& order,
                                                   bool carryCatalog, const detail::PdfPageScan* scan)
{
    using R = PdfResult<PdfDocument>;
    if (order.isEmpty())
        return failure<PdfDocument>(PdfErrorCode::InvalidArgument, QStringLiteral("no pages"));
    std::vector<Source> sources;
    for (const PdfDocument& document : documents) {
        if (document.isNull())
            return failure<PdfDocument>(PdfErrorCode::InvalidArgument, QStringLiteral("null document"));
        sources.push_back(Source{document.d, sources.empty() ? scan : nullptr, {}, {}, {}, {}, {}});
    }
    PdfDocument made = PdfDocument::create();
    std::vector<std::shared_ptr<PdfDocumentState>> states{made.d};
    for (const Source& source : sources)
        states.push_back(source.state);
    // Every document of the assembly locked together, so two assemblies
    // cannot deadlock.
    const detail::PdfDocumentCall call(std::move(states));
    fz_context* ctx = mu::context();
    if (PdfStatus picked = pickPages(ctx, sources, order, call); !picked)
        return R::failure(picked.error());
    Assembly assembly{ctx, *made.d, order, carryCatalog, {}, nullptr, nullptr, {}};
    if (mu::Caught caught = assemblePages(assembly, sources); caught.failed())
        return R::failure(mu::toError(caught, PdfErrorCode::Failed));
    if (mu::Caught caught = carryPageLabels(ctx, made.d->doc, sources, order); caught.failed())
        return R::failure(mu::toError(caught, PdfErrorCode::Failed));
    return made;
}

QList<int> PdfDocument::unreadablePages() const
{
    const detail::PdfDocumentCall call(d);
    if (!call)
        return {};
    return detail::unreadablePages(mu::context(), d->doc);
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
