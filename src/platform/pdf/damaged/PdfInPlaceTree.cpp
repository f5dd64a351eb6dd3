#include "PdfInPlaceTree.h"

#include <algorithm>
#include <deque>
#include <map>
#include <set>

#include "platform/pdf/PdfDocument.h"
#include "platform/pdf/PdfDocumentState.h"
#include "platform/pdf/PdfPageTreeEdits.h"
#include "platform/pdf/PdfTreeWalk.h"

namespace davu::detail {

namespace {

PdfStatus notInPlace(const char* why)
{
    return PdfStatus::failure(pdfError(PdfErrorCode::Failed, QStringLiteral("not in place: ") + QLatin1String(why)));
}

int normalised(int degrees)
{
    return ((degrees % 360) + 360) % 360;
}

// Where each page the document showed stands in the tree: its leaf, and a
// key that orders it among the leaves. A page by its object (the k-th place
// of an object listed twice at its k-th leaf); a run of pages without one
// (which the document could not read) at the leaves no page took between
// its neighbours' leaves, when there are as many; else at no leaf, keyed
// between its neighbours.
struct ShownPlaces {
    std::vector<int> leaf;
    std::vector<double> key;
};

ShownPlaces placesOf(const std::vector<PdfTreeLeaf>& leaves, const std::vector<int>& shown)
{
    ShownPlaces places{std::vector<int>(shown.size(), -1), std::vector<double>(shown.size(), 0)};
    std::map<int, std::deque<int>> byNum;
    for (size_t l = 0; l < leaves.size(); ++l) {
        if (leaves[l].num > 0)
            byNum[leaves[l].num].push_back(int(l));
    }
    std::vector<char> taken(leaves.size(), 0);
    for (size_t i = 0; i < shown.size(); ++i) {
        const auto it = shown[i] > 0 ? byNum.find(shown[i]) : byNum.end();
        if (it == byNum.end() || it->second.empty())
            continue;
        places.leaf[i] = it->second.front();
        it->second.pop_front();
        taken[size_t(places.leaf[i])] = 1;
    }
    for (size_t i = 0; i < shown.size();) {
        if (places.leaf[i] >= 0) {
            places.key[i] = places.leaf[i];
            ++i;
            continue;
        }
        size_t end = i;
        while (end < shown.size() && places.leaf[end] < 0)
            ++end;
        const int low = i > 0 ? places.leaf[i - 1] : -1;
        const int high = end < shown.size() ? places.leaf[end] : int(leaves.size());
        std::vector<int> free;
        for (int l = low + 1; l < high; ++l) {
            if (!taken[size_t(l)])
                free.push_back(l);
        }
        const size_t run = end - i;
        for (size_t k = 0; k < run; ++k) {
            if (free.size() == run) {
                places.leaf[i + k] = free[k];
                taken[size_t(free[k])] = 1;
                places.key[i + k] = free[k];
            } else {
                places.key[i + k] = low + double(k + 1) / double(run + 1);
            }
        }
        i = end;
    }
    return places;
}

// Of the kept pages (positions in the new order, `keys` their places in
// the tree), those that stay where they stand: the longest run in tree
// order, every page the tree does not hold (`fixed`) in it. False when no
// such run holds all of those.
bool chooseStaying(const std::vector<double>& keys, const std::vector<char>& fixed, std::vector<char>& staying)
{
    const size_t n = keys.size();
    staying.assign(n, 0);
    if (n == 0)
        return true;
    std::vector<double> sorted = keys;
    std::sort(sorted.begin(), sorted.end());
    // Heaviest increasing run by a Fenwick tree over the keys' ranks: a
    // fixed page outweighs every other together.
    const long long heavy = (long long)n + 1;
    std::vector<std::pair<long long, int>> tree(n + 1, {0, -1});
    std::vector<long long> best(n, 0);
    std::vector<int> before(n, -1);
    for (size_t p = 0; p < n; ++p) {
        const size_t rank = size_t(std::lower_bound(sorted.begin(), sorted.end(), keys[p]) - sorted.begin()) + 1;
        std::pair<long long, int> below{0, -1};
        for (size_t r = rank - 1; r > 0; r -= r & (~r + 1))
            below = std::max(below, tree[r]);
        best[p] = below.first + (fixed[p] ? heavy : 1);
        before[p] = below.second;
        for (size_t r = rank; r <= n; r += r & (~r + 1))
            tree[r] = std::max(tree[r], std::make_pair(best[p], int(p)));
    }
    int at = int(std::max_element(best.begin(), best.end()) - best.begin());
    for (; at >= 0; at = before[size_t(at)])
        staying[size_t(at)] = 1;
    for (size_t p = 0; p < n; ++p) {
        if (fixed[p] && !staying[p])
            return false;
    }
    return true;
}

// Why a change made to MuPDF's reading of the tree, written node by node,
// would not read in the document's order for every reader; null where it
// would: each page the document showed is the leaf at its place, once, and
// every node can be written back as it is read.
const char* whyNotAsShown(fz_context* ctx, const std::vector<PdfTreeLeaf>& leaves, const std::vector<int>& shown,
                          const std::set<int>& unread)
{
    std::set<pdf_obj*> nodes;
    for (const PdfTreeLeaf& leaf : leaves)
        nodes.insert(leaf.path.begin(), leaf.path.end());
    for (pdf_obj* node : nodes) {
        const int num = pdf_to_num(ctx, node);
        if (num <= 0 || unread.count(num))
            return "a node of the tree cannot be read";
        if (!rewritableNode(ctx, node))
            return "a node lists what is no reference, which readers read apart";
    }
    if (leaves.size() != shown.size())
        return "the tree's counts give other pages than it holds";
    std::set<int> pages;
    for (size_t i = 0; i < leaves.size(); ++i) {
        if (shown[i] <= 0 || leaves[i].num != shown[i])
            return "a page is found elsewhere than its place in the tree";
        if (!pages.insert(leaves[i].num).second)
            return "a page is listed twice";
    }
    return nullptr;
}

// Whether MuPDF reads the tree exactly as the file holds it, so that a
// change made to its reading reads alike for every reader where only the
// nodes on the way are written: beyond what whyNotAsShown asks, each page
// is read as a page and no object MuPDF gave up, and every node counts the
// pages under it, so that readers that look pages up by the counts and
// readers that walk the tree find the same page at each place.
bool readAsHeld(fz_context* ctx, const std::vector<PdfTreeLeaf>& leaves, const std::set<int>& unread)
{
    std::map<pdf_obj*, int> counted; // the pages under each node
    for (const PdfTreeLeaf& leaf : leaves) {
        if (!leaf.page || unread.count(leaf.num))
            return false;
        for (pdf_obj* node : leaf.path)
            ++counted[node];
    }
    for (const auto& [node, pages] : counted) {
        if (pdf_to_int(ctx, pdf_dict_get(ctx, node, PDF_NAME(Count))) != pages)
            return false;
    }
    return true;
}

// One page of the new order on its way into place.
struct Placing {
    int leaf = -1;     // its leaf in the tree as read, for a kept page the tree holds
    bool held = false; // a page the tree does not hold: it stays, at no leaf
    bool staying = false;
    int num = 0;                   // its page object; 0 for one the tree does not hold
    int rotation = 0;              // the turn it must end with
    bool turns = false;            // whether it must be looked at for its turn
    std::vector<pdf_obj*> oldPath; // a moved page's nodes before
    std::vector<pdf_obj*> path;    // the nodes it ends under, for a page put in
    PdfTreeLeaf placed;            // its leaf once put in
    enum class Anchor { after, before, first, last } anchor = Anchor::after;
    int beside = -1; // the position (after) or leaf (before) it goes in beside
};

} // namespace

PdfStatus arrangeTreeInPlace(fz_context* ctx, pdf_document* doc, const std::vector<int>& shown,
                             const std::vector<PdfInPlaceItem>& order, const PdfTreeReading& reading,
                             std::vector<int>& expected)
{
    std::vector<PdfTreeLeaf> leaves;
    pdf_obj* root = nullptr;
    const char* notAsShown = nullptr;
    // Whether every node is written with the change: some reader may read
    // the file's tree otherwise than MuPDF's reading of it.
    bool everyNode = reading.readLeniently;
    if (mu::Caught caught =
            mu::guarded(ctx,
                        [&] {
                            leaves = treeLeaves(ctx, doc);
                            root = pageTreeRoot(ctx, doc);
                            notAsShown = whyNotAsShown(ctx, leaves, shown, reading.unread);
                            if (notAsShown)
                                return;
                            everyNode = everyNode || !readAsHeld(ctx, leaves, reading.unread);
                            for (const PdfTreeLeaf& leaf : leaves) {
                                for (pdf_obj* node : leaf.path)
                                    everyNode = everyNode || reading.readOtherwise.count(pdf_to_num(ctx, node)) > 0;
                            }
                        });
        caught.failed())
        return PdfStatus::failure(mu::toError(caught, PdfErrorCode::Failed));
    if (notAsShown)
        return notInPlace(notAsShown);
    const ShownPlaces places = placesOf(leaves, shown);

    // What each position holds, and which kept pages stay.
    const size_t n = order.size();
    std::vector<Placing> plan(n);
    std::vector<char> kept(shown.size(), 0);
    std::vector<size_t> keptAt;
    std::vector<double> keys;
    std::vector<char> fixed;
    for (size_t p = 0; p < n; ++p) {
        const PdfInPlaceItem& item = order[p];
        Placing& placing = plan[p];
        if (item.kept < 0) {
            placing.num = item.num;
            continue;
        }
        if (size_t(item.kept) >= shown.size() || kept[size_t(item.kept)])
            return notInPlace("a page kept twice");
        kept[size_t(item.kept)] = 1;
        placing.leaf = places.leaf[size_t(item.kept)];
        placing.held = placing.leaf < 0;
        placing.num = placing.held ? 0 : leaves[size_t(placing.leaf)].num;
        if (normalised(item.extraRotation) != 0 && (placing.held || !leaves[size_t(placing.leaf)].page))
            return notInPlace("a page the tree does not hold would turn");
        keptAt.push_back(p);
        keys.push_back(places.key[size_t(item.kept)]);
        fixed.push_back(placing.held);
    }
    for (size_t i = 0; i < shown.size(); ++i) {
        if (!kept[i] && places.leaf[i] < 0)
            return notInPlace("a page the tree does not hold would go");
    }
    std::vector<char> staying;
    if (!chooseStaying(keys, fixed, staying))
        return notInPlace("a page the tree does not hold would move");
    for (size_t k = 0; k < keptAt.size(); ++k)
        plan[keptAt[k]].staying = staying[k];

    // Where each page that moves or is new goes in: beside the page before
    // it, else before the next page that stays, else at the start or the
    // end of the tree; and the nodes every change rewrites.
    std::set<pdf_obj*> rewritten;
    const std::vector<pdf_obj*> rootPath{root};
    for (size_t i = 0; i < shown.size(); ++i) {
        if (!kept[i])
            rewritten.insert(leaves[size_t(places.leaf[i])].path.begin(), leaves[size_t(places.leaf[i])].path.end());
    }
    for (size_t p = 0; p < n; ++p) {
        Placing& placing = plan[p];
        if (placing.staying)
            continue;
        if (placing.leaf >= 0) {
            placing.oldPath = leaves[size_t(placing.leaf)].path;
            rewritten.insert(placing.oldPath.begin(), placing.oldPath.end());
        }
        const Placing* previous = p > 0 ? &plan[p - 1] : nullptr;
        if (previous && !previous->held) {
            placing.anchor = Placing::Anchor::after;
            placing.beside = int(p) - 1;
            placing.path = previous->staying ? leaves[size_t(previous->leaf)].path : previous->path;
        } else {
            size_t next = p + 1;
            while (next < n && !plan[next].staying)
                ++next;
            if (next < n && !plan[next].held) {
                placing.anchor = Placing::Anchor::before;
                placing.beside = plan[next].leaf;
                placing.path = leaves[size_t(placing.beside)].path;
            } else if (p == 0 || next == n) {
                placing.anchor = p == 0 ? Placing::Anchor::first : Placing::Anchor::last;
                placing.path = rootPath;
            } else {
                return notInPlace("a page would go between pages the tree does not hold");
            }
        }
        // A page nothing can read keeps the /Parent the file gives it: it
        // moves within that node alone.
        if (placing.leaf >= 0 && !leaves[size_t(placing.leaf)].page
            && (placing.path.empty() || placing.path.back() != placing.oldPath.back()))
            return notInPlace("a page nothing can read would move under another node");
        rewritten.insert(placing.path.begin(), placing.path.end());
    }
    if (mu::Caught caught =
            mu::guarded(ctx,
                        [&] {
                            for (pdf_obj* node : rewritten) {
                                if (!rewritableNode(ctx, node))
                                    fz_throw(ctx, FZ_ERROR_GENERIC, "a node to change reads as a damaged one");
                            }
                            // The turn each page must end with, read before anything moves.
                            for (size_t p = 0; p < n; ++p) {
                                Placing& placing = plan[p];
                                if (placing.held)
                                    continue;
                                pdf_obj* page = placing.leaf >= 0 ? leaves[size_t(placing.leaf)].kid : nullptr;
                                pdf_obj* made = placing.leaf < 0 ? pdf_new_indirect(ctx, doc, placing.num, 0) : nullptr;
                                fz_var(made);
                                fz_try(ctx)
                                {
                                    pdf_obj* read = page ? page : made;
                                    if (pdf_is_dict(ctx, read)) {
                                        placing.turns = true;
                                        placing.rotation =
                                            normalised(pageFrame(ctx, read).rotation + order[p].extraRotation);
                                    }
                                }
                                fz_always(ctx)
                                {
                                    pdf_drop_obj(ctx, made);
                                }
                                fz_catch(ctx)
                                {
                                    fz_rethrow(ctx);
                                }
                            }
                        });
        caught.failed())
        return notInPlace("a node to change reads as a damaged one");

    // The change itself: what goes and what moves taken out, then what
    // moves and what is new put in, in order.
    mu::Caught caught = mu::guarded(ctx, [&] {
        for (size_t i = 0; i < shown.size(); ++i) {
            if (!kept[i])
                takeOut(ctx, leaves[size_t(places.leaf[i])]);
        }
        for (Placing& placing : plan) {
            if (!placing.staying && placing.leaf >= 0)
                takeOut(ctx, leaves[size_t(placing.leaf)]);
        }
        for (size_t p = 0; p < n; ++p) {
            Placing& placing = plan[p];
            if (placing.staying)
                continue;
            int at = 0;
            switch (placing.anchor) {
            case Placing::Anchor::after: {
                const Placing& previous = plan[size_t(placing.beside)];
                at = kidIndex(ctx, previous.staying ? leaves[size_t(previous.leaf)] : previous.placed) + 1;
                break;
            }
            case Placing::Anchor::before:
                at = kidIndex(ctx, leaves[size_t(placing.beside)]);
                break;
            case Placing::Anchor::first:
                at = 0;
                break;
            case Placing::Anchor::last:
                at = pdf_array_len(ctx, pdf_dict_get(ctx, root, PDF_NAME(Kids)));
                break;
            }
            if (at < 0)
                fz_throw(ctx, FZ_ERROR_GENERIC, "the page beside it is gone");
            placing.placed = putIn(ctx, doc, placing.path, at, placing.num);
            keepInherited(ctx, placing.placed.kid, placing.oldPath, placing.path);
        }
        for (size_t p = 0; p < n; ++p) {
            const Placing& placing = plan[p];
            if (!placing.turns)
                continue;
            pdf_obj* page = placing.staying ? leaves[size_t(placing.leaf)].kid : placing.placed.kid;
            if (pageFrame(ctx, page).rotation != placing.rotation)
                pdf_dict_put_int(ctx, page, PDF_NAME(Rotate), placing.rotation);
        }
        if (everyNode)
            rewriteEveryNode(ctx, doc, treeLeaves(ctx, doc));
    });
    if (caught.failed())
        return PdfStatus::failure(mu::toError(caught, PdfErrorCode::Failed));
    // Each kept page where the document found the object it found at its
    // old place; each new one its own.
    expected.assign(n, 0);
    for (size_t p = 0; p < n; ++p)
        expected[p] = order[p].kept >= 0 ? shown[size_t(order[p].kept)] : plan[p].num;
    return {};
}

} // namespace davu::detail
