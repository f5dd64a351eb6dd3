#pragma once

// Internal to src/platform/pdf: where a document's outline items and named
// destinations lead, read once for the many documents a PdfPageSource makes
// of its pages. Each of them keeps of the outline and the destinations only
// what leads to its pages (or nowhere in particular), and the mending after
// the copy takes out the rest (PdfCarriedCatalog, PdfCarriedNames): copying
// only what can stay, rather than all of it to take most of it out again,
// makes the same document at a cost that does not grow with the whole.
//
// Only what the index can vouch for is left out: an outline or a name tree
// that loops, nests deeply or holds what a copy would treat otherwise is
// copied whole, as without an index.

#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "base/MuContext.h"

namespace davu::detail {

class PdfObjectCopier;

struct PdfCatalogIndex {
    // The page object an item or destination leads to; `anywhere` for one
    // that is copied whatever the pages (it leads elsewhere or nowhere, or
    // the mending decides).
    static constexpr int anywhere = 0;

    struct Item {
        int num = 0;     // the outline item's object
        int parent = -1; // index of its parent item; -1 for the root
        int page = anywhere;
    };
    int outlineRoot = 0;     // the outline's object; 0: copied whole
    std::vector<Item> items; // every item, parents before their kids, siblings in order
    std::unordered_map<int, std::vector<int>> itemsByPage;
    std::vector<int> itemsAnywhere;

    struct Node {
        int num = 0;
        int parent = -1;
        int pairs = 0;     // key and value pairs in its /Names
        bool tail = false; // a last key without a value, which the mending leaves where it is
    };
    int treeRoot = 0;        // the /Names /Dests tree; 0: copied whole
    std::vector<Node> nodes; // parents before their kids, kids in order
    struct Pair {
        int node = 0;
        int index = 0; // the pair's place in its node's /Names
    };
    std::vector<Pair> pairs; // in node order, then /Names order
    std::unordered_map<int, std::vector<int>> pairsByPage;
    std::vector<int> pairsAnywhere;

    int destsDictionary = 0; // the catalog's /Dests; 0: copied whole
    std::vector<std::string> entries; // its keys (names), in order
    std::unordered_map<int, std::vector<int>> entriesByPage;
    std::vector<int> entriesAnywhere;
};

// Reads `doc`'s outline and named destinations; `pages` holds the object
// numbers of its pages that can be read, `pageObjects` those of every object
// a copy binds (pages and their annotations). The caller holds the lock.
void readCatalogIndex(fz_context* ctx, pdf_document* doc, const std::unordered_set<int>& pages,
                      const std::unordered_set<int>& pageObjects, PdfCatalogIndex& index);

// Makes in `copier`'s target the outline, /Dests and /Names /Dests tree of
// its source as far as they can stay with the pages numbered `kept`, each
// bound to the source's own object: copying the catalog then takes these
// instead of the whole. The caller holds both locks; the copier's queue is
// drained after.
mu::Caught copyCatalogPart(fz_context* ctx, PdfObjectCopier& copier, pdf_document* src, pdf_document* dst,
                           const PdfCatalogIndex& index, const std::unordered_set<int>& kept);

} // namespace davu::detail
