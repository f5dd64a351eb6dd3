#include "PdfPageTreeRepair.h"

#include <algorithm>
#include <vector>

#include "PdfDocumentState.h"
#include "PdfPageScan.h"
#include "PdfTreeWalk.h"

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

// The places the page tree has for pages: every kid that is not a node
// itself, damaged or not. A node reached again (a tree that loops) adds
// nothing. `numbers`, when given, gets the object each place names (0 for
// none), in order. Plain C-style: runs under fz_try; the caller owns
// `numbers`.
int countPagePlaces(fz_context* ctx, pdf_obj* root, std::vector<int>* numbers)
{
    int places = 0;
    walkPageTree(ctx, root, [&](const TreeStep& step) {
        if (step.kind == TreeStep::Page || step.kind == TreeStep::Lost) {
            if (numbers)
                numbers->push_back(pdf_is_indirect(ctx, step.kid) ? pdf_to_num(ctx, step.kid) : 0);
        } else if (step.kind == TreeStep::Leave) {
            places = step.places;
        }
        return true;
    });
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
        for (pdf_obj* key : inheritedPageKeys) {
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


// Where the lost pages go: a page whose place in /Kids still names it goes
// back to that place (placed[i]); the others (`used` tells which) fill the
// places left, in order.
struct StrayPlacing {
    std::vector<int> strays; // pages the tree no longer reaches, in the order of their numbers
    std::vector<int> placed; // per place, the stray that goes back there (0 for none)
    std::vector<char> used;  // per stray, whether it has its place
};

// Page objects the tree no longer reaches (a damaged /Kids entry, a /Count
// too small), in the order of their numbers.
std::vector<int> strayPages(fz_context* ctx, pdf_document* doc, const std::vector<PdfTreePage>& pages)
{
    int objects = 0;
    if (mu::guarded(ctx, [&] { objects = pdf_xref_len(ctx, doc); }).failed())
        objects = 0;
    std::vector<char> reached(size_t(std::max(objects, 0)) + 1, 0);
    for (const PdfTreePage& page : pages) {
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
    return strays;
}

// The strays that go back to the place that still names them, of the
// first `kept` places; `named` is what each place names.
void placeNamedStrays(StrayPlacing& placing, const std::vector<PdfTreePage>& pages, const std::vector<int>& named,
                      size_t kept)
{
    placing.placed.assign(kept, 0);
    placing.used.assign(placing.strays.size(), 0);
    for (size_t i = 0; i < kept; ++i) {
        if (pages[i].obj || i >= named.size())
            continue;
        const auto at = std::find(placing.strays.begin(), placing.strays.end(), named[i]);
        const size_t s = size_t(at - placing.strays.begin());
        if (at != placing.strays.end() && !placing.used[s]) {
            placing.used[s] = 1;
            placing.placed[i] = *at;
        }
    }
}

// The media box an empty first page takes: that of the first page that can
// be read, else A4.
fz_rect firstPageBox(fz_context* ctx, const std::vector<PdfTreePage>& pages)
{
    for (const PdfTreePage& page : pages) {
        pdf_obj* own = page.obj ? pdf_dict_get_inheritable(ctx, page.obj, PDF_NAME(MediaBox)) : nullptr;
        if (pdf_is_array(ctx, own) && !fz_is_empty_rect(pdf_to_rect(ctx, own)))
            return pdf_to_rect(ctx, own);
    }
    return fz_make_rect(0, 0, 595, 842);
}

// Pushes onto `places` a page for each of the first `kept` places: the page
// read there, else a stray, else an empty page the size of the page before
// (`blank` marks those). Plain C-style: runs under fz_try.
void fillPlaces(fz_context* ctx, pdf_document* doc, const std::vector<PdfTreePage>& pages, StrayPlacing& placing,
                pdf_obj* places, char* blank)
{
    const size_t kept = placing.placed.size();
    size_t next = 0;
    fz_rect box = firstPageBox(ctx, pages);
    for (size_t i = 0; i < kept; ++i) {
        const int placed = placing.placed[i];
        pdf_obj* ref = nullptr;
        if (pages[i].obj && pages[i].num > 0) {
            ref = pdf_new_indirect(ctx, doc, pages[i].num, 0);
        } else if (pages[i].obj) {
            ref = pdf_add_object(ctx, doc, pages[i].obj);
        } else if (placed || (next = nextUnused(placing.used, next)) < placing.strays.size()) {
            const int num = placed ? placed : placing.strays[next];
            if (!placed)
                placing.used[next] = 1;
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
    const std::vector<PdfTreePage> pages = readTreePages(ctx, doc);
    if (std::all_of(pages.begin(), pages.end(), [](const PdfTreePage& p) { return p.obj != nullptr; }))
        return emptied;
    StrayPlacing placing;
    placing.strays = strayPages(ctx, doc, pages);
    pdf_obj* root = nullptr;
    std::vector<int> named; // what each place of the tree names
    int places = 0;
    named.reserve(pages.size());
    mu::Caught caught = mu::guarded(ctx, [&] {
        root = pageTreeRoot(ctx, doc);
        if (!pdf_is_dict(ctx, root))
            fz_throw(ctx, FZ_ERROR_GENERIC, "no page tree");
        places = countPagePlaces(ctx, root, &named);
    });
    if (caught.failed())
        return emptied;
    // Pages a /Count too large claims have no place in the tree: they are
    // not kept.
    placeNamedStrays(placing, pages, named, std::min(pages.size(), size_t(places)));
    std::vector<char> blank(pages.size(), 0);
    pdf_obj* list = nullptr;
    caught = mu::guarded(ctx, [&] {
        list = pdf_new_array(ctx, doc, int(placing.placed.size()));
        fillPlaces(ctx, doc, pages, placing, list, blank.data());
        flattenPageTree(ctx, root, list);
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
