// Lost page-tree nodes read where the tree needs them (PdfLostTreeNodes.h).
#include "PdfLostTreeNodes.h"

#include "PdfObjectSalvage.h"
#include "PdfPerDocument.h"
#include "PdfPageTreeRepair.h"
#include "platform/pdf/PdfDocumentState.h"
#include "platform/pdf/PdfTreeWalk.h"

namespace davu::detail {

namespace {

// The documents whose lost nodes have not been read yet, by MuPDF's
// document: a lookup knows only that.
PdfPerDocument<PdfDocumentState*>& watched()
{
    static auto* all = new PdfPerDocument<PdfDocumentState*>; // asked by lookups until the process ends
    return *all;
}

PdfDocumentState* watcherOf(const pdf_document* doc)
{
    return watched().with(doc, [](PdfDocumentState** state) { return state ? *state : nullptr; });
}

// Whether MuPDF's way down the tree to page `index` meets a kid that is no
// dictionary: the kids before the one it takes at each node, and that one,
// as MuPDF's lookup reads them. Plain C-style.
bool lostOnTheWay(fz_context* ctx, pdf_document* doc, int index)
{
    pdf_obj* node = pageTreeRoot(ctx, doc);
    int skip = index;
    for (int depth = 0; depth < treeWalkDepth && pdf_is_dict(ctx, node); ++depth) {
        pdf_obj* kids = pdf_dict_get(ctx, node, PDF_NAME(Kids));
        pdf_obj* next = nullptr;
        for (int i = 0, n = pdf_array_len(ctx, kids); i < n && !next; ++i) {
            pdf_obj* kid = pdf_array_get(ctx, kids, i);
            if (!pdf_is_dict(ctx, kid))
                return true;
            if (isPageTreeBranch(ctx, kid)) {
                const int count = pdf_dict_get_int(ctx, kid, PDF_NAME(Count));
                if (skip < count)
                    next = kid;
                else
                    skip -= count;
            } else if (skip-- == 0) {
                return false;
            }
        }
        node = next;
    }
    return false;
}

// Reads them, once, whatever it finds.
void readLostNodes(fz_context* ctx, PdfDocumentState& state)
{
    forgetLostTreeNodes(state.doc);
    if (readLostPageTreeNodes(ctx, state) > 0) {
        mu::guarded(ctx, [&] { settlePageCount(ctx, state.doc); });
        state.damageFound = true;
        state.treeReadLeniently = true;
    }
    // A tree MuPDF could not map may map now.
    pagesChanged(state);
}

} // namespace

void watchForLostTreeNodes(PdfDocumentState& state)
{
    if (state.doc && state.hasSource())
        watched().keep(state.doc, &state);
}

void forgetLostTreeNodes(pdf_document* doc)
{
    watched().forget(doc);
}

void readLostNodesOnTheWayTo(fz_context* ctx, pdf_document* doc, int index)
{
    // A map MuPDF built in place holds every page: no kid of its tree is lost.
    if (watched().none() || !doc || doc->fwd_page_map)
        return;
    PdfDocumentState* state = watcherOf(doc);
    if (state && lostOnTheWay(ctx, doc, index))
        readLostNodes(ctx, *state);
}

void readLostTreeNodesNow(fz_context* ctx, PdfDocumentState& state)
{
    if (watcherOf(state.doc) == &state)
        readLostNodes(ctx, state);
}

} // namespace davu::detail
