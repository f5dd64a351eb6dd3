// Lost page-tree nodes read where the tree needs them (PdfLostTreeNodes.h).
#include "PdfLostTreeNodes.h"
#include "PdfDamagedFile.h"

#include <algorithm>
#include <set>
#include <vector>

#include "PdfObjectSalvage.h"
#include "PdfPerDocument.h"
#include "PdfPageTreeRepair.h"
#include "platform/pdf/PdfDocumentState.h"
#include "platform/pdf/PdfTreePages.h"
#include "platform/pdf/PdfTreeWalk.h"

namespace davu::detail {

namespace {

// A document whose lost nodes have not been read yet.
struct Watch {
    PdfDocumentState* state = nullptr;
    // Whether MuPDF repaired its file on opening: the nodes are read as
    // they would have been then, whenever a lookup meets them.
    bool repairedOnOpening = false;
};

// By MuPDF's document: a lookup knows only that.
PdfPerDocument<Watch>& watched()
{
    static auto* all = new PdfPerDocument<Watch>; // asked by lookups until the process ends
    return *all;
}

// The documents whose lost nodes were read passing over no kid, until
// each is forgotten.
PdfPerDocument<bool>& readWhole()
{
    static auto* all = new PdfPerDocument<bool>; // as watched()
    return *all;
}

Watch watchOf(const pdf_document* doc)
{
    return watched().with(doc, [](Watch* watch) { return watch ? *watch : Watch(); });
}

// Whether MuPDF's way down the tree to page `index` meets a kid that is no
// dictionary: the kids before the one it takes at each node, and that one,
// as a lookup reads them (pageWay). Plain C-style.
bool lostOnTheWay(fz_context* ctx, pdf_document* doc, int index)
{
    return pageWay(ctx, doc, index).lost;
}

// Whether the ways down from `node` of the pages whose skips there run
// from `first` to `last` meet a kid that is no dictionary. Each kid is read
// once for them all: the ways to the pages under a node that take one kid
// are one run of skips, and the way of the last page of a run reads the
// most kids (lostOnTheWay one page at a time read a flat tree of n pages
// n * n / 2 times). A kid naming a node on the way (`entered`) is passed
// over, as a lookup passes it over. Plain C-style.
bool lostOnTheWays(fz_context* ctx, pdf_obj* node, long long first, long long last, std::vector<pdf_obj*>& entered)
{
    if (entered.size() >= size_t(treeWalkDepth) || !pdf_is_dict(ctx, node))
        return false;
    entered.push_back(pdf_resolve_indirect(ctx, node));
    pdf_obj* kids = pdf_dict_get(ctx, node, PDF_NAME(Kids));
    // The skips that reach the next kid start at `from`; it starts at `taken`.
    long long from = first;
    long long taken = 0;
    bool lost = false;
    for (int i = 0, n = pdf_array_len(ctx, kids); i < n && from <= last && !lost; ++i) {
        pdf_obj* kid = pdf_array_get(ctx, kids, i);
        if (!pdf_is_dict(ctx, kid)) {
            lost = true;
            continue;
        }
        const bool branch = isPageTreeBranch(ctx, kid);
        if (branch && std::find(entered.begin(), entered.end(), pdf_resolve_indirect(ctx, kid)) != entered.end())
            continue;
        const long long count = branch ? pdf_dict_get_int(ctx, kid, PDF_NAME(Count)) : 1;
        if (branch) {
            const long long until = std::min(last, taken + count - 1);
            lost = from <= until && lostOnTheWays(ctx, kid, from - taken, until - taken, entered);
        }
        from = std::max(from, taken + count);
        taken += count;
    }
    entered.pop_back();
    return lost;
}

// Whether MuPDF's way down the tree to some page meets a kid that is no
// dictionary: what a lookup of every page would meet. Plain C-style.
bool lostOnTheWayToAny(fz_context* ctx, pdf_document* doc)
{
    const int pages = pdf_count_pages(ctx, doc);
    std::vector<pdf_obj*> entered;
    return pages > 0 && lostOnTheWays(ctx, pageTreeRoot(ctx, doc), 0, pages - 1, entered);
}

// Reads them, once, whatever it finds.
void readLostNodes(fz_context* ctx, const Watch& watch)
{
    PdfDocumentState& state = *watch.state;
    watched().forget(state.doc);
    // On opening the table was MuPDF's: what the completion of a table it
    // repaired since entered (completeRepairedTable) is not read as a node.
    const std::set<int> none;
    const std::set<int>& passedOver = watch.repairedOnOpening ? none : state.enteredBeyondRepair;
    if (readLostPageTreeNodes(ctx, state, passedOver) > 0) {
        mu::guarded(ctx, [&] { settlePageCount(ctx, state.doc); });
        state.damageFound = true;
        state.treeReadLeniently = true;
        if (passedOver.empty())
            readWhole().keep(state.doc, true);
    }
    // A tree MuPDF could not map may map now.
    pagesChanged(state);
}

} // namespace

void watchForLostTreeNodes(PdfDocumentState& state)
{
    // Lookups by place read the nodes on their way from now on; before
    // the first watch there is nothing for them to read.
    setPageLookupHook(readLostNodesOnTheWayTo);
    if (state.doc && state.hasSource())
        watched().keep(state.doc, Watch{&state, state.doc->repair_attempted != 0});
}

void forgetLostTreeNodes(pdf_document* doc)
{
    watched().forget(doc);
    readWhole().forget(doc);
}

void readLostNodesOnTheWayTo(fz_context* ctx, pdf_document* doc, int index)
{
    // A map MuPDF built in place holds every page: no kid of its tree is lost.
    if (watched().none() || !doc || doc->fwd_page_map)
        return;
    const Watch watch = watchOf(doc);
    if (watch.state && lostOnTheWay(ctx, doc, index))
        readLostNodes(ctx, watch);
}

void readLostTreeNodesBeforeWrite(fz_context* ctx, PdfDocumentState& state)
{
    if (watched().none() || !state.doc || state.doc->fwd_page_map)
        return;
    const Watch watch = watchOf(state.doc);
    bool lost = false;
    if (watch.state == &state)
        mu::guarded(ctx, [&] { lost = lostOnTheWayToAny(ctx, state.doc); });
    if (lost)
        readLostNodes(ctx, watch);
}

void readLostTreeNodesNow(fz_context* ctx, PdfDocumentState& state)
{
    const Watch watch = watchOf(state.doc);
    if (watch.state == &state)
        readLostNodes(ctx, watch);
}

bool lostTreeNodesReadWhole(const pdf_document* doc)
{
    return readWhole().with(doc, [](bool* whole) { return whole && *whole; });
}

} // namespace davu::detail
