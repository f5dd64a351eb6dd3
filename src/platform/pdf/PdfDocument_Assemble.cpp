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
#include "PdfDocumentState.h"
#include "PdfFileSource.h"
#include "PdfObjectCopier.h"
#include "PdfObjectStreamPacking.h"
#include "PdfPageScan.h"

namespace davu {
namespace {

// Where a page of a source sits: its object number (0 for a page written
// directly in /Kids) and its dictionary (borrowed), when it can be read.
struct SourcePage {
    int num = 0;
    pdf_obj* obj = nullptr;
};

// A dictionary that can stand for a page: one typed as anything else (a
// stream or font where a page object was) cannot.
bool isPageDict(fz_context* ctx, pdf_obj* obj)
{
    if (!pdf_is_dict(ctx, obj) || pdf_is_stream(ctx, obj))
        return false;
    pdf_obj* type = pdf_dict_get(ctx, obj, PDF_NAME(Type));
    return !type || pdf_name_eq(ctx, type, PDF_NAME(Page));
}

// Every page the tree counts, in order; a page that cannot be read has no
// dictionary. The caller holds the document's lock.
std::vector<SourcePage> scanPages(fz_context* ctx, pdf_document* doc)
{
    std::vector<SourcePage> pages;
    int count = 0;
    if (mu::guarded(ctx, [&] { count = pdf_count_pages(ctx, doc); }).failed() || count <= 0)
        return pages;
    // The loaded tree maps every index to its page in one walk; a tree that
    // cannot be loaded whole is looked up page by page.
    const bool loaded = !mu::guarded(ctx, [&] { pdf_load_page_tree(ctx, doc); }).failed();
    pages.resize(size_t(count));
    for (int i = 0; i < count; ++i) {
        SourcePage* page = &pages[size_t(i)];
        mu::guarded(ctx, [&] {
            pdf_obj* obj = detail::lookupPageObject(ctx, doc, i);
            if (!isPageDict(ctx, obj))
                return;
            if (pdf_is_indirect(ctx, obj)) {
                page->num = pdf_to_num(ctx, obj);
            } else {
                // The loaded tree hands out dictionaries: a page object's own
                // number, or the tree node holding a page written in /Kids.
                const int num = pdf_obj_parent_num(ctx, obj);
                pdf_obj* own = num > 0 ? pdf_load_object(ctx, doc, num) : nullptr;
                if (own == obj)
                    page->num = num;
                pdf_drop_obj(ctx, own);
            }
            page->obj = pdf_resolve_indirect(ctx, obj);
        });
    }
    if (loaded)
        mu::guarded(ctx, [&] { pdf_drop_page_tree(ctx, doc); });
    // The loaded tree knows pages by object number only, so a page written
    // directly in /Kids is looked up in the tree itself, and made an object.
    for (int i = 0; loaded && i < count; ++i) {
        SourcePage* page = &pages[size_t(i)];
        if (page->obj)
            continue;
        mu::guarded(ctx, [&] {
            pdf_obj* obj = detail::ownPageObject(ctx, doc, detail::lookupPageObject(ctx, doc, i));
            if (pdf_is_indirect(ctx, obj) && isPageDict(ctx, obj)) {
                page->num = pdf_to_num(ctx, obj);
                page->obj = pdf_resolve_indirect(ctx, obj);
            }
        });
    }
    return pages;
}

// The keys a page inherits from the tree when it does not set them.
pdf_obj* const inheritedKeys[] = {PDF_NAME(Resources), PDF_NAME(MediaBox), PDF_NAME(CropBox), PDF_NAME(Rotate)};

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
        for (pdf_obj* key : inheritedKeys) {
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

// A dictionary hanging from a page tree node that holds no kids of its own:
// a page, whatever a damaged /Type says (a tree node is typed /Pages).
bool hangsFromPageTree(fz_context* ctx, pdf_obj* obj)
{
    if (!pdf_is_dict(ctx, obj) || pdf_is_stream(ctx, obj) || pdf_dict_get(ctx, obj, PDF_NAME(Kids))
        || pdf_name_eq(ctx, pdf_dict_get(ctx, obj, PDF_NAME(Type)), PDF_NAME(Pages)))
        return false;
    pdf_obj* parent = pdf_dict_get(ctx, obj, PDF_NAME(Parent));
    return pdf_name_eq(ctx, pdf_dict_get(ctx, parent, PDF_NAME(Type)), PDF_NAME(Pages))
           || (pdf_is_array(ctx, pdf_dict_get(ctx, parent, PDF_NAME(Kids)))
               && pdf_is_number(ctx, pdf_dict_get(ctx, parent, PDF_NAME(Count))));
}

// A page tree node: its kids are more nodes or pages.
bool isTreeNode(fz_context* ctx, pdf_obj* obj)
{
    return pdf_is_array(ctx, pdf_dict_get(ctx, obj, PDF_NAME(Kids)))
           && !pdf_name_eq(ctx, pdf_dict_get(ctx, obj, PDF_NAME(Type)), PDF_NAME(Page));
}

// The places the page tree has for pages: every kid that is not a node
// itself, damaged or not. A node reached again (a tree that loops) adds
// nothing. `numbers`, when given, gets the object each place names (0 for
// none), in order. Plain C-style: runs under fz_try.
int countPagePlaces(fz_context* ctx, pdf_document* doc, pdf_obj* root, std::vector<int>* numbers = nullptr)
{
    struct Frame {
        pdf_obj* node;
        int next;
    };
    const int objects = pdf_xref_len(ctx, doc);
    unsigned char* seen = nullptr;
    Frame* stack = nullptr;
    int depth = 0, capacity = 16, places = 0;
    fz_var(seen);
    fz_var(stack);
    fz_try(ctx)
    {
        seen = static_cast<unsigned char*>(fz_calloc(ctx, size_t(objects) + 1, 1));
        stack = static_cast<Frame*>(fz_malloc(ctx, sizeof(Frame) * size_t(capacity)));
        stack[depth++] = Frame{root, 0};
        while (depth > 0) {
            Frame& top = stack[depth - 1];
            pdf_obj* kids = pdf_dict_get(ctx, top.node, PDF_NAME(Kids));
            if (top.next >= pdf_array_len(ctx, kids)) {
                --depth;
                continue;
            }
            pdf_obj* kid = pdf_array_get(ctx, kids, top.next++);
            if (!isTreeNode(ctx, kid)) {
                ++places;
                if (numbers)
                    numbers->push_back(pdf_is_indirect(ctx, kid) ? pdf_to_num(ctx, kid) : 0);
                continue;
            }
            const int num = pdf_to_num(ctx, kid);
            if (num > 0 && num <= objects) {
                if (seen[num])
                    continue;
                seen[num] = 1;
            }
            if (depth == capacity) {
                capacity *= 2;
                stack = static_cast<Frame*>(fz_realloc(ctx, stack, sizeof(Frame) * size_t(capacity)));
            }
            stack[depth++] = Frame{kid, 0};
        }
    }
    fz_always(ctx)
    {
        fz_free(ctx, stack);
        fz_free(ctx, seen);
    }
    fz_catch(ctx) { fz_rethrow(ctx); }
    return places;
}

// The first index from `from` on that is not used yet.
size_t nextUnused(const std::vector<char>& used, size_t from)
{
    while (from < used.size() && used[from])
        ++from;
    return from;
}

// Makes the tree one node whose kids are `places` (references) in order,
// each page taking what it inherited as its own first. Plain C-style: runs
// under fz_try.
void flattenPageTree(fz_context* ctx, pdf_obj* root, pdf_obj* places)
{
    const int count = pdf_array_len(ctx, places);
    for (int i = 0; i < count; ++i) {
        pdf_obj* page = pdf_array_get(ctx, places, i);
        for (pdf_obj* key : inheritedKeys) {
            if (pdf_dict_get(ctx, page, key))
                continue;
            if (pdf_obj* value = pdf_dict_get_inheritable(ctx, page, key))
                pdf_dict_put(ctx, page, key, value);
        }
    }
    for (int i = 0; i < count; ++i)
        pdf_dict_put(ctx, pdf_array_get(ctx, places, i), PDF_NAME(Parent), root);
    pdf_dict_put(ctx, root, PDF_NAME(Kids), places);
    pdf_dict_put_int(ctx, root, PDF_NAME(Count), count);
}

template <typename T>
PdfResult<T> failure(PdfErrorCode code, const QString& message)
{
    return PdfResult<T>::failure(pdfError(code, message));
}

struct Source {
    std::shared_ptr<PdfDocumentState> state;
    const detail::PdfPageScan* scan = nullptr; // its pages read beforehand, when given
    std::vector<SourcePage> pages;             // else every page, read here
    std::unordered_map<int, SourcePage> found; // the picked pages, found through `scan`
    QList<detail::PdfLabelRange> labels;
    std::vector<int> picked;          // order positions of its picks
    std::unordered_set<int> kept;     // its page indices picked
};

// Page `index` of `source`, as read; null (no dictionary) when it was not.
SourcePage pageOf(const Source& source, int index)
{
    if (source.scan) {
        const auto it = source.found.find(index);
        return it == source.found.end() ? SourcePage{} : it->second;
    }
    return index >= 0 && size_t(index) < source.pages.size() ? source.pages[size_t(index)] : SourcePage{};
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

// Every document of the assembly locked, in one order whoever asks, so two
// assemblies cannot deadlock.
std::vector<DocLock> lockTogether(const std::vector<Source>& sources, const std::shared_ptr<PdfDocumentState>& made)
{
    std::vector<std::shared_ptr<PdfDocumentState>> states;
    for (const Source& source : sources)
        states.push_back(source.state);
    states.push_back(made);
    std::sort(states.begin(), states.end());
    states.erase(std::unique(states.begin(), states.end()), states.end());
    std::vector<DocLock> locks;
    for (const auto& state : states)
        locks.emplace_back(state->mutex);
    return locks;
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
        SourcePage page;
        const mu::Caught caught = mu::guarded(ctx, [&] {
            if (detail::pageObjectNumber(ctx, *source.state, pick.page) != num)
                return;
            pdf_obj* ref = pdf_new_indirect(ctx, source.state->doc, num, 0);
            pdf_obj* obj = nullptr;
            fz_try(ctx) { obj = pdf_resolve_indirect(ctx, ref); }
            fz_always(ctx) { pdf_drop_obj(ctx, ref); }
            fz_catch(ctx) { fz_rethrow(ctx); }
            if (isPageDict(ctx, obj))
                page = SourcePage{num, obj};
        });
        if (caught.failed() || !page.obj)
            return false;
        source.found.emplace(pick.page, page);
    }
    return true;
}

// Each source's pages read, and each pick checked: its document and page
// exist, the page can be read, and no page is picked twice.
PdfStatus pickPages(fz_context* ctx, std::vector<Source>& sources, const QList<PdfPagePick>& order)
{
    for (const PdfPagePick& pick : order) {
        if (pick.document < 0 || size_t(pick.document) >= sources.size())
            return PdfStatus::failure(pdfError(PdfErrorCode::InvalidArgument, QStringLiteral("no such document")));
    }
    for (size_t s = 0; s < sources.size(); ++s) {
        Source& source = sources[s];
        if (source.state->locked)
            return PdfStatus::failure(pdfError(PdfErrorCode::Locked, QStringLiteral("document is locked")));
        if (source.scan && !findScannedPages(ctx, source, int(s), order)) {
            source.scan = nullptr;
            source.found.clear();
        }
        if (!source.scan)
            source.pages = scanPages(ctx, source.state->doc);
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
        const SourcePage page = pageOf(source, a.order[k].page);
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
        const SourcePage& page = source.pages[i];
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
    const std::vector<DocLock> locks = lockTogether(sources, made.d);
    fz_context* ctx = mu::context();
    if (PdfStatus picked = pickPages(ctx, sources, order); !picked)
        return R::failure(picked.error());
    made.d->objectStreams = std::any_of(sources.begin(), sources.end(), [&](const Source& source) {
        return detail::keptObjectStreams(ctx, *source.state);
    });
    Assembly assembly{ctx, *made.d, order, carryCatalog, {}, nullptr, nullptr, {}};
    if (mu::Caught caught = assemblePages(assembly, sources); caught.failed())
        return R::failure(mu::toError(caught, PdfErrorCode::Failed));
    if (mu::Caught caught = carryPageLabels(ctx, made.d->doc, sources, order); caught.failed())
        return R::failure(mu::toError(caught, PdfErrorCode::Failed));
    return made;
}

namespace detail {

std::shared_ptr<const PdfPageScan> readPageScan(PdfDocumentState& state)
{
    auto scan = std::make_shared<PdfPageScan>();
    DocLock lock(state.mutex);
    if (state.locked)
        return scan;
    fz_context* ctx = mu::context();
    const std::vector<SourcePage> pages = scanPages(ctx, state.doc);
    scan->numbers.reserve(pages.size());
    for (size_t i = 0; i < pages.size(); ++i) {
        const SourcePage& page = pages[i];
        scan->numbers.push_back(page.obj ? page.num : 0);
        if (!page.obj) {
            scan->unreadable.append(int(i));
            continue;
        }
        if (page.num <= 0)
            scan->numbered = false;
        else
            scan->leftBehind.insert(page.num);
        mu::guarded(ctx, [&] {
            pdf_obj* annots = pdf_dict_get(ctx, page.obj, PDF_NAME(Annots));
            for (int n = 0; n < pdf_array_len(ctx, annots); ++n) {
                pdf_obj* annot = pdf_array_get(ctx, annots, n);
                if (pdf_is_indirect(ctx, annot))
                    scan->leftBehind.insert(pdf_to_num(ctx, annot));
            }
        });
    }
    // The map of the tree kept, so that each copy finds its pages at once.
    if (attachPageMapForPass(ctx, state))
        detachPageMap(state);
    std::unordered_set<int> readable;
    for (int num : scan->numbers) {
        if (num > 0)
            readable.insert(num);
    }
    readCatalogIndex(ctx, state.doc, readable, scan->leftBehind, scan->catalog);
    return scan;
}

} // namespace detail

QList<int> PdfDocument::unreadablePages() const
{
    QList<int> indices;
    if (!d)
        return indices;
    DocLock lock(d->mutex);
    if (d->locked)
        return indices;
    const std::vector<SourcePage> pages = scanPages(mu::context(), d->doc);
    for (size_t i = 0; i < pages.size(); ++i) {
        if (!pages[i].obj)
            indices.append(int(i));
    }
    return indices;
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
    QList<int> emptied;
    if (!d)
        return emptied;
    DocLock lock(d->mutex);
    if (d->locked)
        return emptied;
    fz_context* ctx = mu::context();
    pdf_document* doc = d->doc;
    detail::PageTreeEdit edit(*d);
    const std::vector<SourcePage> pages = scanPages(ctx, doc);
    const size_t holes = size_t(std::count_if(pages.begin(), pages.end(), [](const SourcePage& p) { return !p.obj; }));
    if (holes == 0)
        return emptied;
    int objects = 0;
    if (mu::guarded(ctx, [&] { objects = pdf_xref_len(ctx, doc); }).failed())
        objects = 0;
    // Pages the tree no longer reaches (a damaged /Kids entry, a /Count too
    // small), in the order of their numbers.
    std::vector<char> reached(size_t(std::max(objects, 0)) + 1, 0);
    for (const SourcePage& page : pages) {
        if (page.num > 0 && page.num < objects)
            reached[size_t(page.num)] = 1;
    }
    std::vector<int> strays;
    strays.reserve(size_t(std::max(objects, 0)));
    for (int num = 1; num < objects; ++num) {
        if (reached[size_t(num)])
            continue;
        mu::guarded(ctx, [&] {
            pdf_obj* obj = pdf_load_object(ctx, doc, num);
            if (hangsFromPageTree(ctx, obj))
                strays.push_back(num);
            pdf_drop_obj(ctx, obj);
        });
    }
    std::vector<char> blank(pages.size(), 0);
    pdf_obj* places = nullptr;
    mu::Caught caught = mu::guarded(ctx, [&] {
        pdf_obj* root = pdf_dict_getp(ctx, pdf_trailer(ctx, doc), "Root/Pages");
        if (!pdf_is_dict(ctx, root))
            fz_throw(ctx, FZ_ERROR_GENERIC, "no page tree");
        // Pages a /Count too large claims have no place in the tree: they
        // are not kept.
        std::vector<int> named;
        const size_t kept = std::min(pages.size(), size_t(countPagePlaces(ctx, doc, root, &named)));
        // A lost page whose place in /Kids still names it goes back to that
        // place; the others fill the places left, in order.
        std::vector<int> placed(kept, 0);
        std::vector<char> used(strays.size(), 0);
        for (size_t i = 0; i < kept; ++i) {
            if (pages[i].obj || i >= named.size())
                continue;
            const auto at = std::find(strays.begin(), strays.end(), named[i]);
            if (at != strays.end() && !used[size_t(at - strays.begin())]) {
                used[size_t(at - strays.begin())] = 1;
                placed[i] = *at;
            }
        }
        places = pdf_new_array(ctx, doc, int(kept));
        size_t next = 0;
        // An empty page takes the size of the page before it; a first page
        // that of the first page that can be read.
        fz_rect box = fz_make_rect(0, 0, 595, 842);
        for (const SourcePage& page : pages) {
            pdf_obj* own = page.obj ? pdf_dict_get_inheritable(ctx, page.obj, PDF_NAME(MediaBox)) : nullptr;
            if (pdf_is_array(ctx, own) && !fz_is_empty_rect(pdf_to_rect(ctx, own))) {
                box = pdf_to_rect(ctx, own);
                break;
            }
        }
        for (size_t i = 0; i < kept; ++i) {
            pdf_obj* ref = nullptr;
            if (pages[i].obj && pages[i].num > 0) {
                ref = pdf_new_indirect(ctx, doc, pages[i].num, 0);
            } else if (pages[i].obj) {
                ref = pdf_add_object(ctx, doc, pages[i].obj);
            } else if (placed[i] || (next = nextUnused(used, next)) < strays.size()) {
                const int num = placed[i] ? placed[i] : strays[next];
                if (!placed[i])
                    used[next] = 1;
                ref = pdf_new_indirect(ctx, doc, num, 0);
                pdf_dict_put(ctx, ref, PDF_NAME(Type), PDF_NAME(Page));
            } else {
                // Nothing is left of it.
                ref = pdf_add_page(ctx, doc, box, 0, nullptr, nullptr);
                blank[i] = 1;
            }
            pdf_array_push_drop(ctx, places, ref);
            pdf_obj* own = pdf_dict_get_inheritable(ctx, ref, PDF_NAME(MediaBox));
            if (pdf_is_array(ctx, own) && !fz_is_empty_rect(pdf_to_rect(ctx, own)))
                box = pdf_to_rect(ctx, own);
        }
        flattenPageTree(ctx, root, places);
    });
    mu::guarded(ctx, [&] { pdf_drop_obj(ctx, places); });
    if (caught.failed())
        return emptied;
    for (size_t i = 0; i < blank.size(); ++i) {
        if (blank[i])
            emptied.append(int(i));
    }
    return emptied;
}

} // namespace davu
