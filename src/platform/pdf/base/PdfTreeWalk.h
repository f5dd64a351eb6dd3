#pragma once

// Internal to src/platform/pdf: the one walk over the trees a document keeps
// in /Kids arrays, its page tree and its name and number trees. Whoever
// needs such a tree's shape takes it from here, so every reader bounds a
// hostile tree the same way: each node is walked once however often the
// tree lists it (a node listed twice, or a loop), each page counted once,
// and no deeper than any sound tree nests.

#include <type_traits>

#include "MuContext.h"

namespace davu::detail {

// What a walk meets, in order.
struct TreeStep {
    enum Kind {
        Enter,   // name and number trees: a node, before its kids
        Page,    // page trees: a dictionary that is no tree node, a page whatever its /Type says
        Lost,    // a kid that is no dictionary: an object that does not parse, the debris of a reference
        Again,   // a node met before: not walked again; or a page met before
        TooDeep, // a node nested deeper than treeWalkDepth: not walked
        Leave,   // every kid of `node` has been met
    };
    Kind kind = Page;
    pdf_obj* node = nullptr;   // the node entered or left, or whose kid this is (borrowed)
    int index = -1;            // the kid's index in the node's /Kids; for Enter and Leave the node's in its parent's
    pdf_obj* kid = nullptr;    // the kid (borrowed); null for Enter and Leave
    pdf_obj* parent = nullptr; // for Enter and Leave: the node's parent; null for the root
    int depth = 0;             // the node's depth; the root's is 0
    int pages = 0;             // for Leave: the Page steps under the node
    int places = 0;            // for Leave: the Page and Lost steps under the node
};

constexpr int treeWalkDepth = 64; // deeper trees are damaged or hostile

enum class TreeKind {
    Pages, // a node is a dictionary typed /Pages (untyped: with /Kids and no /MediaBox); other dictionaries are pages
    Names, // every dictionary is a node (its entries in /Names or /Nums)
};

// A page tree node, as MuPDF's page lookups take one: a dictionary typed
// /Pages, or untyped with /Kids and no /MediaBox. Any other kid stands for
// one page, whatever it is.
bool isPageTreeBranch(fz_context* ctx, pdf_obj* obj);

// The catalog's page tree root, or null.
pdf_obj* pageTreeRoot(fz_context* ctx, pdf_document* doc);

using TreeVisit = bool (*)(void* visitor, const TreeStep& step);

// Walks the tree under `root` (in the document it belongs to), calling `visit(visitor, step)` for each step;
// a visit that returns false ends the walk there. A root that is no
// dictionary has no steps. Plain C-style: throws MuPDF errors, the visit's
// included; what the walk holds is freed either way.
void walkTree(fz_context* ctx, pdf_obj* root, TreeKind kind, TreeVisit visit, void* visitor);

// The same with any callable `bool(const TreeStep&)`.
template <typename Visit>
void walkTree(fz_context* ctx, pdf_obj* root, TreeKind kind, Visit&& visit)
{
    using V = std::remove_reference_t<Visit>;
    walkTree(
        ctx, root, kind, [](void* v, const TreeStep& step) -> bool { return (*static_cast<V*>(v))(step); },
        const_cast<void*>(static_cast<const void*>(&visit)));
}

template <typename Visit>
void walkPageTree(fz_context* ctx, pdf_obj* root, Visit&& visit)
{
    walkTree(ctx, root, TreeKind::Pages, visit);
}

template <typename Visit>
void walkNameTree(fz_context* ctx, pdf_obj* root, Visit&& visit)
{
    walkTree(ctx, root, TreeKind::Names, visit);
}

// Every pair of a name tree (`pairs` is /Names) or number tree (/Nums), in
// order: `entry(key, value)`, both borrowed. A last key without a value is
// no pair. Plain C-style, as walkTree.
template <typename Entry>
void forEachTreeEntry(fz_context* ctx, pdf_obj* root, pdf_obj* pairs, Entry&& entry)
{
    walkNameTree(ctx, root, [&](const TreeStep& step) {
        if (step.kind != TreeStep::Enter)
            return true;
        pdf_obj* list = pdf_dict_get(ctx, step.node, pairs);
        for (int i = 0, n = pdf_array_len(ctx, list); i + 1 < n; i += 2)
            entry(pdf_array_get(ctx, list, i), pdf_array_get(ctx, list, i + 1));
        return true;
    });
}

} // namespace davu::detail
