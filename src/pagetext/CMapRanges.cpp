/*
 * Turns a character code into a CID with a map lookup, then a linear scan of the ranges.
 */
#include "pagetext/CMapRanges.h"

namespace davu {

int64_t CMapRanges::lookup(int64_t code) const
{
    if (auto it = singles.find(code); it != singles.end())
        return it->second;
    for (const Range& r : ranges) {
        // Both ends are inclusive: with lo 10, hi 20 and cid 100, code 12 gives 102.
        if (r.lo <= code && code <= r.hi)
            return r.cid + (code - r.lo);
    }
    return code;
}

} // namespace davu
