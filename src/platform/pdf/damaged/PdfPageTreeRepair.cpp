#include "PdfPageTreeRepair.h"
#include "PdfDamagedFile.h"

#include <algorithm>
#include <vector>

#include "platform/pdf/PdfDocumentState.h"
#include "PdfObjectSalvage.h"
#include "platform/pdf/PdfTreePages.h"
#include "platform/pdf/PdfTreeWalk.h"
#include "PdfDamageMending.h"

namespace davu::detail {
namespace {

// Counts the pages under the page tree root by walking it, and writes the
// true /Count into every node on the way back up. Plain C-style: runs under
// fz_try.
int recountPageTree(fz_context* ctx, pdf_obj* root)
{
    int total = 0;
    walkPageTree(ctx, root, [&](const TreeStep& step) {
        if (step.kind != TreeStep::Leave)
            return true;
        if (pdf_dict_get_int(ctx, step.node, PDF_NAME(Count)) != step.pages)
            pdf_dict_put_int(ctx, step.node, PDF_NAME(Count), step.pages);
        total = step.pages;
        return true;
    });
    return total;
}

} // namespace

void settlePageCount(fz_context* ctx, pdf_document* doc)
{
    pdf_obj* pages = pageTreeRoot(ctx, doc);
    const int claimed = pdf_count_pages(ctx, doc);
    if (claimed < 0 || claimed > pdf_xref_len(ctx, doc)
        || (claimed == 0 && pdf_array_len(ctx, pdf_dict_get(ctx, pages, PDF_NAME(Kids))) > 0))
        recountPageTree(ctx, pages);
    pdf_count_pages(ctx, doc);
}

void rebuildPageTree(fz_context* ctx, pdf_document* doc, pdf_obj* pages, char* blank)
{
    pdf_obj* root = pageTreeRoot(ctx, doc);
    if (!pdf_is_dict(ctx, root))
        fz_throw(ctx, FZ_ERROR_GENERIC, "no page tree");
    const int count = pdf_array_len(ctx, pages);
    // The size an empty page takes before the first page that has one.
    fz_rect box = fz_make_rect(0, 0, 595, 842);
    for (int i = 0; i < count; ++i) {
        pdf_obj* own = pdf_dict_get_inheritable(ctx, pdf_array_get(ctx, pages, i), PDF_NAME(MediaBox));
        if (pdf_is_array(ctx, own) && !fz_is_empty_rect(pdf_to_rect(ctx, own))) {
            box = pdf_to_rect(ctx, own);
            break;
        }
    }
    pdf_obj* kids = pdf_new_array(ctx, doc, count);
    const int objects = pdf_xref_len(ctx, doc);
    unsigned char* seen = nullptr;
    fz_var(seen);
    fz_try(ctx)
    {
        seen = static_cast<unsigned char*>(fz_calloc(ctx, size_t(objects) + 1, 1));
        for (int i = 0; i < count; ++i) {
            pdf_obj* page = pdf_array_get(ctx, pages, i);
            if (!pdf_is_dict(ctx, page)) {
                // Nothing is left of it.
                pdf_array_push_drop(ctx, kids, pdf_add_page(ctx, doc, box, 0, nullptr, nullptr));
                if (blank)
                    blank[i] = 1;
                continue;
            }
            // What it inherited becomes its own before its parent changes:
            // a copy, as a dictionary or array held by two objects has its
            // references renumbered once for each when the file is written
            // renumbered, and so names other objects.
            for (pdf_obj* key : inheritedPageKeys) {
                if (pdf_dict_get(ctx, page, key))
                    continue;
                if (pdf_obj* value = pdf_dict_get_inheritable(ctx, page, key))
                    pdf_dict_put_drop(ctx, page, key, pdf_deep_copy_obj(ctx, value));
            }
            if (!pdf_name_eq(ctx, pdf_dict_get(ctx, page, PDF_NAME(Type)), PDF_NAME(Page)))
                pdf_dict_put(ctx, page, PDF_NAME(Type), PDF_NAME(Page));
            pdf_obj* own = pdf_dict_get(ctx, page, PDF_NAME(MediaBox));
            if (pdf_is_array(ctx, own) && !fz_is_empty_rect(pdf_to_rect(ctx, own)))
                box = pdf_to_rect(ctx, own);
            // A page the damaged tree led to at two places is one page
            // object each time: a tree lists every page once. The copy
            // holds none of the first one's dictionaries and arrays (see
            // above).
            const int num = pdf_to_num(ctx, page);
            const bool listed = pdf_is_indirect(ctx, page) && num > 0 && num < objects && seen[num];
            if (pdf_is_indirect(ctx, page) && num > 0 && num < objects)
                seen[num] = 1;
            if (listed)
                pdf_array_push_drop(
                    ctx, kids, pdf_add_object_drop(ctx, doc, pdf_deep_copy_obj(ctx, pdf_resolve_indirect(ctx, page))));
            else
                pdf_array_push(ctx, kids, page);
        }
        for (int i = 0; i < count; ++i)
            pdf_dict_put(ctx, pdf_array_get(ctx, kids, i), PDF_NAME(Parent), root);
        pdf_dict_put(ctx, root, PDF_NAME(Kids), kids);
        pdf_dict_put_int(ctx, root, PDF_NAME(Count), count);
    }
    fz_always(ctx)
    {
        fz_free(ctx, seen);
        pdf_drop_obj(ctx, kids);
    }
    fz_catch(ctx)
    {
        fz_rethrow(ctx);
    }
}

namespace {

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

// A page object the tree no longer reaches (a damaged /Kids entry, a
// damaged node), with the node it names as its parent.
struct Stray {
    int num = 0;
    int parent = 0;
};

// The strays, in the order of their numbers.
std::vector<Stray> strayPages(fz_context* ctx, pdf_document* doc, const std::vector<PdfTreePage>& pages)
{
    int objects = 0;
    if (mu::guarded(ctx, [&] { objects = pdf_xref_len(ctx, doc); }).failed())
        objects = 0;
    std::vector<char> reached(size_t(std::max(objects, 0)) + 1, 0);
    for (const PdfTreePage& page : pages) {
        if (page.obj && page.num > 0 && page.num < objects)
            reached[size_t(page.num)] = 1;
    }
    std::vector<Stray> strays;
    for (int num = 1; num < objects; ++num) {
        if (reached[size_t(num)])
            continue;
        Stray stray{num, 0};
        bool hangs = false;
        mu::guarded(ctx, [&] {
            pdf_obj* obj = pdf_load_object(ctx, doc, num);
            fz_try(ctx)
            {
                hangs = hangsFromPageTree(ctx, obj) && isPageDict(ctx, obj);
                stray.parent = pdf_to_num(ctx, pdf_dict_get(ctx, obj, PDF_NAME(Parent)));
            }
            fz_always(ctx)
            {
                pdf_drop_obj(ctx, obj);
            }
            fz_catch(ctx)
            {
                fz_rethrow(ctx);
            }
        });
        if (hangs)
            strays.push_back(stray);
    }
    return strays;
}

// Where MuPDF's lookups look for each page: every node covers as many
// pages as its /Count claims, from where the kids before it end, and every
// other kid stands for one page.
struct TreeLayout {
    std::vector<int> named; // per page, the object the kid there names (0 for none)
    std::vector<int> owner; // per page, the object of the deepest node whose /Count covers it (0 for none)
    int lastPlace = -1;     // the last page a kid of the tree stands for
};

int claimedPages(fz_context* ctx, pdf_obj* node)
{
    return std::max(0, pdf_dict_get_int(ctx, node, PDF_NAME(Count)));
}

// Plain C-style: runs under fz_try; the caller sizes `layout` for `count`
// pages.
void layOutTree(fz_context* ctx, pdf_obj* root, int count, TreeLayout& layout)
{
    struct Level {
        pdf_obj* node;
        int next; // the page its next kid stands for
    };
    Level levels[treeWalkDepth + 1] = {};
    // Makes `node` the level at `depth` when the walk meets it first.
    const auto reach = [&](pdf_obj* node, int depth) {
        if (levels[depth].node == node)
            return;
        const int start = depth == 0 ? 0 : levels[depth - 1].next;
        levels[depth] = Level{node, start};
        const int claimed = depth == 0 ? count : claimedPages(ctx, node);
        const int end = int(std::min<int64_t>(int64_t(start) + claimed, count));
        for (int i = std::max(start, 0); i < end; ++i)
            layout.owner[size_t(i)] = pdf_to_num(ctx, node);
    };
    const auto onTheWay = [&](pdf_obj* kid, int depth) {
        pdf_obj* node = pdf_resolve_indirect(ctx, kid);
        for (int d = 0; d <= depth; ++d) {
            if (pdf_resolve_indirect(ctx, levels[d].node) == node)
                return true;
        }
        return false;
    };
    walkPageTree(ctx, root, [&](const TreeStep& step) {
        reach(step.node, step.depth);
        Level& level = levels[step.depth];
        switch (step.kind) {
        case TreeStep::Page:
        case TreeStep::Lost: {
            const int at = level.next++;
            if (at >= 0 && at < count) {
                layout.named[size_t(at)] = pdf_is_indirect(ctx, step.kid) ? pdf_to_num(ctx, step.kid) : 0;
                layout.lastPlace = std::max(layout.lastPlace, at);
            }
            break;
        }
        case TreeStep::Again:
        case TreeStep::TooDeep:
            // A node covers what it claims, a page listed again one place;
            // a node on the way to it none: lookups pass it over.
            if (!isPageTreeBranch(ctx, step.kid))
                level.next += 1;
            else if (!onTheWay(step.kid, step.depth))
                level.next += claimedPages(ctx, step.kid);
            break;
        case TreeStep::Leave:
            if (step.depth > 0)
                levels[step.depth - 1].next += claimedPages(ctx, step.node);
            level.node = nullptr;
            break;
        default:
            break;
        }
        return true;
    });
}

// The stray each place gets, among the first `kept`: the one its kid
// names, else the first not placed yet whose parent is the node that
// covers the place, else the first not placed yet. 0 for none.
std::vector<int> placeStrays(const std::vector<PdfTreePage>& pages, const std::vector<Stray>& strays,
                             const TreeLayout& layout, size_t kept)
{
    std::vector<int> placed(kept, 0);
    std::vector<char> used(strays.size(), 0);
    const auto take = [&](size_t i, const auto& fits) {
        for (size_t s = 0; s < strays.size(); ++s) {
            if (!used[s] && fits(strays[s])) {
                used[s] = 1;
                placed[i] = strays[s].num;
                return;
            }
        }
    };
    for (size_t i = 0; i < kept; ++i) {
        if (!pages[i].obj && layout.named[i] > 0)
            take(i, [&](const Stray& s) { return s.num == layout.named[i]; });
    }
    for (size_t i = 0; i < kept; ++i) {
        if (!pages[i].obj && !placed[i] && layout.owner[i] > 0)
            take(i, [&](const Stray& s) { return s.parent == layout.owner[i]; });
    }
    for (size_t i = 0; i < kept; ++i) {
        if (!pages[i].obj && !placed[i])
            take(i, [](const Stray&) { return true; });
    }
    return placed;
}

bool allReadable(const std::vector<PdfTreePage>& pages)
{
    return std::all_of(pages.begin(), pages.end(), [](const PdfTreePage& p) { return p.obj != nullptr; });
}

// Makes the tree the pages at the first `kept` places: the page read
// there, else `placed` there, else an empty page (`blank`). Plain C-style.
void fillPlaces(fz_context* ctx, pdf_document* doc, const std::vector<PdfTreePage>& pages,
                const std::vector<int>& placed, size_t kept, pdf_obj* list, char* blank)
{
    for (size_t i = 0; i < kept; ++i) {
        if (pages[i].obj && pages[i].num > 0)
            pdf_array_push_drop(ctx, list, pdf_new_indirect(ctx, doc, pages[i].num, 0));
        else if (pages[i].obj)
            pdf_array_push_drop(ctx, list, pdf_add_object(ctx, doc, pages[i].obj));
        else if (placed[i])
            pdf_array_push_drop(ctx, list, pdf_new_indirect(ctx, doc, placed[i], 0));
        else
            pdf_array_push(ctx, list, PDF_NULL);
    }
    rebuildPageTree(ctx, doc, list, blank);
}

} // namespace

QList<int> unreadablePages(fz_context* ctx, pdf_document* doc)
{
    QList<int> indices;
    const std::vector<PdfTreePage> pages = readTreePages(ctx, doc);
    for (size_t i = 0; i < pages.size(); ++i) {
        if (!pages[i].obj)
            indices.append(int(i));
    }
    return indices;
}

QList<int> mendPageTree(fz_context* ctx, PdfDocumentState& state)
{
    QList<int> emptied;
    pdf_document* doc = state.doc;
    PageTreeEdit edit(state);
    std::vector<PdfTreePage> pages = readTreePages(ctx, doc);
    int repaired = 0;
    mu::guarded(ctx, [&] { repaired = pdf_was_repaired(ctx, doc); });
    // What MuPDF's reading lost of the file is read again first: pages,
    // tree nodes, their contents.
    if ((repaired || !allReadable(pages)) && salvageObjects(ctx, state) > 0) {
        pagesChanged(state);
        pages = readTreePages(ctx, doc);
    }
    if (pages.empty() || allReadable(pages))
        return emptied;
    const std::vector<Stray> strays = strayPages(ctx, doc, pages);
    TreeLayout layout;
    layout.named.assign(pages.size(), 0);
    layout.owner.assign(pages.size(), 0);
    if (mu::guarded(ctx, [&] { layOutTree(ctx, pageTreeRoot(ctx, doc), int(pages.size()), layout); }).failed())
        return emptied;
    // Pages a /Count too large claims beyond the last kid of the tree have
    // no place in it: they are not kept (no page after them moves).
    int lastRead = -1;
    for (size_t i = 0; i < pages.size(); ++i) {
        if (pages[i].obj)
            lastRead = int(i);
    }
    const size_t kept = size_t(std::max(layout.lastPlace, lastRead) + 1);
    const std::vector<int> placed = placeStrays(pages, strays, layout, kept);
    std::vector<char> blank(kept, 0);
    pdf_obj* list = nullptr;
    nullDanglingReferences(ctx, doc);
    const mu::Caught caught = mu::guarded(ctx, [&] {
        list = pdf_new_array(ctx, doc, int(kept));
        fillPlaces(ctx, doc, pages, placed, kept, list, blank.data());
    });
    mu::guarded(ctx, [&] { pdf_drop_obj(ctx, list); });
    if (caught.failed())
        return emptied;
    for (size_t i = 0; i < blank.size(); ++i) {
        if (blank[i])
            emptied.append(int(i));
    }
    return emptied;
}

} // namespace davu::detail
