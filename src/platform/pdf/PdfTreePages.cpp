// The pages a page tree holds (PdfTreePages.h).
#include "PdfTreePages.h"

#include <algorithm>
#include <atomic>
#include <vector>

#include "PdfTreeWalk.h"

namespace davu::detail {

namespace {

std::atomic<PageLookupHook> lookupHook{nullptr};

int snapRotation(int rotate)
{
    // The same quarter turn MuPDF draws with.
    if (rotate < 0)
        rotate = 360 - ((-rotate) % 360);
    if (rotate >= 360)
        rotate = rotate % 360;
    rotate = 90 * ((rotate + 45) / 90);
    return rotate >= 360 ? 0 : rotate;
}

} // namespace

pdf_obj* const inheritedPageKeys[4] = {PDF_NAME(Resources), PDF_NAME(MediaBox), PDF_NAME(CropBox), PDF_NAME(Rotate)};

void setPageLookupHook(PageLookupHook hook)
{
    lookupHook.store(hook, std::memory_order_release);
}

PdfPageWay pageWay(fz_context* ctx, pdf_document* doc, int index)
{
    PdfPageWay way;
    pdf_obj* node = pdf_resolve_indirect(ctx, pageTreeRoot(ctx, doc));
    if (!pdf_is_dict(ctx, node) || index < 0)
        return way;
    // The way enters only nodes not on it yet, so it ends.
    std::vector<pdf_obj*> entered;
    int skip = index;
    while (node) {
        entered.push_back(node);
        pdf_obj* kids = pdf_dict_get(ctx, node, PDF_NAME(Kids));
        pdf_obj* next = nullptr;
        for (int i = 0, n = pdf_array_len(ctx, kids); i < n && !next; ++i) {
            pdf_obj* kid = pdf_array_get(ctx, kids, i);
            if (!pdf_is_dict(ctx, kid))
                way.lost = true;
            if (isPageTreeBranch(ctx, kid)) {
                pdf_obj* branch = pdf_resolve_indirect(ctx, kid);
                if (std::find(entered.begin(), entered.end(), branch) != entered.end()) {
                    way.passedOverNode = true;
                    continue;
                }
                const int count = pdf_dict_get_int(ctx, kid, PDF_NAME(Count));
                if (skip < count)
                    next = branch;
                else
                    skip -= count;
            } else if (skip-- == 0) {
                way.kid = kid;
                return way;
            }
        }
        node = next;
    }
    return way;
}

pdf_obj* lookupPageObject(fz_context* ctx, pdf_document* doc, int index)
{
    if (const PageLookupHook hook = lookupHook.load(std::memory_order_acquire))
        hook(ctx, doc, index);
    if (!doc->fwd_page_map) {
        pdf_obj* kid = pageWay(ctx, doc, index).kid;
        if (!kid)
            fz_throw(ctx, FZ_ERROR_GENERIC, "cannot find page %d in page tree", index + 1);
        return kid;
    }
    const bool mapped = index >= 0 && index < doc->map_page_count && doc->fwd_page_map[index] > 0;
    pdf_obj* obj = pdf_lookup_page_obj(ctx, doc, index);
    if (mapped)
        pdf_drop_obj(ctx, obj);
    return obj;
}

pdf_obj* ownPageObject(fz_context* ctx, pdf_document* doc, pdf_obj* page)
{
    if (pdf_is_indirect(ctx, page) || !pdf_is_dict(ctx, page))
        return page;
    // Only the tree node holding it knows a page written in /Kids.
    const int parent = pdf_obj_parent_num(ctx, page);
    if (parent <= 0)
        return page;
    pdf_obj* node = pdf_load_object(ctx, doc, parent);
    pdf_obj* owned = page;
    fz_try(ctx)
    {
        pdf_obj* kids = pdf_dict_get(ctx, node, PDF_NAME(Kids));
        for (int i = 0; i < pdf_array_len(ctx, kids); ++i) {
            if (pdf_array_get(ctx, kids, i) != page)
                continue;
            pdf_array_put_drop(ctx, kids, i, pdf_add_object(ctx, doc, page));
            owned = pdf_array_get(ctx, kids, i);
            break;
        }
    }
    fz_always(ctx) { pdf_drop_obj(ctx, node); }
    fz_catch(ctx) { fz_rethrow(ctx); }
    return owned;
}

namespace {

// Whether every node of the tree MuPDF mapped counts the pages its map
// walk found under it: MuPDF maps the pages in the order of the kids, and
// a lookup by place (pageWay) goes by the counts, so under a count that
// is wrong they find different pages at a place. Plain C-style.
bool countsHoldTheirPages(fz_context* ctx, pdf_document* doc)
{
    struct Level {
        pdf_obj* node;
        int next;
        int pages;
    };
    // A tree MuPDF mapped loops nowhere, and has only pages and nodes.
    std::vector<Level> levels{{pdf_resolve_indirect(ctx, pageTreeRoot(ctx, doc)), 0, 0}};
    while (!levels.empty()) {
        Level& level = levels.back();
        pdf_obj* kids = pdf_dict_get(ctx, level.node, PDF_NAME(Kids));
        if (level.next < pdf_array_len(ctx, kids)) {
            pdf_obj* kid = pdf_array_get(ctx, kids, level.next++);
            if (pdf_name_eq(ctx, pdf_dict_get(ctx, kid, PDF_NAME(Type)), PDF_NAME(Pages)))
                levels.push_back({pdf_resolve_indirect(ctx, kid), 0, 0});
            else
                ++level.pages;
            continue;
        }
        const Level done = level;
        levels.pop_back();
        if (pdf_dict_get_int(ctx, done.node, PDF_NAME(Count)) != done.pages)
            return false;
        if (!levels.empty())
            levels.back().pages += done.pages;
    }
    return true;
}

} // namespace

void loadPageTree(fz_context* ctx, pdf_document* doc)
{
    const bool was = mu::zeroAllocations(true);
    fz_try(ctx) { pdf_load_page_tree(ctx, doc); }
    fz_always(ctx) { mu::zeroAllocations(was); }
    fz_catch(ctx) { fz_rethrow(ctx); }
    bool agrees = false;
    fz_try(ctx)
    {
        agrees = countsHoldTheirPages(ctx, doc);
    }
    fz_catch(ctx)
    {
        agrees = false;
    }
    if (!agrees) {
        pdf_drop_page_tree(ctx, doc);
        fz_throw(ctx, FZ_ERROR_GENERIC, "the page tree's counts disagree with its kids");
    }
}

int pageRotation(fz_context* ctx, pdf_obj* page)
{
    int rotate = 0;
    mu::Caught caught = mu::guarded(ctx, [&] { rotate = pdf_to_int(ctx, pdf_dict_get_inheritable(ctx, page, PDF_NAME(Rotate))); });
    return caught.failed() ? 0 : snapRotation(rotate);
}

bool isPageDict(fz_context* ctx, pdf_obj* obj)
{
    if (!pdf_is_dict(ctx, obj) || pdf_is_stream(ctx, obj))
        return false;
    pdf_obj* type = pdf_dict_get(ctx, obj, PDF_NAME(Type));
    if (type && pdf_name_eq(ctx, type, PDF_NAME(Page)))
        return true;
    // No /Type: a page if it carries anything a page does. A flipped bit in
    // a reference in /Kids can make it name any dictionary (an action, say),
    // which MuPDF's walk takes for a page: that one cannot be read.
    if (!type)
        return pdf_dict_get(ctx, obj, PDF_NAME(Parent)) || pdf_dict_get(ctx, obj, PDF_NAME(MediaBox))
               || pdf_dict_get(ctx, obj, PDF_NAME(Contents)) || pdf_dict_get(ctx, obj, PDF_NAME(Resources));
    // A /Type a flipped bit damaged ("/Pagd"): a dictionary hanging in the
    // tree with what only a page carries is one. A node or an annotation
    // where a page was is none.
    if (pdf_name_eq(ctx, type, PDF_NAME(Pages)) || pdf_name_eq(ctx, type, PDF_NAME(Annot)))
        return false;
    return pdf_dict_get(ctx, obj, PDF_NAME(Parent))
           && (pdf_dict_get(ctx, obj, PDF_NAME(MediaBox)) || pdf_dict_get(ctx, obj, PDF_NAME(Contents))
               || pdf_dict_get(ctx, obj, PDF_NAME(Resources)));
}

std::vector<PdfTreePage> readTreePages(fz_context* ctx, pdf_document* doc)
{
    std::vector<PdfTreePage> pages;
    int count = 0;
    if (mu::guarded(ctx, [&] { count = pdf_count_pages(ctx, doc); }).failed() || count <= 0)
        return pages;
    // The loaded tree maps every index to its page in one walk; a tree that
    // cannot be loaded whole is looked up page by page.
    const bool loaded = !mu::guarded(ctx, [&] { loadPageTree(ctx, doc); }).failed();
    pages.resize(size_t(count));
    for (int i = 0; i < count; ++i) {
        PdfTreePage* page = &pages[size_t(i)];
        mu::guarded(ctx, [&] {
            pdf_obj* obj = lookupPageObject(ctx, doc, i);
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
        PdfTreePage* page = &pages[size_t(i)];
        if (page->obj)
            continue;
        mu::guarded(ctx, [&] {
            pdf_obj* obj = ownPageObject(ctx, doc, lookupPageObject(ctx, doc, i));
            if (pdf_is_indirect(ctx, obj) && isPageDict(ctx, obj)) {
                page->num = pdf_to_num(ctx, obj);
                page->obj = pdf_resolve_indirect(ctx, obj);
            }
        });
    }
    return pages;
}

} // namespace davu::detail
