#pragma once

#include <QPointF>
#include <QRectF>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace davu {

class PdfAnnotation;

// The pixels of an annotation's probe drawing (probeRendering in
// AppearanceProbes: its size, scale and placement) that the appearance
// surely paints whole, found from the appearance stream's own operators
// without drawing it. Only plain fills of convex shapes and strokes (straight
// or curved, curves less a margin for how the renderer flattens them) in
// opaque colour count, outside any clip and inside the form's
// /BBox; whatever else the content does can only add alpha, never take it
// away, so a pixel counted here has full alpha in the drawing. A probe the
// count cannot decide is drawn as before.
class AppearanceCoverage {
public:
    // A convex polygon in the drawing's pixels (x right, y down from its top
    // left corner), corners in order. `exact` when every number that placed
    // it is a multiple of 1/16 of moderate size, so that the renderer's
    // single-precision arithmetic puts its sides exactly where they are:
    // only then may a side lie on a pixel's edge and the pixel count whole.
    struct Polygon {
        std::vector<QPointF> corners;
        bool exact = false;
    };

    // Nothing when the appearance cannot be judged from its content: no
    // stream of its own, hidden or optional, a transparency group, an
    // annotation-wide opacity, content that does not parse, or a drawing
    // the probes would not make.
    static std::optional<AppearanceCoverage> of(const PdfAnnotation& annotation);

    // Polygons worked out only when asked for: a drawing that its first
    // polygons settle needs no more.
    using Deferred = std::function<std::vector<Polygon>()>;

    // The pixels of a `width` x `height` drawing that lie whole inside one
    // of `painted` (and of those `deferred` gives) and inside `clip`;
    // `inked`, a box in pixels outside which nothing is painted, when known.
    AppearanceCoverage(int width, int height, const std::vector<Polygon>& painted, const Polygon& clip,
                       std::vector<Deferred> deferred = {}, std::optional<QRectF> inked = std::nullopt);

    int width() const { return m_width; }
    int height() const { return m_height; }
    bool covers(int column, int row) const;
    bool coversAny() const;
    qint64 coveredCount() const;
    // The pixels nothing paints (outside the inked box): 0 when not known.
    qint64 blankCount() const;

private:
    using Runs = std::vector<std::pair<int, int>>;
    // The covered columns of a row as half-open runs [first, end), in order;
    // worked out on first use.
    const Runs& runsOf(int row) const;

    int m_width = 0;
    int m_height = 0;
    // The painted polygon `index` with its sides moved by the margins
    // (nothing when too thin), worked out on first use: a drawing settled
    // by its first pieces needs no more.
    const std::optional<std::vector<QPointF>>& shape(size_t index) const;
    // Adds the polygons of the next deferred set; false when none is left.
    bool expandNext() const;
    // The columns [first, end) shape `index` covers whole on `row` inside
    // the clip's extent there, `clipped`; nothing when it covers none.
    std::optional<std::pair<int, int>> runOf(size_t index, int row, const std::pair<double, double>& clipped) const;

    mutable std::vector<Polygon> m_painted;
    mutable std::vector<std::optional<std::optional<std::vector<QPointF>>>> m_shapes;
    // The rows each shape spans, top and bottom, once its shape is worked out.
    mutable std::vector<std::pair<double, double>> m_spans;
    mutable std::vector<Deferred> m_deferred;
    mutable size_t m_expanded = 0;
    // The clip, sides moved by the margins.
    std::optional<std::vector<QPointF>> m_clip;
    std::optional<QRectF> m_inked;
    mutable std::vector<std::optional<Runs>> m_rows;
};

} // namespace davu
