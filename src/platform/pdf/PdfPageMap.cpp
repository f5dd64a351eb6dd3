// Page lookups in constant time. MuPDF finds a page by index (and loading
// a page starts there) or an index by page object by walking the page tree:
// linear in the pages, so a pass over every page was quadratic. Its own map
// of the tree makes both lookups direct, but while loaded it changes what
// pdf_lookup_page_obj hands out (the dictionary, not a reference) for every
// caller. So the map is built once per document and kept aside, put in
// place only around our own lookups, and dropped whenever the page tree
// may have changed.
//
// Building the map reads every page object, which for a document of
// thousands of pages costs far more than the walk to one page: opening a
// file to show page 1 must not pay for it. So lookups walk the tree until
// their walks add up to about one read of every page, and only then is the
// map built: a document read a page or two at a time never builds it, a
// pass over every page builds it early and stays linear.
#include "base/PdfDocumentState.h"
#include "PdfPageScan.h"
#include "base/PdfTreePages.h"

#include <algorithm>

namespace davu::detail {

namespace {

// What the tree looked like when the map was built; any difference means
// the map no longer describes it.
struct TreeStamp {
    int pagesNumber = 0;
    int count = 0;
    int repaired = 0;
};

TreeStamp stampOf(fz_context* ctx, pdf_document* doc)
{
    TreeStamp stamp;
    fz_try(ctx)
    {
        stamp.pagesNumber = pdf_to_num(ctx, pdf_dict_getp(ctx, pdf_trailer(ctx, doc), "Root/Pages"));
        stamp.count = pdf_count_pages(ctx, doc);
        stamp.repaired = doc->repair_attempted;
    }
    fz_catch(ctx) { stamp.pagesNumber = -1; }
    return stamp;
}

bool sameTree(const PdfPageMapCache& map, const TreeStamp& stamp)
{
    return stamp.pagesNumber == map.pagesNumber && stamp.count == map.claimedCount && stamp.repaired == map.repaired;
}

void keepStamp(PdfPageMapCache& map, const TreeStamp& stamp)
{
    map.pagesNumber = stamp.pagesNumber;
    map.claimedCount = stamp.count;
    map.repaired = stamp.repaired;
}

// Builds the map with MuPDF's own walk and takes it out of the document.
// A tree MuPDF refuses to map is refused again at every try, each a walk of
// every page up to the kid it refuses: the refusal is kept for the tree.
bool build(fz_context* ctx, PdfDocumentState& state)
{
    pdf_document* doc = state.doc;
    const TreeStamp stamp = stampOf(ctx, doc);
    if (stamp.pagesNumber < 0)
        return false;
    if (state.pageMap.unmappable && sameTree(state.pageMap, stamp))
        return false;
    if (mu::guarded(ctx, [&] { loadPageTree(ctx, doc); }).failed()) {
        state.pageMap.unmappable = true;
        keepStamp(state.pageMap, stamp);
        return false;
    }
    state.pageMap.unmappable = false;
    state.pageMap.forward = doc->fwd_page_map;
    state.pageMap.reverse = doc->rev_page_map;
    state.pageMap.count = doc->map_page_count;
    keepStamp(state.pageMap, stamp);
    doc->fwd_page_map = nullptr;
    doc->rev_page_map = nullptr;
    doc->map_page_count = 0;
    doc->page_map_nesting = 0;
    state.pageMap.built = true;
    return true;
}

} // namespace

bool attachPageMap(fz_context* ctx, PdfDocumentState& state)
{
    pdf_document* doc = state.doc;
    // Someone else's map is in place (a walk over all pages): it serves.
    if (!doc || state.locked || doc->page_map_nesting != 0 || doc->fwd_page_map || doc->rev_page_map)
        return false;
    if (state.pageMap.built && !sameTree(state.pageMap, stampOf(ctx, doc)))
        pagesChanged(state);
    if (!state.pageMap.built) {
        int count = 0;
        if (mu::guarded(ctx, [&] { count = pdf_count_pages(ctx, doc); }).failed() || state.pageMap.walked < count)
            return false;
        if (!build(ctx, state))
            return false;
    }
    doc->fwd_page_map = static_cast<decltype(doc->fwd_page_map)>(state.pageMap.forward);
    doc->rev_page_map = static_cast<decltype(doc->rev_page_map)>(state.pageMap.reverse);
    doc->map_page_count = state.pageMap.count;
    doc->page_map_nesting = 1;
    return true;
}

bool attachPageMapForPass(fz_context* ctx, PdfDocumentState& state)
{
    // A pass reads every page object anyway: the map costs it nothing more,
    // and the lookups after it find the map ready.
    int count = 0;
    if (!state.pageMap.built && !mu::guarded(ctx, [&] { count = pdf_count_pages(ctx, state.doc); }).failed())
        state.pageMap.walked = std::max<long long>(state.pageMap.walked, count);
    return attachPageMap(ctx, state);
}

namespace {

// A lookup made without the map walked the tree as far as page `index`
// (at most: a tree of nested nodes skips whole branches).
void walkedTo(PdfDocumentState& state, bool attached, int index)
{
    if (!attached && index >= 0)
        state.pageMap.walked += index + 1;
}

} // namespace

void detachPageMap(PdfDocumentState& state)
{
    pdf_document* doc = state.doc;
    doc->fwd_page_map = nullptr;
    doc->rev_page_map = nullptr;
    doc->map_page_count = 0;
    doc->page_map_nesting = 0;
}

namespace {

// MuPDF's walk up from a page refuses one whose /Type a flipped bit
// damaged, though its walk down the tree reaches it as a page: its place is
// found from the top, slowly, for such a page alone (loaded or asked for
// its index).
int placeFromTop(fz_context* ctx, pdf_document* doc, pdf_obj* pageObj)
{
    int num = 0;
    int count = 0;
    bool page = false;
    mu::guarded(ctx, [&] {
        num = pdf_to_num(ctx, pageObj);
        page = isPageDict(ctx, pageObj);
        count = pdf_count_pages(ctx, doc);
    });
    if (num <= 0 || !page)
        return -1;
    for (int i = 0; i < count; ++i) {
        int found = 0;
        mu::guarded(ctx, [&] { found = pdf_to_num(ctx, lookupPageObject(ctx, doc, i)); });
        if (found == num)
            return i;
    }
    return -1;
}

// Whether the lookup by place `index` finds `dict`. Plain C-style.
bool foundAt(fz_context* ctx, pdf_document* doc, int index, pdf_obj* dict)
{
    pdf_obj* found = nullptr;
    fz_try(ctx)
    {
        found = pdf_resolve_indirect(ctx, lookupPageObject(ctx, doc, index));
    }
    fz_catch(ctx)
    {
        if (fz_caught(ctx) == FZ_ERROR_MEMORY)
            fz_rethrow(ctx);
        return false;
    }
    return found == dict;
}

// A page's place as lookups by place find it, so that a page's number and
// the page at that number agree: in a damaged tree MuPDF's count can name
// another place than the lookup finds the page at. -1 for none.
int placeOf(fz_context* ctx, pdf_document* doc, pdf_obj* pageObj)
{
    int number = -1;
    mu::guarded(ctx, [&] { number = pdf_lookup_page_number(ctx, doc, pageObj); });
    if (number >= 0 && !foundAt(ctx, doc, number, pdf_resolve_indirect(ctx, pageObj)))
        number = -1;
    return number >= 0 ? number : placeFromTop(ctx, doc, pageObj);
}

} // namespace

pdf_page* loadPage(fz_context* ctx, PdfDocumentState& state, pdf_obj* pageObj)
{
    const bool attached = attachPageMap(ctx, state);
    pdf_page* page = nullptr;
    fz_try(ctx)
    {
        const int number = placeOf(ctx, state.doc, pageObj);
        if (number < 0)
            fz_throw(ctx, FZ_ERROR_GENERIC, "page is not in its document");
        // Finding the number walks the tree, and loading the page by it again.
        walkedTo(state, attached, number);
        walkedTo(state, attached, number);
        page = loadPageAt(ctx, state.doc, number);
    }
    fz_always(ctx)
    {
        if (attached)
            detachPageMap(state);
    }
    fz_catch(ctx) { fz_rethrow(ctx); }
    return page;
}

int pageNumber(fz_context* ctx, PdfDocumentState& state, pdf_obj* pageObj)
{
    const bool attached = attachPageMap(ctx, state);
    int number = -1;
    fz_try(ctx)
    {
        number = placeOf(ctx, state.doc, pageObj);
        walkedTo(state, attached, number);
    }
    fz_always(ctx)
    {
        if (attached)
            detachPageMap(state);
    }
    fz_catch(ctx) { fz_rethrow(ctx); }
    return number;
}

int pageObjectNumber(fz_context* ctx, PdfDocumentState& state, int index)
{
    const bool attached = attachPageMap(ctx, state);
    int num = 0;
    fz_try(ctx)
    {
        const pdf_document* doc = state.doc;
        // A map finds a page by its object number; a page written directly
        // in /Kids has none there (0), and looking it up would fail. It is
        // not an object of its own: the caller makes it one.
        const bool unnumbered =
            doc->fwd_page_map && (index >= doc->map_page_count || doc->fwd_page_map[index] <= 0);
        if (index < pdf_count_pages(ctx, state.doc) && !unnumbered) {
            pdf_obj* obj = detail::lookupPageObject(ctx, state.doc, index);
            walkedTo(state, attached, index);
            // The map hands out the page dictionary, the tree walk a reference.
            if (pdf_is_indirect(ctx, obj)) {
                num = pdf_to_num(ctx, obj);
            } else {
                // A dictionary is the page object itself only when it is
                // what its number holds (not one written inside a node).
                num = pdf_obj_parent_num(ctx, obj);
                pdf_obj* own = num > 0 ? pdf_load_object(ctx, state.doc, num) : nullptr;
                if (own != obj)
                    num = 0;
                pdf_drop_obj(ctx, own);
            }
        }
    }
    fz_always(ctx)
    {
        if (attached)
            detachPageMap(state);
    }
    fz_catch(ctx) { fz_rethrow(ctx); }
    return num;
}

} // namespace davu::detail
