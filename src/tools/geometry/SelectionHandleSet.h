#pragma once

namespace davu::SelectionPolicy {

// Which handles a selection offers.
enum class HandleSet {
    box8,          // eight frame handles, free resizing
    cornersLocked, // corners only, aspect ratio kept
    endpoints,     // the two end points of a line
    vertices,      // every vertex
    none
};

} // namespace davu::SelectionPolicy
