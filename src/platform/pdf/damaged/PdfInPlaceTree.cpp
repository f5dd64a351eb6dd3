#include "PdfDamagedFile.h"

#include <algorithm>
#include <iterator>
#include <map>
#include <set>

#include "PdfInPlaceOrder.h"
#include "platform/pdf/base/PdfDocumentState.h"
#include "platform/pdf/base/PdfPageTreeEdits.h"
#include "platform/pdf/base/PdfTreePages.h"
#include "platform/pdf/base/PdfTreeWalk.h"

namespace davu::detail {

namespace {

PdfStatus refused(PdfErrorCode code, const char* why, std::vector<int> pages = {})
{
    PdfError error = pdfError(code, QStringLiteral("not in place: ") + QLatin1String(why));
    std::sort(pages.begin(), pages.end());
    pages.erase(std::unique(pages.begin(), pages.end()), pages.end());
    error.pages = QList<int>(pages.begin(), pages.end());
    return PdfStatus::failure(error);
}

int normalised(int degrees)
{
    return ((degrees % 360) + 360) % 360;
}

// Why MuPDF's reading of the tree cannot be written whole, so that every
// reader reads it in the document's order; null where it can: each page
// the document showed is the leaf at its place, once, and every node can
// be written back as it is read.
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

// Whether MuPDF reads the tree exactly as the file holds it: each page is
// read as a page and no object MuPDF gave up, and every node counts the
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

// The tree as MuPDF reads it, and how a change is written to it.
struct TreeAsRead {
    std::vector<PdfTreeLeaf> leaves;
    pdf_obj* root = nullptr;
    PdfShownPlaces places;
    std::set<int> listedTwice; // page objects at more than one leaf
    // Every node written with the change, counting its pages; else only
    // the nodes on the way, each counting one page less or more for each
    // page taken out or put in.
    bool everyNode = false;
};

PdfStatus readTree(fz_context* ctx, pdf_document* doc, const std::vector<int>& shown, const PdfTreeReading& reading,
                   TreeAsRead& tree)
{
    const char* notAsShown = nullptr;
    bool apart = reading.readLeniently;
    mu::Caught caught = mu::guarded(ctx, [&] {
        tree.leaves = treeLeaves(ctx, doc);
        tree.root = pageTreeRoot(ctx, doc);
        notAsShown = whyNotAsShown(ctx, tree.leaves, shown, reading.unread);
        if (notAsShown)
            return;
        apart = apart || !readAsHeld(ctx, tree.leaves, reading.unread);
        for (const PdfTreeLeaf& leaf : tree.leaves) {
            for (pdf_obj* node : leaf.path)
                apart = apart || reading.readOtherwise.count(pdf_to_num(ctx, node)) > 0;
        }
    });
    if (caught.failed())
        return PdfStatus::failure(mu::toError(caught, PdfErrorCode::Failed));
    std::set<int> seen;
    for (const PdfTreeLeaf& leaf : tree.leaves) {
        if (leaf.num > 0 && !seen.insert(leaf.num).second)
            tree.listedTwice.insert(leaf.num);
    }
    tree.places = shownPlaces(tree.leaves, shown);
    // Where some reader reads the tree apart and the document's reading can
    // be written whole, it is, so that every reader reads the document's
    // order. Where it cannot, the change goes into the nodes on its way
    // alone, and only where the document shows the tree's pages in the
    // tree's order: made to any other order, it would move pages the user
    // did not move for the readers that read the tree's.
    tree.everyNode = !notAsShown && apart;
    if (notAsShown && !shownInTreeOrder(tree.places))
        return refused(PdfErrorCode::NotInPlace, "the document shows the tree's pages in another order");
    return {};
}

// One page of the new order on its way into place.
struct Placing {
    int shownAt = -1;  // for a kept page: its index in the document shown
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

struct Plan {
    std::vector<Placing> at; // per position of the new order
    std::vector<char> kept;  // per page shown: whether it stays in the document
    // The nodes the change writes, each with the pages shown whose change
    // needs it (-1 for a new page).
    std::map<pdf_obj*, std::vector<int>> rewritten;
};

// What each position holds, and which kept pages stay where they stand.
PdfStatus planPlaces(const TreeAsRead& tree, const std::vector<PdfInPlaceItem>& order, Plan& plan)
{
    const size_t shownCount = tree.places.leaf.size();
    plan.at.assign(order.size(), {});
    plan.kept.assign(shownCount, 0);
    std::vector<size_t> keptAt;
    std::vector<double> keys;
    std::vector<char> fixed;
    std::vector<int> stuck;   // pages the damage keeps where they are
    std::vector<int> doubled; // pages listed twice that would turn
    for (size_t p = 0; p < order.size(); ++p) {
        const PdfInPlaceItem& item = order[p];
        Placing& placing = plan.at[p];
        if (item.kept < 0) {
            placing.num = item.num;
            continue;
        }
        if (size_t(item.kept) >= shownCount || plan.kept[size_t(item.kept)])
            return refused(PdfErrorCode::InvalidArgument, "a page kept twice");
        plan.kept[size_t(item.kept)] = 1;
        placing.shownAt = item.kept;
        placing.leaf = tree.places.leaf[size_t(item.kept)];
        placing.held = placing.leaf < 0;
        placing.num = placing.held ? 0 : tree.leaves[size_t(placing.leaf)].num;
        if (normalised(item.extraRotation) != 0) {
            if (placing.held || !tree.leaves[size_t(placing.leaf)].page)
                stuck.push_back(item.kept);
            else if (tree.listedTwice.count(placing.num))
                doubled.push_back(item.kept);
        }
        keptAt.push_back(p);
        keys.push_back(tree.places.key[size_t(item.kept)]);
        fixed.push_back(placing.held);
    }
    for (size_t i = 0; i < shownCount; ++i) {
        if (!plan.kept[i] && tree.places.leaf[i] < 0)
            stuck.push_back(int(i));
    }
    if (!stuck.empty())
        return refused(PdfErrorCode::PagesUnreadable, "a page the tree does not hold would go or turn", stuck);
    if (!doubled.empty())
        return refused(PdfErrorCode::NotInPlace, "a page the tree lists twice would turn both", doubled);
    std::vector<char> staying;
    const bool held = chooseStaying(keys, fixed, staying);
    for (size_t k = 0; k < keptAt.size(); ++k) {
        plan.at[keptAt[k]].staying = staying[k];
        if (fixed[k] && !staying[k])
            stuck.push_back(order[keptAt[k]].kept);
    }
    if (!held)
        return refused(PdfErrorCode::PagesUnreadable, "a page the tree does not hold would move", stuck);
    return {};
}

// Where each page that moves or is new goes in: beside the page before
// it, else before the next page that stays, else at the start or the end
// of the tree; and the nodes every change writes.
PdfStatus anchorPlacings(const TreeAsRead& tree, Plan& plan)
{
    const auto needs = [&plan](const std::vector<pdf_obj*>& path, int page) {
        for (pdf_obj* node : path)
            plan.rewritten[node].push_back(page);
    };
    for (size_t i = 0; i < plan.kept.size(); ++i) {
        if (!plan.kept[i])
            needs(tree.leaves[size_t(tree.places.leaf[i])].path, int(i));
    }
    const size_t n = plan.at.size();
    for (size_t p = 0; p < n; ++p) {
        Placing& placing = plan.at[p];
        if (placing.staying)
            continue;
        if (placing.leaf >= 0) {
            placing.oldPath = tree.leaves[size_t(placing.leaf)].path;
            needs(placing.oldPath, placing.shownAt);
        }
        const Placing* previous = p > 0 ? &plan.at[p - 1] : nullptr;
        if (previous && !previous->held) {
            placing.anchor = Placing::Anchor::after;
            placing.beside = int(p) - 1;
            placing.path = previous->staying ? tree.leaves[size_t(previous->leaf)].path : previous->path;
        } else {
            size_t next = p + 1;
            while (next < n && !plan.at[next].staying)
                ++next;
            if (next < n && !plan.at[next].held) {
                placing.anchor = Placing::Anchor::before;
                placing.beside = plan.at[next].leaf;
                placing.path = tree.leaves[size_t(placing.beside)].path;
            } else if (p == 0 || next == n) {
                placing.anchor = p == 0 ? Placing::Anchor::first : Placing::Anchor::last;
                placing.path = {tree.root};
            } else {
                return refused(PdfErrorCode::PagesUnreadable, "a page would go between pages the tree does not hold",
                               {previous->shownAt});
            }
        }
        // A page nothing can read keeps the /Parent the file gives it, and
        // a page the tree lists twice is one object under both: each moves
        // within its node alone.
        if (placing.leaf >= 0 && (placing.path.empty() || placing.path.back() != placing.oldPath.back())) {
            if (!tree.leaves[size_t(placing.leaf)].page)
                return refused(PdfErrorCode::PagesUnreadable, "a page nothing can read would move under another node",
                               {placing.shownAt});
            if (tree.listedTwice.count(placing.num))
                return refused(PdfErrorCode::NotInPlace, "a page the tree lists twice would move under another node",
                               {placing.shownAt});
        }
        needs(placing.path, placing.shownAt);
    }
    return {};
}

// Whether every node the change writes reads as every reader reads it
// (else the pages whose change needs one that does not are named), and
// the turn each page must end with, read before anything moves.
PdfStatus readyToChange(fz_context* ctx, pdf_document* doc, const TreeAsRead& tree, const std::set<int>& unread,
                        const std::vector<PdfInPlaceItem>& order, Plan& plan)
{
    std::vector<int> inTheWay;
    bool damaged = false;
    mu::Caught caught = mu::guarded(ctx, [&] {
        for (const auto& [node, pages] : plan.rewritten) {
            if (rewritableNode(ctx, node) && !unread.count(pdf_to_num(ctx, node)))
                continue;
            damaged = true;
            std::copy_if(pages.begin(), pages.end(), std::back_inserter(inTheWay), [](int page) { return page >= 0; });
        }
        if (damaged)
            return;
        for (size_t p = 0; p < plan.at.size(); ++p) {
            Placing& placing = plan.at[p];
            if (placing.held)
                continue;
            pdf_obj* page = placing.leaf >= 0 ? tree.leaves[size_t(placing.leaf)].kid : nullptr;
            pdf_obj* made = placing.leaf < 0 ? pdf_new_indirect(ctx, doc, placing.num, 0) : nullptr;
            fz_var(made);
            fz_try(ctx)
            {
                pdf_obj* read = page ? page : made;
                if (pdf_is_dict(ctx, read)) {
                    placing.turns = true;
                    placing.rotation = normalised(pageRotation(ctx, read) + order[p].extraRotation);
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
    if (damaged || caught.failed())
        return refused(PdfErrorCode::NotInPlace, "a node to change reads as a damaged one", inTheWay);
    return {};
}

// Each node written with the change says what it is and whose kid it is as
// the walk found it: a node read leniently from damaged bytes may say
// otherwise (a /Parent whose digits a flipped bit split), and nothing the
// tree itself tells is written again as such bytes read. The root names no
// parent. Plain C-style: throws MuPDF errors.
void settleWrittenNodes(fz_context* ctx, const std::vector<PdfTreeLeaf>& leaves, const std::set<pdf_obj*>& written)
{
    std::set<pdf_obj*> settled;
    for (const PdfTreeLeaf& leaf : leaves) {
        for (size_t k = 0; k < leaf.path.size(); ++k) {
            pdf_obj* node = leaf.path[k];
            if (!written.count(node) || !settled.insert(node).second)
                continue;
            if (!pdf_name_eq(ctx, pdf_dict_get(ctx, node, PDF_NAME(Type)), PDF_NAME(Pages)))
                pdf_dict_put(ctx, node, PDF_NAME(Type), PDF_NAME(Pages));
            pdf_obj* named = pdf_dict_get(ctx, node, PDF_NAME(Parent));
            if (k == 0) {
                if (named)
                    pdf_dict_del(ctx, node, PDF_NAME(Parent));
                continue;
            }
            pdf_obj* parent = leaf.path[k - 1];
            const bool right = pdf_is_indirect(ctx, named) && pdf_to_num(ctx, named) == pdf_to_num(ctx, parent)
                               && pdf_to_gen(ctx, named) == pdf_to_gen(ctx, parent);
            if (!right && pdf_is_indirect(ctx, parent))
                pdf_dict_put(ctx, node, PDF_NAME(Parent), parent);
        }
    }
}

// The change itself: what goes and what moves taken out, then what moves
// and what is new put in, in order, and the turns. Plain C-style: throws
// MuPDF errors.
void applyPlan(fz_context* ctx, pdf_document* doc, const TreeAsRead& tree, Plan& plan)
{
    for (size_t i = 0; i < plan.kept.size(); ++i) {
        if (!plan.kept[i])
            takeOut(ctx, tree.leaves[size_t(tree.places.leaf[i])]);
    }
    for (const Placing& placing : plan.at) {
        if (!placing.staying && placing.leaf >= 0)
            takeOut(ctx, tree.leaves[size_t(placing.leaf)]);
    }
    for (Placing& placing : plan.at) {
        if (placing.staying)
            continue;
        int at = 0;
        switch (placing.anchor) {
        case Placing::Anchor::after: {
            const Placing& previous = plan.at[size_t(placing.beside)];
            at = kidIndex(ctx, previous.staying ? tree.leaves[size_t(previous.leaf)] : previous.placed) + 1;
            break;
        }
        case Placing::Anchor::before:
            at = kidIndex(ctx, tree.leaves[size_t(placing.beside)]);
            break;
        case Placing::Anchor::first:
            at = 0;
            break;
        case Placing::Anchor::last:
            at = pdf_array_len(ctx, pdf_dict_get(ctx, tree.root, PDF_NAME(Kids)));
            break;
        }
        if (at < 0)
            fz_throw(ctx, FZ_ERROR_GENERIC, "the page beside it is gone");
        placing.placed = putIn(ctx, doc, placing.path, at, placing.num);
        keepInherited(ctx, placing.placed.kid, placing.oldPath, placing.path);
    }
    for (const Placing& placing : plan.at) {
        if (!placing.turns)
            continue;
        pdf_obj* page = placing.staying ? tree.leaves[size_t(placing.leaf)].kid : placing.placed.kid;
        if (pageRotation(ctx, page) != placing.rotation)
            pdf_dict_put_int(ctx, page, PDF_NAME(Rotate), placing.rotation);
    }
    std::set<pdf_obj*> written;
    for (const auto& entry : plan.rewritten)
        written.insert(entry.first);
    if (tree.everyNode) {
        rewriteEveryNode(ctx, doc, treeLeaves(ctx, doc));
        for (const PdfTreeLeaf& leaf : tree.leaves)
            written.insert(leaf.path.begin(), leaf.path.end());
    }
    settleWrittenNodes(ctx, tree.leaves, written);
}

} // namespace

PdfStatus arrangeTreeInPlace(fz_context* ctx, pdf_document* doc, const std::vector<int>& shown,
                             const std::vector<PdfInPlaceItem>& order, const PdfTreeReading& reading,
                             std::vector<int>& expected)
{
    TreeAsRead tree;
    if (PdfStatus read = readTree(ctx, doc, shown, reading, tree); !read)
        return read;
    Plan plan;
    if (PdfStatus planned = planPlaces(tree, order, plan); !planned)
        return planned;
    if (PdfStatus anchored = anchorPlacings(tree, plan); !anchored)
        return anchored;
    if (PdfStatus ready = readyToChange(ctx, doc, tree, reading.unread, order, plan); !ready)
        return ready;
    if (mu::Caught caught = mu::guarded(ctx, [&] { applyPlan(ctx, doc, tree, plan); }); caught.failed())
        return PdfStatus::failure(mu::toError(caught, PdfErrorCode::Failed));
    // Each kept page where the document found the object it found at its
    // old place; each new one its own.
    expected.assign(order.size(), 0);
    for (size_t p = 0; p < order.size(); ++p)
        expected[p] = order[p].kept >= 0 ? shown[size_t(order[p].kept)] : plan.at[p].num;
    return {};
}

} // namespace davu::detail
