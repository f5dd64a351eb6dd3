/*
 * Changes a page tree in place by editing node dictionaries through MuPDF, with a flat list of
 * leaves as the working view. The walk gives each leaf the chain of nodes above it, and the edits
 * use that chain both to find the /Kids array to change and to adjust the counts. The pointers in
 * a leaf are borrowed from the document, so a list describes the tree only as it stood when
 * walked. Inherited attributes are settled separately, by comparing what the old and the new chain
 * would supply.
 */
#include "PdfPageTreeEdits.h"

#include <algorithm>
#include <map>

#include "PdfTreeWalk.h"

namespace davu::detail {

namespace {

// The value of `key` the nearest node of `path` holds, or null.
pdf_obj* inheritedFrom(fz_context* ctx, const std::vector<pdf_obj*>& path, pdf_obj* key)
{
    // The path runs from the root down, so it is searched backwards: a value on the parent hides
    // one on the root.
    for (auto node = path.rbegin(); node != path.rend(); ++node) {
        if (pdf_obj* value = pdf_dict_get(ctx, *node, key))
            return value;
    }
    return nullptr;
}

// Two missing values are equal, and a missing one differs from any present one; only two present
// values reach the comparison.
bool sameValue(fz_context* ctx, pdf_obj* a, pdf_obj* b)
{
    if (!a || !b)
        return a == b;
    return pdf_objcmp(ctx, a, b) == 0;
}

// `value` put as `page`'s own `key`: a reference as it is, a value written
// in a node copied, since a direct object belongs to one container.
void putOwn(fz_context* ctx, pdf_obj* page, pdf_obj* key, pdf_obj* value)
{
    if (pdf_is_indirect(ctx, value))
        pdf_dict_put(ctx, page, key, value);
    else
        pdf_dict_put_drop(ctx, page, key, pdf_deep_copy_obj(ctx, value));
}

void addToCounts(fz_context* ctx, const std::vector<pdf_obj*>& path, int change)
{
    // Counts move by a difference and are not recounted: with -1, a root at 10 and a branch at 4
    // become 9 and 3.
    for (pdf_obj* node : path)
        pdf_dict_put_int(ctx, node, PDF_NAME(Count), pdf_dict_get_int(ctx, node, PDF_NAME(Count)) + change);
}

} // namespace

std::vector<PdfTreeLeaf> treeLeaves(fz_context* ctx, pdf_document* doc)
{
    std::vector<PdfTreeLeaf> leaves;
    pdf_obj* root = pageTreeRoot(ctx, doc);
    if (!pdf_is_dict(ctx, root))
        return leaves;
    const int objects = pdf_xref_len(ctx, doc);
    std::vector<char> seen(size_t(std::max(objects, 0)) + 1, 0);
    const auto firstVisit = [&](pdf_obj* node) {
        // A node written inside /Kids has no number to remember, so only the depth limit bounds
        // it.
        if (!pdf_is_indirect(ctx, node))
            return true;
        const int num = pdf_to_num(ctx, node);
        if (num <= 0 || num >= objects || seen[size_t(num)])
            return false;
        seen[size_t(num)] = 1;
        return true;
    };
    // Marks the root, so that a kid referring back to it is not walked again.
    firstVisit(root);
    // A stack of its own, not recursion: hostile files nest deep.
    std::vector<pdf_obj*> path{root};
    // Holds, for each node of the path, the index of its next kid; both vectors must grow and
    // shrink together.
    std::vector<int> next{0};
    while (!path.empty()) {
        pdf_obj* kids = pdf_dict_get(ctx, path.back(), PDF_NAME(Kids));
        const int at = next.back()++;
        if (at >= pdf_array_len(ctx, kids)) {
            path.pop_back();
            next.pop_back();
            continue;
        }
        pdf_obj* kid = pdf_array_get(ctx, kids, at);
        if (isPageTreeBranch(ctx, kid)) {
            // The depth is tested first: a node refused for depth stays unmarked and can still be
            // walked where it is listed higher up.
            if (path.size() <= size_t(treeWalkDepth) && firstVisit(kid)) {
                path.push_back(kid);
                next.push_back(0);
            }
            continue;
        }
        leaves.push_back(
            PdfTreeLeaf{kid, pdf_is_indirect(ctx, kid) ? pdf_to_num(ctx, kid) : 0, pdf_is_dict(ctx, kid) != 0, path});
    }
    return leaves;
}

bool rewritableNode(fz_context* ctx, pdf_obj* node)
{
    if (!pdf_is_indirect(ctx, node) || !pdf_is_dict(ctx, node)
        || !pdf_is_int(ctx, pdf_dict_get(ctx, node, PDF_NAME(Count))))
        return false;
    pdf_obj* kids = pdf_dict_get(ctx, node, PDF_NAME(Kids));
    if (!pdf_is_array(ctx, kids))
        return false;
    for (int i = 0, n = pdf_array_len(ctx, kids); i < n; ++i) {
        if (!pdf_is_indirect(ctx, pdf_array_get(ctx, kids, i)))
            return false;
    }
    return true;
}

void rewriteEveryNode(fz_context* ctx, pdf_document* doc, const std::vector<PdfTreeLeaf>& leaves)
{
    // A node occurs in the path of every leaf below it, so branches of 3 and 2 pages give their
    // root 5.
    std::map<int, std::pair<pdf_obj*, int>> nodes; // by object: the node, the pages under it
    for (const PdfTreeLeaf& leaf : leaves) {
        for (pdf_obj* node : leaf.path) {
            if (!rewritableNode(ctx, node))
                fz_throw(ctx, FZ_ERROR_GENERIC, "a node reads as a damaged one");
            auto& counted = nodes[pdf_to_num(ctx, node)];
            counted.first = node;
            ++counted.second;
        }
    }
    // Changes start only after every node has passed the check, so a damaged one throws with the
    // tree untouched.
    for (const auto& [num, counted] : nodes) {
        // This alone has the node written again, even where its count is already right.
        pdf_xref_ensure_incremental_object(ctx, doc, num);
        if (pdf_dict_get_int(ctx, counted.first, PDF_NAME(Count)) != counted.second)
            pdf_dict_put_int(ctx, counted.first, PDF_NAME(Count), counted.second);
    }
}

int kidIndex(fz_context* ctx, const PdfTreeLeaf& leaf)
{
    if (leaf.path.empty())
        return -1;
    pdf_obj* kids = pdf_dict_get(ctx, leaf.path.back(), PDF_NAME(Kids));
    for (int i = 0, n = pdf_array_len(ctx, kids); i < n; ++i) {
        // Compares the entry itself, not its object number, which tells apart two listings of one
        // page.
        if (pdf_array_get(ctx, kids, i) == leaf.kid)
            return i;
    }
    return -1;
}

void takeOut(fz_context* ctx, const PdfTreeLeaf& leaf)
{
    const int at = kidIndex(ctx, leaf);
    if (at < 0)
        fz_throw(ctx, FZ_ERROR_GENERIC, "the page is not in its node");
    // The array gives up its reference here, so a caller still needing the borrowed kid must hold
    // one of its own.
    pdf_array_delete(ctx, pdf_dict_get(ctx, leaf.path.back(), PDF_NAME(Kids)), at);
    addToCounts(ctx, leaf.path, -1);
}

PdfTreeLeaf putIn(fz_context* ctx, pdf_document* doc, const std::vector<pdf_obj*>& path, int at, int num)
{
    if (path.empty())
        fz_throw(ctx, FZ_ERROR_GENERIC, "no node to put the page in");
    pdf_obj* parent = path.back();
    pdf_obj* ref = pdf_new_indirect(ctx, doc, num, 0);
    fz_try(ctx)
    {
        pdf_array_insert(ctx, pdf_dict_get(ctx, parent, PDF_NAME(Kids)), ref, at);
        // A page that names its node already, or that nothing can read,
        // stays as the file holds it.
        pdf_obj* named = pdf_dict_get(ctx, ref, PDF_NAME(Parent));
        if (pdf_is_dict(ctx, ref)
            && !(pdf_is_indirect(ctx, named) && pdf_to_num(ctx, named) == pdf_to_num(ctx, parent)))
            pdf_dict_put(ctx, ref, PDF_NAME(Parent), parent);
        addToCounts(ctx, path, 1);
    }
    fz_always(ctx)
    {
        // The array keeps it: the leaf names the entry it holds.
        pdf_drop_obj(ctx, ref);
    }
    fz_catch(ctx)
    {
        fz_rethrow(ctx);
    }
    return PdfTreeLeaf{ref, num, pdf_is_dict(ctx, ref) != 0, path};
}

void keepInherited(fz_context* ctx, pdf_obj* page, const std::vector<pdf_obj*>& oldPath,
                   const std::vector<pdf_obj*>& newPath)
{
    // The media box before the crop box, which defaults to it.
    for (pdf_obj* key : {PDF_NAME(Resources), PDF_NAME(MediaBox), PDF_NAME(CropBox), PDF_NAME(Rotate)}) {
        // The page's own value wins wherever it stands.
        if (pdf_dict_get(ctx, page, key))
            continue;
        pdf_obj* before = inheritedFrom(ctx, oldPath, key);
        if (sameValue(ctx, before, inheritedFrom(ctx, newPath, key)))
            continue;
        if (before) {
            putOwn(ctx, page, key, before);
        } else if (pdf_name_eq(ctx, key, PDF_NAME(Rotate))) {
            // A page new to the tree, put under a node with /Rotate 90, gets 0 here and stays
            // upright.
            pdf_dict_put_int(ctx, page, key, 0);
        } else if (pdf_name_eq(ctx, key, PDF_NAME(CropBox))) {
            // Reads the page's own media box, which an earlier turn of the loop may just have put
            // there.
            if (pdf_obj* media = pdf_dict_get(ctx, page, PDF_NAME(MediaBox)))
                putOwn(ctx, page, key, media);
        }
    }
}

} // namespace davu::detail
