#include "interchange/AppearanceCoverage.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "interchange/AppearanceNumbers.h"

namespace davu {
namespace {

using AppearanceNumbers::cross;
using AppearanceNumbers::slantedMargin;
using AppearanceNumbers::straightSlack;

using Corners = std::vector<QPointF>;

// The polygon with each side moved: one of an exact polygon along a pixel
// row or column out by the slack, any other in by the margin. Nothing when
// too thin for that.
std::optional<Corners> withMargins(const AppearanceCoverage::Polygon& polygon)
{
    // Corners where the outline turns, in order.
    Corners corners;
    for (const QPointF& p : polygon.corners)
        if (corners.empty() || p != corners.back())
            corners.push_back(p);
    while (corners.size() > 1 && corners.back() == corners.front())
        corners.pop_back();
    for (size_t i = 0; corners.size() >= 3 && i < corners.size();) {
        const size_t n = corners.size();
        const QPointF& a = corners[(i + n - 1) % n];
        const QPointF& b = corners[i];
        const QPointF& c = corners[(i + 1) % n];
        if (std::abs(cross(b - a, c - b)) <= 1e-12 * std::max(1.0, std::hypot(b.x() - a.x(), b.y() - a.y())))
            corners.erase(corners.begin() + qsizetype(i));
        else
            ++i;
    }
    const size_t n = corners.size();
    if (n < 3)
        return std::nullopt;
    double area = 0;
    for (size_t i = 0; i < n; ++i)
        area += cross(corners[i], corners[(i + 1) % n]);
    const double orientation = area > 0 ? 1 : -1;
    // Each side as a point on it and its inward unit normal, moved.
    std::vector<std::pair<QPointF, QPointF>> sides;
    for (size_t i = 0; i < n; ++i) {
        const QPointF d = corners[(i + 1) % n] - corners[i];
        const double length = std::hypot(d.x(), d.y());
        const QPointF inward = QPointF(-d.y(), d.x()) * (orientation / length);
        const bool straight = polygon.exact && (d.x() == 0 || d.y() == 0);
        sides.emplace_back(corners[i] + inward * (straight ? -straightSlack : slantedMargin), inward);
    }
    Corners out;
    for (size_t i = 0; i < n; ++i) {
        // Where side i-1 and side i meet.
        const auto& [p, np] = sides[(i + n - 1) % n];
        const auto& [q, nq] = sides[i];
        const QPointF dp(np.y(), -np.x()), dq(nq.y(), -nq.x());
        const double denominator = cross(dp, dq);
        if (std::abs(denominator) < 1e-12)
            return std::nullopt;
        const double t = cross(q - p, dq) / denominator;
        out.push_back(p + t * dp);
    }
    // Moved in past each other: the sides keep their directions or the
    // polygon is gone.
    for (size_t i = 0; i < n; ++i) {
        const QPointF before = corners[(i + 1) % n] - corners[i], after = out[(i + 1) % n] - out[i];
        if (before.x() * after.x() + before.y() * after.y() <= 0)
            return std::nullopt;
    }
    return out;
}

// The horizontal extent of a convex polygon along the line at `y`; nothing
// when the line misses it.
std::optional<std::pair<double, double>> extentAt(const Corners& polygon, double y)
{
    double left = std::numeric_limits<double>::infinity(), right = -left;
    const size_t n = polygon.size();
    for (size_t i = 0; i < n; ++i) {
        const QPointF& a = polygon[i];
        const QPointF& b = polygon[(i + 1) % n];
        if ((a.y() < y && b.y() < y) || (a.y() > y && b.y() > y))
            continue;
        if (a.y() == b.y()) {
            left = std::min({left, a.x(), b.x()});
            right = std::max({right, a.x(), b.x()});
            continue;
        }
        const double x = a.x() + (y - a.y()) / (b.y() - a.y()) * (b.x() - a.x());
        left = std::min(left, x);
        right = std::max(right, x);
    }
    if (!(left <= right))
        return std::nullopt;
    return std::make_pair(left, right);
}

// The extent every line of the band [y0, y1] has in common: a convex
// polygon's left side is convex in y and its right side concave, so the
// band's ends bound them.
std::optional<std::pair<double, double>> bandExtent(const Corners& polygon, double y0, double y1)
{
    const auto top = extentAt(polygon, y0), bottom = extentAt(polygon, y1);
    if (!top || !bottom)
        return std::nullopt;
    return std::make_pair(std::max(top->first, bottom->first), std::min(top->second, bottom->second));
}

} // namespace

AppearanceCoverage::AppearanceCoverage(int width, int height, const std::vector<Polygon>& painted, const Polygon& clip,
                                       std::vector<Deferred> deferred, std::optional<QRectF> inked)
    : m_width(std::max(0, width)), m_height(std::max(0, height)), m_clip(withMargins(clip)), m_inked(inked),
      m_rows(size_t(m_height))
{
    if (!m_clip)
        return;
    m_painted = painted;
    m_shapes.resize(m_painted.size());
    m_deferred = std::move(deferred);
}

bool AppearanceCoverage::expandNext() const
{
    if (m_expanded >= m_deferred.size())
        return false;
    std::vector<Polygon> more = m_deferred[m_expanded++]();
    m_painted.insert(m_painted.end(), std::make_move_iterator(more.begin()), std::make_move_iterator(more.end()));
    m_shapes.resize(m_painted.size());
    return true;
}

const std::optional<std::vector<QPointF>>& AppearanceCoverage::shape(size_t index) const
{
    std::optional<std::optional<Corners>>& cached = m_shapes[index];
    if (!cached) {
        cached = withMargins(m_painted[index]);
        if (m_spans.size() < m_shapes.size())
            m_spans.resize(m_shapes.size());
        if (*cached) {
            const auto [low, high] = std::minmax_element(
                (*cached)->begin(), (*cached)->end(), [](const QPointF& a, const QPointF& b) { return a.y() < b.y(); });
            m_spans[index] = {low->y(), high->y()};
        }
    }
    return *cached;
}

const AppearanceCoverage::Runs& AppearanceCoverage::runsOf(int row) const
{
    std::optional<Runs>& cached = m_rows[size_t(row)];
    if (cached)
        return *cached;
    while (expandNext()) {
    }
    cached.emplace();
    const auto clipped = m_clip ? bandExtent(*m_clip, row, row + 1) : std::nullopt;
    if (!clipped)
        return *cached;
    Runs runs;
    for (size_t i = 0; i < m_shapes.size(); ++i) {
        if (const auto run = runOf(i, row, *clipped))
            runs.push_back(*run);
    }
    std::sort(runs.begin(), runs.end());
    for (const auto& run : runs) {
        if (!cached->empty() && run.first <= cached->back().second)
            cached->back().second = std::max(cached->back().second, run.second);
        else
            cached->push_back(run);
    }
    return *cached;
}

bool AppearanceCoverage::covers(int column, int row) const
{
    if (row < 0 || row >= m_height)
        return false;
    if (const std::optional<Runs>& cached = m_rows[size_t(row)]) {
        for (const auto& run : *cached)
            if (column >= run.first && column < run.second)
                return true;
        return false;
    }
    // One pixel asked: shape by shape, as the row's runs are made, so that
    // the first shape covering it ends the search (a probe asks of one
    // pixel or a few, and most drawings are settled by their first paints).
    const auto clipped = m_clip ? bandExtent(*m_clip, row, row + 1) : std::nullopt;
    if (!clipped)
        return false;
    for (size_t i = 0;; ++i) {
        while (i >= m_shapes.size())
            if (!expandNext())
                return false;
        const auto run = runOf(i, row, *clipped);
        if (run && column >= run->first && column < run->second)
            return true;
    }
}

std::optional<std::pair<int, int>> AppearanceCoverage::runOf(size_t index, int row,
                                                            const std::pair<double, double>& clipped) const
{
    const std::optional<Corners>& corners = shape(index);
    // Only a shape spanning the whole row can cover any of it.
    if (!corners || m_spans[index].first > row || m_spans[index].second < row + 1)
        return std::nullopt;
    const auto extent = bandExtent(*corners, row, row + 1);
    if (!extent)
        return std::nullopt;
    const double left = std::max({extent->first, clipped.first, 0.0});
    const double right = std::min({extent->second, clipped.second, double(m_width)});
    const int first = int(std::ceil(left)), end = int(std::floor(right));
    if (first >= end)
        return std::nullopt;
    return std::pair<int, int>{first, end};
}

bool AppearanceCoverage::coversAny() const
{
    // Shape by shape, over the rows each spans, so that the first shape
    // covering a pixel ends the search.
    for (size_t i = 0;; ++i) {
        while (i >= m_shapes.size())
            if (!expandNext())
                return false;
        const std::optional<Corners>& corners = shape(i);
        if (!corners)
            continue;
        double top = corners->front().y(), bottom = top;
        for (const QPointF& p : *corners) {
            top = std::min(top, p.y());
            bottom = std::max(bottom, p.y());
        }
        const int firstRow = std::max(0, int(std::floor(top))), endRow = std::min(m_height, int(std::ceil(bottom)));
        for (int row = firstRow; row < endRow; ++row) {
            const auto extent = bandExtent(*corners, row, row + 1);
            const auto clipped = bandExtent(*m_clip, row, row + 1);
            if (!extent || !clipped)
                continue;
            const double left = std::max({extent->first, clipped->first, 0.0});
            const double right = std::min({extent->second, clipped->second, double(m_width)});
            if (std::ceil(left) < std::floor(right))
                return true;
        }
    }
}

qint64 AppearanceCoverage::blankCount() const
{
    if (!m_inked)
        return 0;
    // The columns and rows whose pixels reach into the inked box (its
    // margins keep a pixel that only touches it out of reach).
    const auto span = [](double from, double to, int size) {
        const double first = std::clamp(std::floor(from), 0.0, double(size));
        const double end = std::clamp(std::ceil(to), 0.0, double(size));
        return qint64(std::max(0.0, end - first));
    };
    const qint64 columns = span(m_inked->left(), m_inked->right(), m_width);
    const qint64 rows = span(m_inked->top(), m_inked->bottom(), m_height);
    return qint64(m_width) * m_height - columns * rows;
}

qint64 AppearanceCoverage::coveredCount() const
{
    qint64 count = 0;
    for (int row = 0; row < m_height; ++row)
        for (const auto& run : runsOf(row))
            count += run.second - run.first;
    return count;
}

} // namespace davu
