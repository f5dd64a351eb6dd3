#pragma once

#include <cstdint>
#include <functional>

namespace davu {

// A fault a test has the writer of a damaged file's update make, so that
// the check of the written file can be seen to catch it: none unless a
// test sets it.
class PdfUpdateFaults {
public:
    // A row of an update's section that lists every object: free (0),
    // standing alone at an offset (1), or in an object stream (2).
    struct Row {
        int type = 0;
        int64_t field2 = 0; // offset, or the object stream's number
        int64_t field3 = 0; // generation, or the index in the object stream
    };
    // Given an object's number, changes the row written for it.
    using RowFault = std::function<void(int num, Row& row)>;

    // From now on (empty: no more faults). For tests.
    static void set(RowFault fault);
    // Whether a fault is set: writers ask before going over their rows.
    static bool any();
    // `row` as the fault, where one is set, changes it.
    static void apply(int num, Row& row);
};

} // namespace davu
