#pragma once

#include <QPointF>

#include <vector>

#include "interchange/AppearanceCoverage.h"

namespace davu {

// What a filled path of any shape (holes, notches, several subpaths)
// surely paints whole, row by row of the drawing's pixels: runs of pixels
// that no edge comes near and whose centre the fill rule puts inside. An
// edge that runs exactly along a pixel row or column (placed by exact
// numbers) leaves the pixels beside it whole; any other keeps a margin, and
// a curve keeps its control points' box free, outside which the curve, its
// chord and the renderer's flattening of it wind alike.
namespace AppearanceFillRows {

// One edge in the drawing's pixels; each subpath closed by its own edges.
struct Edge {
    QPointF from, to;
    bool curved = false;
    QPointF control1, control2;
    // Placed by numbers the renderer keeps exact (AppearanceCoverage::Polygon).
    bool exact = false;
};

// Paths with more edges or rows than these are left to the drawing.
inline constexpr size_t mostEdges = 4000;
inline constexpr int mostRows = 2500;

// The covered runs as exact rectangles, a run the same in rows one under
// another in one rectangle.
std::vector<AppearanceCoverage::Polygon> rows(const std::vector<Edge>& edges, bool evenOdd);

} // namespace AppearanceFillRows

} // namespace davu
