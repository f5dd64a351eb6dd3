#include "interchange/AppearanceFillRows.h"

#include <algorithm>
#include <cmath>

namespace davu::AppearanceFillRows {
namespace {

// How far from any edge that is not exact a pixel must stay (as the
// coverage's margin for slanted sides).
constexpr double margin = 0.06;

// Columns [first, end) no run may take; an empty range still ends a run
// (an exact edge along a column boundary).
struct Blocked {
    int first = 0;
    int end = 0;
};

// The columns whose square, sides included, meets [x0, x1].
Blocked closedSpan(double x0, double x1)
{
    return {int(std::ceil(x0)) - 1, int(std::floor(x1)) + 1};
}

// The columns whose inside meets [x0, x1]; a point on a column boundary
// meets none but splits the run there.
Blocked openSpan(double x0, double x1)
{
    return {int(std::floor(x0)), int(std::ceil(x1))};
}

// The winding number of the edges' chords round `p`, which lies outside
// every curve's control box: there a curve and its chord wind alike.
int windingAt(const std::vector<Edge>& edges, const QPointF& p)
{
    int winding = 0;
    for (const Edge& e : edges) {
        const QPointF& a = e.from;
        const QPointF& b = e.to;
        const double side = (b.x() - a.x()) * (p.y() - a.y()) - (p.x() - a.x()) * (b.y() - a.y());
        if (a.y() <= p.y()) {
            if (b.y() > p.y() && side > 0)
                ++winding;
        } else if (b.y() <= p.y() && side < 0) {
            --winding;
        }
    }
    return winding;
}

bool finite(const QPointF& p)
{
    return std::isfinite(p.x()) && std::isfinite(p.y());
}

} // namespace

std::vector<AppearanceCoverage::Polygon> rows(const std::vector<Edge>& edges, bool evenOdd)
{
    std::vector<AppearanceCoverage::Polygon> out;
    if (edges.empty() || edges.size() > mostEdges)
        return out;
    double left = INFINITY, right = -INFINITY, top = INFINITY, bottom = -INFINITY;
    for (const Edge& e : edges) {
        std::vector<QPointF> points{e.from, e.to};
        if (e.curved)
            points.insert(points.end(), {e.control1, e.control2});
        for (const QPointF& p : points) {
            if (!finite(p))
                return out;
            left = std::min(left, p.x());
            right = std::max(right, p.x());
            top = std::min(top, p.y());
            bottom = std::max(bottom, p.y());
        }
    }
    if (!(bottom - top < mostRows) || !(right - left < 1e5))
        return out;
    const int firstRow = int(std::floor(top)), endRow = int(std::ceil(bottom));
    const int firstColumn = int(std::floor(left)), endColumn = int(std::ceil(right));
    std::vector<Blocked> blocked;
    // The rectangles that reach the current row, by their columns: a run
    // the same as the row above's grows that rectangle down.
    std::vector<std::pair<std::pair<int, int>, size_t>> open, reaching;
    for (int row = firstRow; row < endRow; ++row) {
        const double y0 = row, y1 = row + 1.0;
        blocked.clear();
        for (const Edge& e : edges) {
            const QPointF& a = e.from;
            const QPointF& b = e.to;
            if (e.curved) {
                const double minX = std::min({a.x(), b.x(), e.control1.x(), e.control2.x()});
                const double maxX = std::max({a.x(), b.x(), e.control1.x(), e.control2.x()});
                const double minY = std::min({a.y(), b.y(), e.control1.y(), e.control2.y()});
                const double maxY = std::max({a.y(), b.y(), e.control1.y(), e.control2.y()});
                if (maxY + margin >= y0 && minY - margin <= y1)
                    blocked.push_back(closedSpan(minX - margin, maxX + margin));
                continue;
            }
            if (a == b)
                continue;
            const double minY = std::min(a.y(), b.y()), maxY = std::max(a.y(), b.y());
            if (e.exact && a.y() == b.y()) {
                // Along the row: only one inside it cuts pixels.
                if (a.y() > y0 && a.y() < y1)
                    blocked.push_back(openSpan(std::min(a.x(), b.x()), std::max(a.x(), b.x())));
                continue;
            }
            if (e.exact && a.x() == b.x()) {
                if (maxY > y0 && minY < y1)
                    blocked.push_back(openSpan(a.x(), a.x()));
                continue;
            }
            if (maxY + margin < y0 || minY - margin > y1)
                continue;
            // The stretch of the edge within the row and its margins.
            double t0 = 0, t1 = 1;
            if (a.y() != b.y()) {
                t0 = (y0 - margin - a.y()) / (b.y() - a.y());
                t1 = (y1 + margin - a.y()) / (b.y() - a.y());
                if (t0 > t1)
                    std::swap(t0, t1);
                t0 = std::clamp(t0, 0.0, 1.0);
                t1 = std::clamp(t1, 0.0, 1.0);
            }
            const double xa = a.x() + t0 * (b.x() - a.x()), xb = a.x() + t1 * (b.x() - a.x());
            blocked.push_back(closedSpan(std::min(xa, xb) - margin, std::max(xa, xb) + margin));
        }
        std::sort(blocked.begin(), blocked.end(), [](const Blocked& p, const Blocked& q) { return p.first < q.first; });
        int cursor = firstColumn;
        reaching.clear();
        const auto run = [&](int first, int end) {
            if (first >= end)
                return;
            const int winding = windingAt(edges, QPointF(first + 0.5, row + 0.5));
            if (evenOdd ? (winding & 1) == 0 : winding == 0)
                return;
            const auto above = std::find_if(open.begin(), open.end(),
                                            [&](const auto& o) { return o.first == std::make_pair(first, end); });
            if (above != open.end()) {
                std::vector<QPointF>& corners = out[above->second].corners;
                corners[2].setY(y1);
                corners[3].setY(y1);
                reaching.push_back(*above);
                return;
            }
            AppearanceCoverage::Polygon rectangle{
                {QPointF(first, y0), QPointF(end, y0), QPointF(end, y1), QPointF(first, y1)},
                true};
            out.push_back(std::move(rectangle));
            reaching.push_back({{first, end}, out.size() - 1});
        };
        for (const Blocked& b : blocked) {
            if (b.first > cursor)
                run(cursor, std::min(b.first, endColumn));
            cursor = std::max(cursor, b.end);
            if (cursor >= endColumn)
                break;
        }
        run(cursor, endColumn);
        std::swap(open, reaching);
    }
    return out;
}

} // namespace davu::AppearanceFillRows
