#pragma once

#include <cstdint>
#include <map>
#include <vector>

namespace davu {

// Code-to-CID map of a composite font's embedded CMap.
struct CMapRanges {
    struct Range {
        int64_t lo = 0;
        int64_t hi = 0;
        int64_t cid = 0;
        bool operator==(const Range&) const = default;
    };

    int bytesPerCode = 1;
    std::vector<Range> ranges;          // in the order read
    std::map<int64_t, int64_t> singles; // a later entry for a code replaces the earlier

    // Singles win over ranges; the first matching range counts; codes outside
    // every mapping map to themselves.
    int64_t lookup(int64_t code) const;

    bool operator==(const CMapRanges&) const = default;
};

} // namespace davu
