/*
 * Matches the pages a document shows to the leaves of its page tree, then picks which of them can
 * stay put when the order changes. Each shown page gets a sort key on the scale of leaf indexes,
 * even one without a leaf. The keys of the kept pages, listed in their new order, are what the
 * choice of staying pages works on, so it never needs the tree itself.
 */
#include "PdfInPlaceOrder.h"

#include <algorithm>
#include <deque>
#include <map>

namespace davu::detail {

PdfShownPlaces shownPlaces(const std::vector<PdfTreeLeaf>& leaves, const std::vector<int>& shown)
{
    PdfShownPlaces places{std::vector<int>(shown.size(), -1), std::vector<double>(shown.size(), 0)};
    std::map<int, std::deque<int>> byNum;
    for (size_t l = 0; l < leaves.size(); ++l) {
        if (leaves[l].num > 0)
            byNum[leaves[l].num].push_back(int(l));
    }
    // Pages with a known object claim their leaves first, so the pass below can tell which leaves
    // are really free.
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
        // The page before a run has a leaf by now, since each run extends to the next page with
        // one.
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
                // Fractions keep these keys clear of whole leaf indexes: two pages after leaf 3
                // get 3.33 and 3.67, and one before leaf 0 gets -0.5.
                places.key[i + k] = low + double(k + 1) / double(run + 1);
            }
        }
        i = end;
    }
    return places;
}

bool shownInTreeOrder(const PdfShownPlaces& places)
{
    int last = -1;
    for (int leaf : places.leaf) {
        if (leaf < 0)
            continue;
        if (leaf < last)
            return false;
        last = leaf;
    }
    return true;
}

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
        // Equal keys share a rank and the query stops below it, so two of them never stay
        // together.
        const size_t rank = size_t(std::lower_bound(sorted.begin(), sorted.end(), keys[p]) - sorted.begin()) + 1;
        std::pair<long long, int> below{0, -1};
        for (size_t r = rank - 1; r > 0; r -= r & (~r + 1))
            below = std::max(below, tree[r]);
        // Keys 2, 0, 1 with none fixed weigh 1, 1, 2, so the last two stay; with the first fixed
        // it weighs 4 and stays alone.
        best[p] = below.first + (fixed[p] ? heavy : 1);
        before[p] = below.second;
        for (size_t r = rank; r <= n; r += r & (~r + 1))
            tree[r] = std::max(tree[r], std::make_pair(best[p], int(p)));
    }
    int at = int(std::max_element(best.begin(), best.end()) - best.begin());
    for (; at >= 0; at = before[size_t(at)])
        staying[size_t(at)] = 1;
    for (size_t p = 0; p < n; ++p) {
        // A fixed page is left out only when the fixed pages are not in increasing order among
        // themselves.
        if (fixed[p] && !staying[p])
            return false;
    }
    return true;
}

} // namespace davu::detail
