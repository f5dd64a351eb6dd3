#include "PdfCatalogIndex.h"

#include <algorithm>
#include <cstring>
#include <map>

#include "PdfObjectCopier.h"
#include "PdfObjectValue.h"
#include "base/PdfTreeWalk.h"

namespace davu::detail {

namespace {

constexpr int maxTreeDepth = 64; // as deep as the mending reads outlines and name trees
constexpr int mixed = -1;        // a key several destinations with different pages share

using Index = PdfCatalogIndex;

// The page a destination (an array, or a dictionary holding it in /D)
// leads to when it is one of `pages`; else `anywhere`. Plain C-style.
int destinationPage(fz_context* ctx, pdf_obj* dest, const std::unordered_set<int>& pages)
{
    if (pdf_is_dict(ctx, dest))
        dest = pdf_dict_get(ctx, dest, PDF_NAME(D));
    if (!pdf_is_array(ctx, dest) || pdf_array_len(ctx, dest) == 0)
        return Index::anywhere;
    pdf_obj* page = pdf_array_get(ctx, dest, 0);
    return pdf_is_indirect(ctx, page) && pages.count(pdf_to_num(ctx, page)) ? pdf_to_num(ctx, page) : Index::anywhere;
}

void noteKey(std::unordered_map<std::string, int>& keyPages, const std::string& key, int page)
{
    const auto [it, added] = keyPages.emplace(key, page);
    if (!added && it->second != page)
        it->second = mixed;
}

// The catalog's /Dests dictionary, when it is an object of its own (it is
// bound to its copy); else it is copied whole. False when it is.
bool readDestsDictionary(fz_context* ctx, pdf_document* doc, const std::unordered_set<int>& pages, Index& index,
                         std::unordered_map<std::string, int>& keyPages)
{
    pdf_obj* dests = nullptr;
    int num = 0;
    int count = 0;
    if (mu::guarded(ctx, [&] {
            dests = pdf_dict_getp(ctx, pdf_trailer(ctx, doc), "Root/Dests");
            if (pdf_is_indirect(ctx, dests) && pdf_is_dict(ctx, dests)) {
                num = pdf_to_num(ctx, dests);
                count = pdf_dict_len(ctx, dests);
            }
        }).failed())
        return false;
    if (num <= 0)
        return !dests;
    std::vector<std::string> keys(static_cast<size_t>(count));
    std::vector<int> targets(static_cast<size_t>(count), Index::anywhere);
    const mu::Caught caught = mu::guarded(ctx, [&] {
        for (int k = 0; k < count; ++k) {
            keys[size_t(k)] = pdf_to_name(ctx, pdf_dict_get_key(ctx, dests, k));
            targets[size_t(k)] = destinationPage(ctx, pdf_dict_get_val(ctx, dests, k), pages);
        }
    });
    if (caught.failed())
        return false;
    for (int k = 0; k < count; ++k) {
        const int page = targets[size_t(k)];
        (page == Index::anywhere ? index.entriesAnywhere : index.entriesByPage[page]).push_back(k);
        noteKey(keyPages, keys[size_t(k)], page);
    }
    index.entries = std::move(keys);
    index.destsDictionary = num;
    return true;
}

struct TreeWalk {
    fz_context* ctx;
    const std::unordered_set<int>& pages;
    Index& index;
    std::unordered_map<std::string, int>& keyPages;
    std::vector<int> path; // the nodes entered and not yet left, as positions in index.nodes
};

// Reads the name tree node the walk enters: its pairs; false when the tree
// is not one the index can vouch for. Plain C-style.
bool readTreeNode(TreeWalk& walk, const TreeStep& step)
{
    fz_context* ctx = walk.ctx;
    // A kid written inside its node cannot be bound to a copy of its own.
    const int num = pdf_is_indirect(ctx, step.node) ? pdf_to_num(ctx, step.node) : 0;
    pdf_obj* names = pdf_dict_get(ctx, step.node, PDF_NAME(Names));
    if (num <= 0)
        return false;
    const int node = int(walk.index.nodes.size());
    const int pairs = pdf_array_len(ctx, names) / 2;
    const bool tail = pdf_array_len(ctx, names) % 2 != 0;
    walk.index.nodes.push_back(Index::Node{num, walk.path.empty() ? -1 : walk.path.back(), pairs, tail});
    walk.path.push_back(node);
    for (int i = 0; i < pairs; ++i) {
        pdf_obj* key = pdf_array_get(ctx, names, 2 * i);
        const int page = destinationPage(ctx, pdf_array_get(ctx, names, 2 * i + 1), walk.pages);
        const int pair = int(walk.index.pairs.size());
        walk.index.pairs.push_back(Index::Pair{node, i});
        (page == Index::anywhere ? walk.index.pairsAnywhere : walk.index.pairsByPage[page]).push_back(pair);
        // Only string keys name destinations of the tree (namedDestinationKeys).
        if (pdf_is_string(ctx, key))
            noteKey(walk.keyPages, keyBytes(ctx, key), page);
    }
    return true;
}

// Reads the name tree under `root`: false when it is not one the index can
// vouch for (a kid that is no node of its own, one listed twice, a tree too
// deep).
bool readTree(TreeWalk& walk, pdf_obj* root)
{
    fz_context* ctx = walk.ctx;
    bool regular = true;
    const mu::Caught caught = mu::guarded(ctx, [&] {
        walkNameTree(ctx, root, [&](const TreeStep& step) {
            if (step.kind == TreeStep::Enter)
                regular = readTreeNode(walk, step);
            else if (step.kind == TreeStep::Leave)
                walk.path.pop_back();
            else
                regular = false;
            return regular;
        });
    });
    return !caught.failed() && regular;
}

// The /Names /Dests tree, when its root is an object of its own; else it is
// copied whole. False when it is.
bool readNameTree(fz_context* ctx, pdf_document* doc, const std::unordered_set<int>& pages, Index& index,
                  std::unordered_map<std::string, int>& keyPages)
{
    int num = 0;
    pdf_obj* tree = nullptr;
    if (mu::guarded(ctx, [&] {
            tree = pdf_dict_getp(ctx, pdf_trailer(ctx, doc), "Root/Names/Dests");
            if (pdf_is_indirect(ctx, tree) && pdf_is_dict(ctx, tree))
                num = pdf_to_num(ctx, tree);
        }).failed())
        return false;
    if (num <= 0)
        return !tree;
    std::unordered_map<std::string, int> treeKeys = keyPages;
    TreeWalk walk{ctx, pages, index, treeKeys, {}};
    walk.path.reserve(size_t(treeWalkDepth) + 1);
    if (!readTree(walk, tree)) {
        index.nodes.clear();
        index.pairs.clear();
        index.pairsByPage.clear();
        index.pairsAnywhere.clear();
        return false;
    }
    keyPages = std::move(treeKeys);
    index.treeRoot = num;
    return true;
}

// The keys an outline item may hold; what others hold might lead to other
// items (unusualKeysStayApart).
bool isItemKey(fz_context* ctx, pdf_obj* key)
{
    static pdf_obj* const known[] = {PDF_NAME(Title), PDF_NAME(Parent), PDF_NAME(Prev), PDF_NAME(Next),
                                     PDF_NAME(First), PDF_NAME(Last),   PDF_NAME(Count), PDF_NAME(Dest),
                                     PDF_NAME(A),     PDF_NAME(C),      PDF_NAME(F),     PDF_NAME(Type)};
    return std::any_of(std::begin(known), std::end(known), [&](pdf_obj* k) { return pdf_name_eq(ctx, key, k); })
           || !std::strcmp(pdf_to_name(ctx, key), "SE");
}

struct OutlineWalk {
    fz_context* ctx;
    const std::unordered_set<int>& pages;
    const std::unordered_set<int>& pageObjects; // every page and annotation a copy binds
    const std::unordered_map<std::string, int>& keyPages;
    Index& index;
    std::unordered_set<int> seen;
    std::vector<int> unusual; // items holding keys an item does not hold (a damaged file's garbled keys)
};

// The page an item's target leads to, the target as the mending reads it
// (dropLostTarget): a /Dest, a GoTo action's /D, or both, each a page or a
// named destination. `anywhere` when it may stay whatever the pages.
int itemPage(const OutlineWalk& walk, pdf_obj* item)
{
    fz_context* ctx = walk.ctx;
    int page = Index::anywhere;
    int targets = 0;
    bool settled = true; // every target leads to one page
    const auto note = [&](pdf_obj* dest) {
        if (!dest || pdf_is_null(ctx, dest))
            return;
        ++targets;
        int to = Index::anywhere;
        if (pdf_is_name(ctx, dest) || pdf_is_string(ctx, dest)) {
            const auto it = walk.keyPages.find(keyBytes(ctx, dest));
            to = it == walk.keyPages.end() || it->second == mixed ? Index::anywhere : it->second;
        } else if (pdf_is_array(ctx, dest)) {
            to = destinationPage(ctx, dest, walk.pages);
        }
        if (to == Index::anywhere || (page != Index::anywhere && page != to))
            settled = false;
        page = to;
    };
    note(pdf_dict_get(ctx, item, PDF_NAME(Dest)));
    pdf_obj* action = pdf_dict_get(ctx, item, PDF_NAME(A));
    if (pdf_name_eq(ctx, pdf_dict_get(ctx, action, PDF_NAME(S)), PDF_NAME(GoTo)))
        note(pdf_dict_get(ctx, action, PDF_NAME(D)));
    return targets > 0 && settled ? page : Index::anywhere;
}

// Reads the items under `num` (the root, or an item at `parent`) in chain
// order, each with its kids; false when the outline is not one the index
// can vouch for: an item met twice, too deep, or one a copy would not take
// as an item.
bool readItems(OutlineWalk& walk, pdf_document* doc, int num, int parent, int depth)
{
    fz_context* ctx = walk.ctx;
    std::vector<int> chain;
    std::vector<int> targets;
    bool regular = true;
    const mu::Caught caught = mu::guarded(ctx, [&] {
        pdf_obj* ref = pdf_new_indirect(ctx, doc, num, 0);
        pdf_obj* node = nullptr;
        fz_try(ctx) { node = pdf_resolve_indirect(ctx, ref); }
        fz_always(ctx) { pdf_drop_obj(ctx, ref); }
        fz_catch(ctx) { fz_rethrow(ctx); }
        for (pdf_obj* item = pdf_dict_get(ctx, node, PDF_NAME(First)); pdf_is_indirect(ctx, item) && pdf_is_dict(ctx, item);
             item = pdf_dict_get(ctx, item, PDF_NAME(Next))) {
            const int itemNum = pdf_to_num(ctx, item);
            pdf_obj* type = pdf_dict_get(ctx, item, PDF_NAME(Type));
            const bool known = !pdf_name_eq(ctx, type, PDF_NAME(Page)) && !pdf_name_eq(ctx, type, PDF_NAME(Pages))
                               && !walk.pageObjects.count(itemNum) && !walk.seen.count(itemNum);
            if (!known) {
                regular = false;
                return;
            }
            for (int k = 0; k < pdf_dict_len(ctx, item); ++k) {
                if (!isItemKey(ctx, pdf_dict_get_key(ctx, item, k))) {
                    walk.unusual.push_back(itemNum);
                    break;
                }
            }
            walk.seen.insert(itemNum);
            chain.push_back(itemNum);
            targets.push_back(itemPage(walk, item));
        }
    });
    if (caught.failed() || !regular)
        return false;
    if (!chain.empty() && depth >= maxTreeDepth - 1)
        return false;
    for (size_t i = 0; i < chain.size(); ++i) {
        const int item = int(walk.index.items.size());
        walk.index.items.push_back(Index::Item{chain[i], parent, targets[i]});
        if (!readItems(walk, doc, chain[i], item, depth + 1))
            return false;
    }
    return true;
}

// Whether `value` leads, through the objects it refers to, to an outline
// item (one of `items`), or refers to more objects than are looked at:
// a copy of it would then copy items of its own. Objects a copy binds
// (pages, annotations) are not entered. Plain C-style: runs under fz_try.
bool reachesItems(fz_context* ctx, pdf_obj* value, const OutlineWalk& walk, std::unordered_set<int>& visited)
{
    constexpr size_t maxVisited = 256;
    if (pdf_is_indirect(ctx, value)) {
        const int num = pdf_to_num(ctx, value);
        if (walk.seen.count(num))
            return true;
        if (walk.pageObjects.count(num) || !visited.insert(num).second)
            return false;
        if (visited.size() > maxVisited)
            return true;
        value = pdf_resolve_indirect(ctx, value);
    }
    if (pdf_is_array(ctx, value)) {
        for (int i = 0; i < pdf_array_len(ctx, value); ++i) {
            if (reachesItems(ctx, pdf_array_get(ctx, value, i), walk, visited))
                return true;
        }
    } else if (pdf_is_dict(ctx, value)) {
        for (int k = 0; k < pdf_dict_len(ctx, value); ++k) {
            if (reachesItems(ctx, pdf_dict_get_val(ctx, value, k), walk, visited))
                return true;
        }
    }
    return false;
}

// Items with keys an item does not hold are indexed like the others when
// what those keys hold leads to no item: copied with the item, it makes no
// item of its own. Else the outline is copied whole.
bool unusualKeysStayApart(fz_context* ctx, pdf_document* doc, const OutlineWalk& walk)
{
    bool apart = true;
    std::unordered_set<int> visited;
    const mu::Caught caught = mu::guarded(ctx, [&] {
        for (int num : walk.unusual) {
            pdf_obj* item = pdf_load_object(ctx, doc, num);
            fz_try(ctx)
            {
                for (int k = 0; apart && k < pdf_dict_len(ctx, item); ++k) {
                    if (!isItemKey(ctx, pdf_dict_get_key(ctx, item, k)))
                        apart = !reachesItems(ctx, pdf_dict_get_val(ctx, item, k), walk, visited);
                }
            }
            fz_always(ctx) { pdf_drop_obj(ctx, item); }
            fz_catch(ctx) { fz_rethrow(ctx); }
            if (!apart)
                return;
        }
    });
    return !caught.failed() && apart;
}

void readOutline(fz_context* ctx, pdf_document* doc, const std::unordered_set<int>& pages,
                 const std::unordered_set<int>& pageObjects, const std::unordered_map<std::string, int>& keyPages,
                 Index& index)
{
    int num = 0;
    bool known = true;
    mu::guarded(ctx, [&] {
        pdf_obj* root = pdf_dict_getp(ctx, pdf_trailer(ctx, doc), "Root/Outlines");
        if (!pdf_is_indirect(ctx, root) || !pdf_is_dict(ctx, root))
            return;
        num = pdf_to_num(ctx, root);
        for (int k = 0; k < pdf_dict_len(ctx, root); ++k) {
            pdf_obj* key = pdf_dict_get_key(ctx, root, k);
            known = known
                    && (pdf_name_eq(ctx, key, PDF_NAME(Type)) || pdf_name_eq(ctx, key, PDF_NAME(First))
                        || pdf_name_eq(ctx, key, PDF_NAME(Last)) || pdf_name_eq(ctx, key, PDF_NAME(Count)));
        }
    });
    if (num <= 0 || !known)
        return;
    OutlineWalk walk{ctx, pages, pageObjects, keyPages, index, {}};
    walk.seen.insert(num);
    if (!readItems(walk, doc, num, -1, 0) || !unusualKeysStayApart(ctx, doc, walk)) {
        index.items.clear();
        return;
    }
    std::vector<char> marked(index.items.size(), 0);
    for (size_t i = 0; i < index.items.size(); ++i) {
        const Index::Item& item = index.items[i];
        if (item.page != Index::anywhere) {
            index.itemsByPage[item.page].push_back(int(i));
            continue;
        }
        // What stays in every copy, with the items holding it.
        for (int at = int(i); at >= 0 && !marked[size_t(at)]; at = index.items[size_t(at)].parent) {
            marked[size_t(at)] = 1;
            index.itemsAnywhere.push_back(at);
        }
    }
    index.outlineRoot = num;
}

// A copy of the dictionary `num` of `src` in `dst` without the keys
// `skipped` says to leave out, made object `dstNum`. Plain C-style.
template <typename Skipped>
pdf_obj* copyDictionary(fz_context* ctx, PdfObjectCopier& copier, pdf_document* src, pdf_document* dst, int num,
                        int dstNum, Skipped skipped)
{
    pdf_obj* ref = pdf_new_indirect(ctx, src, num, 0);
    pdf_obj* from = nullptr;
    pdf_obj* made = nullptr;
    fz_var(made);
    fz_try(ctx)
    {
        from = pdf_resolve_indirect(ctx, ref);
        made = pdf_new_dict(ctx, dst, pdf_dict_len(ctx, from));
        for (int k = 0; k < pdf_dict_len(ctx, from); ++k) {
            pdf_obj* key = pdf_dict_get_key(ctx, from, k);
            if (!skipped(key))
                pdf_dict_put_drop(ctx, made, key, copier.copy(pdf_dict_get_val(ctx, from, k)));
        }
        pdf_update_object(ctx, dst, dstNum, made);
    }
    fz_always(ctx) { pdf_drop_obj(ctx, ref); }
    fz_catch(ctx)
    {
        pdf_drop_obj(ctx, made);
        fz_rethrow(ctx);
    }
    pdf_drop_obj(ctx, made);
    return pdf_load_object(ctx, dst, dstNum); // the caller drops it
}

// The indices in `anywhere` and in `byPage` under each kept page, in order.
std::vector<int> staying(const std::vector<int>& anywhere, const std::unordered_map<int, std::vector<int>>& byPage,
                         const std::unordered_set<int>& kept)
{
    std::vector<int> out = anywhere;
    for (int page : kept) {
        if (const auto it = byPage.find(page); it != byPage.end())
            out.insert(out.end(), it->second.begin(), it->second.end());
    }
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

mu::Caught copyDestsDictionary(fz_context* ctx, PdfObjectCopier& copier, pdf_document* src, pdf_document* dst,
                               const Index& index, const std::unordered_set<int>& kept)
{
    const std::vector<int> entries = staying(index.entriesAnywhere, index.entriesByPage, kept);
    return mu::guarded(ctx, [&] {
        pdf_obj* from = pdf_load_object(ctx, src, index.destsDictionary);
        pdf_obj* made = nullptr;
        pdf_obj* ref = nullptr;
        fz_var(made);
        fz_var(ref);
        fz_try(ctx)
        {
            made = pdf_new_dict(ctx, dst, int(entries.size()));
            for (int k : entries) {
                const char* key = index.entries[size_t(k)].c_str();
                if (pdf_obj* value = pdf_dict_gets(ctx, from, key))
                    pdf_dict_puts_drop(ctx, made, key, copier.copy(value));
            }
            ref = pdf_add_object(ctx, dst, made);
            copier.bind(index.destsDictionary, pdf_to_num(ctx, ref));
        }
        fz_always(ctx)
        {
            pdf_drop_obj(ctx, ref);
            pdf_drop_obj(ctx, made);
            pdf_drop_obj(ctx, from);
        }
        fz_catch(ctx) { fz_rethrow(ctx); }
    });
}

mu::Caught copyNameTree(fz_context* ctx, PdfObjectCopier& copier, pdf_document* src, pdf_document* dst,
                        const Index& index, const std::unordered_set<int>& kept)
{
    const std::vector<int> pairs = staying(index.pairsAnywhere, index.pairsByPage, kept);
    // The nodes holding what stays, and those above them; the root always.
    std::vector<int> made(index.nodes.size(), 0);
    std::map<int, std::vector<int>> pairsOf; // node, its pairs that stay
    std::map<int, std::vector<int>> kidsOf;  // node, its kids that stay
    std::vector<int> needed{0};
    for (int p : pairs)
        pairsOf[index.pairs[size_t(p)].node].push_back(index.pairs[size_t(p)].index);
    std::vector<char> marked(index.nodes.size(), 0);
    marked[0] = 1;
    for (const auto& [node, held] : pairsOf) {
        for (int at = node; at >= 0 && !marked[size_t(at)]; at = index.nodes[size_t(at)].parent) {
            marked[size_t(at)] = 1;
            needed.push_back(at);
        }
    }
    std::sort(needed.begin(), needed.end());
    for (int node : needed) {
        if (node > 0)
            kidsOf[index.nodes[size_t(node)].parent].push_back(node);
    }
    return mu::guarded(ctx, [&] {
        for (int node : needed) {
            made[size_t(node)] = pdf_create_object(ctx, dst);
            copier.bind(index.nodes[size_t(node)].num, made[size_t(node)]);
        }
        for (int node : needed) {
            const int num = index.nodes[size_t(node)].num;
            pdf_obj* copy = copyDictionary(ctx, copier, src, dst, num, made[size_t(node)], [&](pdf_obj* key) {
                return pdf_name_eq(ctx, key, PDF_NAME(Names)) || pdf_name_eq(ctx, key, PDF_NAME(Kids));
            });
            fz_try(ctx)
            {
                pdf_obj* from = pdf_load_object(ctx, src, num);
                fz_try(ctx)
                {
                    pdf_obj* names = pdf_dict_get(ctx, from, PDF_NAME(Names));
                    if (names) {
                        pdf_obj* out = pdf_dict_put_array(ctx, copy, PDF_NAME(Names), 2);
                        if (const auto it = pairsOf.find(node); it != pairsOf.end()) {
                            for (int i : it->second) {
                                pdf_array_push_drop(ctx, out, copier.copy(pdf_array_get(ctx, names, 2 * i)));
                                pdf_array_push_drop(ctx, out, copier.copy(pdf_array_get(ctx, names, 2 * i + 1)));
                            }
                        }
                        // A damaged leaf's last key without a value stays
                        // after the pairs, as the mending of a whole copy leaves it.
                        if (index.nodes[size_t(node)].tail)
                            pdf_array_push_drop(ctx, out,
                                                copier.copy(pdf_array_get(ctx, names, pdf_array_len(ctx, names) - 1)));
                    }
                    if (pdf_dict_get(ctx, from, PDF_NAME(Kids))) {
                        pdf_obj* out = pdf_dict_put_array(ctx, copy, PDF_NAME(Kids), 2);
                        if (const auto it = kidsOf.find(node); it != kidsOf.end()) {
                            for (int kid : it->second)
                                pdf_array_push_drop(ctx, out, pdf_new_indirect(ctx, dst, made[size_t(kid)], 0));
                        }
                    }
                }
                fz_always(ctx) { pdf_drop_obj(ctx, from); }
                fz_catch(ctx) { fz_rethrow(ctx); }
            }
            fz_always(ctx) { pdf_drop_obj(ctx, copy); }
            fz_catch(ctx) { fz_rethrow(ctx); }
        }
    });
}
// Links one copied outline item to its parent and its neighbours (object
// numbers; 0 for none). Plain C-style: runs under fz_try.
void linkOutlineItem(fz_context* ctx, pdf_document* dst, int itemNum, int parent, int prev, int next)
{
    pdf_obj* item = pdf_load_object(ctx, dst, itemNum);
    fz_try(ctx)
    {
        pdf_dict_put_drop(ctx, item, PDF_NAME(Parent), pdf_new_indirect(ctx, dst, parent, 0));
        if (prev > 0)
            pdf_dict_put_drop(ctx, item, PDF_NAME(Prev), pdf_new_indirect(ctx, dst, prev, 0));
        if (next > 0)
            pdf_dict_put_drop(ctx, item, PDF_NAME(Next), pdf_new_indirect(ctx, dst, next, 0));
    }
    fz_always(ctx) { pdf_drop_obj(ctx, item); }
    fz_catch(ctx) { fz_rethrow(ctx); }
}


mu::Caught copyOutline(fz_context* ctx, PdfObjectCopier& copier, pdf_document* src, pdf_document* dst,
                       const Index& index, const std::unordered_set<int>& kept)
{
    // The items that may stay: those leading to a kept page, those that
    // stay whatever the pages, and the items holding them.
    std::vector<char> marked(index.items.size(), 0);
    std::vector<int> needed;
    for (int item : index.itemsAnywhere) {
        marked[size_t(item)] = 1;
        needed.push_back(item);
    }
    for (int page : kept) {
        const auto it = index.itemsByPage.find(page);
        if (it == index.itemsByPage.end())
            continue;
        for (int item : it->second) {
            for (int at = item; at >= 0 && !marked[size_t(at)]; at = index.items[size_t(at)].parent) {
                marked[size_t(at)] = 1;
                needed.push_back(at);
            }
        }
    }
    std::sort(needed.begin(), needed.end());
    std::map<int, std::vector<int>> kidsOf; // -1 for the root
    for (int item : needed)
        kidsOf[index.items[size_t(item)].parent].push_back(item);
    std::vector<int> made(index.items.size(), 0);
    int root = 0;
    const auto chainKey = [ctx](pdf_obj* key) {
        return pdf_name_eq(ctx, key, PDF_NAME(Parent)) || pdf_name_eq(ctx, key, PDF_NAME(Prev))
               || pdf_name_eq(ctx, key, PDF_NAME(Next)) || pdf_name_eq(ctx, key, PDF_NAME(First))
               || pdf_name_eq(ctx, key, PDF_NAME(Last));
    };
    return mu::guarded(ctx, [&] {
        root = pdf_create_object(ctx, dst);
        copier.bind(index.outlineRoot, root);
        for (int item : needed) {
            made[size_t(item)] = pdf_create_object(ctx, dst);
            copier.bind(index.items[size_t(item)].num, made[size_t(item)]);
        }
        pdf_drop_obj(ctx, copyDictionary(ctx, copier, src, dst, index.outlineRoot, root, chainKey));
        for (int item : needed)
            pdf_drop_obj(ctx, copyDictionary(ctx, copier, src, dst, index.items[size_t(item)].num, made[size_t(item)], chainKey));
        // Each node's chain as the mending reads it; it links them again.
        for (const auto& [parent, kids] : kidsOf) {
            const int node = parent < 0 ? root : made[size_t(parent)];
            pdf_obj* holder = pdf_load_object(ctx, dst, node);
            fz_try(ctx)
            {
                for (size_t k = 0; k < kids.size(); ++k) {
                    const int prev = k > 0 ? made[size_t(kids[k - 1])] : 0;
                    const int next = k + 1 < kids.size() ? made[size_t(kids[k + 1])] : 0;
                    linkOutlineItem(ctx, dst, made[size_t(kids[k])], node, prev, next);
                }
                pdf_dict_put_drop(ctx, holder, PDF_NAME(First), pdf_new_indirect(ctx, dst, made[size_t(kids.front())], 0));
                pdf_dict_put_drop(ctx, holder, PDF_NAME(Last), pdf_new_indirect(ctx, dst, made[size_t(kids.back())], 0));
            }
            fz_always(ctx) { pdf_drop_obj(ctx, holder); }
            fz_catch(ctx) { fz_rethrow(ctx); }
        }
    });
}

} // namespace

void readCatalogIndex(fz_context* ctx, pdf_document* doc, const std::unordered_set<int>& pages,
                      const std::unordered_set<int>& pageObjects, PdfCatalogIndex& index)
{
    std::unordered_map<std::string, int> keyPages;
    const bool dictionaryRead = readDestsDictionary(ctx, doc, pages, index, keyPages);
    const bool treeRead = readNameTree(ctx, doc, pages, index, keyPages);
    // Where destinations are copied whole, which of them stay is the
    // mending's to say: the index cannot tell where a name leads, and an
    // item naming one is copied whatever the pages.
    if (!dictionaryRead || !treeRead)
        keyPages.clear();
    readOutline(ctx, doc, pages, pageObjects, keyPages, index);
}

mu::Caught copyCatalogPart(fz_context* ctx, PdfObjectCopier& copier, pdf_document* src, pdf_document* dst,
                           const PdfCatalogIndex& index, const std::unordered_set<int>& kept)
{
    mu::Caught caught;
    if (index.destsDictionary > 0)
        caught = copyDestsDictionary(ctx, copier, src, dst, index, kept);
    if (!caught.failed() && index.treeRoot > 0)
        caught = copyNameTree(ctx, copier, src, dst, index, kept);
    if (!caught.failed() && index.outlineRoot > 0)
        caught = copyOutline(ctx, copier, src, dst, index, kept);
    return caught;
}

} // namespace davu::detail
