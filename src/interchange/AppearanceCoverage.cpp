#include "interchange/AppearanceCoverage.h"

#include <QTransform>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "interchange/AppearanceFillRows.h"
#include "interchange/AppearanceLookupScope.h"
#include "interchange/AppearanceRotationReader.h"
#include "interchange/AppearanceShapeEntries.h"
#include "pdfraw/ContentStreamReader.h"
#include "platform/pdf/PdfAnnotation.h"
#include "platform/pdf/PdfObject.h"
#include "platform/pdf/PdfPage.h"

namespace davu {
namespace {

// How far inside a pixel an edge along a pixel row or column may stand and
// the pixel still count as whole: far less than the sub-sample grid the
// rasteriser counts coverage on, far more than the rounding of its
// single-precision coordinates. A slanted edge must leave the pixel whole,
// with room for that rounding.
constexpr double straightSlack = 0.002;
constexpr double slantedMargin = 0.06;

// A stroked curve is flattened here into chords that stray from it by at
// most `chordStray` pixels, and the renderer flattens it its own way, into
// chords that may stray from it by up to `rendererStray` pixels (a bound
// well above what its drawings show). Each chord's band is narrowed by both,
// so a pixel inside it lies within half the line width of the renderer's
// own path. (Drawings of 1,500 stroked curves, turned and not, lost no
// counted pixel with 0.15 of a pixel less.)
constexpr double chordStray = 0.02;
constexpr double rendererStray = 0.2;
// Halving a curve this many times at most; a curve that needs more is too
// large or too bent to count.
constexpr int deepestSplit = 10;

// A number single-precision arithmetic keeps exact through the few
// products and sums that place a side: a multiple of 1/16 below 4096.
bool nice(double v)
{
    return std::abs(v) < 4096 && v * 16 == std::floor(v * 16);
}

bool nice(const QPointF& p)
{
    return nice(p.x()) && nice(p.y());
}

bool nice(const QTransform& m)
{
    return nice(m.m11()) && nice(m.m12()) && nice(m.m21()) && nice(m.m22()) && nice(m.dx()) && nice(m.dy());
}

double cross(const QPointF& a, const QPointF& b)
{
    return a.x() * b.y() - a.y() * b.x();
}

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
        const std::optional<Corners>& corners = shape(i);
        // Only a shape spanning the whole row can cover any of it.
        if (!corners || m_spans[i].first > row || m_spans[i].second < row + 1)
            continue;
        const auto extent = bandExtent(*corners, row, row + 1);
        if (!extent)
            continue;
        const double left = std::max({extent->first, clipped->first, 0.0});
        const double right = std::min({extent->second, clipped->second, double(m_width)});
        const int first = int(std::ceil(left)), end = int(std::floor(right));
        if (first < end)
            runs.emplace_back(first, end);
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
    for (const auto& run : runsOf(row))
        if (column >= run.first && column < run.second)
            return true;
    return false;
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

namespace {

// What q saves and Q restores, of what decides whether a paint is certain.
struct PaintState {
    double lineWidth = 1;
    int lineJoin = 0;
    double miterLimit = 10;
    bool dashed = false;
    bool fillOpaque = true;
    bool strokeOpaque = true;
    bool fillPattern = false;
    bool strokePattern = false;
    bool clipped = false;
};

struct Segment {
    QPointF from, to;
    bool curved = false;
    QPointF control1, control2;
};

struct Subpath {
    std::vector<Segment> segments;
    QPointF start;
    bool closed = false;
};

// The box of points, sides included (QRectF leaves out a rectangle of no
// size when uniting).
struct Box {
    double left, top, right, bottom;
    explicit Box(const QPointF& p) : left(p.x()), top(p.y()), right(p.x()), bottom(p.y()) {}
    void add(const QPointF& p)
    {
        left = std::min(left, p.x());
        right = std::max(right, p.x());
        top = std::min(top, p.y());
        bottom = std::max(bottom, p.y());
    }
    void add(const Box& b)
    {
        add(QPointF(b.left, b.top));
        add(QPointF(b.right, b.bottom));
    }
    bool meets(const Box& b) const { return left <= b.right && b.left <= right && top <= b.bottom && b.top <= bottom; }
};

// A subpath's points and control points.
Box boxOf(const Subpath& sub)
{
    Box box(sub.start);
    for (const Segment& s : sub.segments) {
        box.add(s.to);
        if (s.curved) {
            box.add(s.control1);
            box.add(s.control2);
        }
    }
    return box;
}

// Whether every corner of `polygon` lies inside each convex polygon of
// `clips` (their sides or inside).
bool insideAll(const std::vector<std::vector<QPointF>>& clips, const AppearanceCoverage::Polygon& polygon)
{
    for (const std::vector<QPointF>& clip : clips) {
        double area = 0;
        for (size_t i = 0; i < clip.size(); ++i)
            area += cross(clip[i], clip[(i + 1) % clip.size()]);
        if (area == 0)
            return false;
        for (const QPointF& p : polygon.corners)
            for (size_t i = 0; i < clip.size(); ++i)
                if (cross(clip[(i + 1) % clip.size()] - clip[i], p - clip[i]) * area < 0)
                    return false;
    }
    return true;
}

// What a stroked curve surely covers, in pixels: along each chord near
// enough to it, a band narrower than the line by how far the chord and the
// renderer's own flattening may stray from the curve. Each point of such a
// band lies within half the line width of the renderer's path.
std::vector<AppearanceCoverage::Polygon> curvePieces(const Segment& curve, double half, const QTransform& toPixels)
{
    std::vector<AppearanceCoverage::Polygon> out;
    // The least a length in the stroke's space grows to in pixels.
    const double a = toPixels.m11(), b = toPixels.m12(), c = toPixels.m21(), d = toPixels.m22();
    const double sum = a * a + b * b + c * c + d * d;
    const double spread = std::hypot(a * a + b * b - c * c - d * d, 2 * (a * c + b * d));
    const double least = std::sqrt(std::max(0.0, (sum - spread) / 2));
    const double most = std::sqrt((sum + spread) / 2);
    // Only a stroke drawn at one scale in every direction: under a matrix
    // that stretches one way more than another, the renderer's pen may not
    // be the line's own circle mapped.
    if (!(least > 1e-9) || most > least * 1.01)
        return out;
    const double narrowed = half - (chordStray + rendererStray) / least;
    if (!(narrowed > 0))
        return out;
    // How far a cubic strays from its chord: at most 3/4 of its largest
    // second difference, in pixels at most `most` times as long.
    const auto stray = [most](const QPointF& p0, const QPointF& p1, const QPointF& p2, const QPointF& p3) {
        const QPointF d1 = p0 - 2 * p1 + p2, d2 = p1 - 2 * p2 + p3;
        return 0.75 * most * std::sqrt(std::max(QPointF::dotProduct(d1, d1), QPointF::dotProduct(d2, d2)));
    };
    struct Piece {
        QPointF p0, p1, p2, p3;
        int depth;
    };
    std::vector<Piece> pending{{curve.from, curve.control1, curve.control2, curve.to, 0}};
    std::vector<std::pair<QPointF, QPointF>> chords;
    while (!pending.empty()) {
        const Piece piece = pending.back();
        pending.pop_back();
        if (stray(piece.p0, piece.p1, piece.p2, piece.p3) <= chordStray) {
            chords.emplace_back(piece.p0, piece.p3);
            continue;
        }
        if (piece.depth >= deepestSplit)
            return out;
        const QPointF p01 = (piece.p0 + piece.p1) / 2, p12 = (piece.p1 + piece.p2) / 2, p23 = (piece.p2 + piece.p3) / 2;
        const QPointF p012 = (p01 + p12) / 2, p123 = (p12 + p23) / 2, middle = (p012 + p123) / 2;
        pending.push_back({middle, p123, p23, piece.p3, piece.depth + 1});
        pending.push_back({piece.p0, p01, p012, middle, piece.depth + 1});
    }
    const auto inPixels = [&toPixels](const std::vector<QPointF>& corners) {
        AppearanceCoverage::Polygon polygon;
        for (const QPointF& p : corners)
            polygon.corners.push_back(toPixels.map(p));
        return polygon;
    };
    std::vector<QPointF> points{curve.from};
    for (const auto& [from, to] : chords)
        if (to != points.back())
            points.push_back(to);
    // A bend whose radius is not well above half the line folds, or nearly
    // folds, the stroke's inner edge over itself, where the renderer's
    // outline is not this band: such a curve counts nothing.
    for (size_t c = 1; c + 1 < points.size(); ++c) {
        const QPointF d1 = points[c] - points[c - 1], d2 = points[c + 1] - points[c];
        const double angle = std::atan2(std::abs(cross(d1, d2)), QPointF::dotProduct(d1, d2));
        const double across = (std::hypot(d1.x(), d1.y()) + std::hypot(d2.x(), d2.y())) / 2;
        if (angle > 0 && across < angle * 1.5 * half)
            return out;
    }
    std::vector<QPointF> normals; // of each chord, `narrowed` long, to its left
    for (size_t i = 0; i + 1 < points.size(); ++i) {
        const QPointF d = points[i + 1] - points[i];
        const double length = std::hypot(d.x(), d.y());
        normals.emplace_back(-d.y() / length * narrowed, d.x() / length * narrowed);
    }
    std::vector<bool> inPiece(normals.size(), false); // chords inside a piece below
    // A chord's band is too short for a pixel across a bend; a stretch of
    // the path around a corner counts as one convex piece: on the side the
    // path turns to, up to the line touching the band at the corner (the
    // path bends towards it, so all between is within the narrowed width);
    // on the other, out to the band's edge at the corner and at the
    // stretch's ends (the path bulges towards the lines between them), cut
    // across at the ends within the narrowed width of each end.
    const double reach = 3 / least; // about three pixels each way
    // Pieces overlap by half, so that a pixel across the end of one lies
    // inside the next.
    for (size_t c = 1; c + 1 < points.size(); ++c) {
        const double turn = cross(points[c] - points[c - 1], points[c + 1] - points[c]);
        if (turn == 0)
            continue;
        const double side = turn > 0 ? 1 : -1;
        QPointF up = normals[c - 1] + normals[c];
        up /= std::hypot(up.x(), up.y());
        up *= side; // unit, towards the side the path turns to
        const QPointF touch = points[c] + up * narrowed;
        const auto height = [&](const QPointF& p) { return QPointF::dotProduct(touch - p, up); };
        size_t first = c, last = c;
        const auto fits = [&](size_t j) {
            const double h = height(points[j]);
            return h >= 0 && h <= narrowed
                   && cross(points[j] - points[j - (j > 0 ? 1 : 0)],
                            points[j + (j + 1 < points.size() ? 1 : 0)] - points[j])
                              * side
                          >= 0;
        };
        while (first > 0 && fits(first - 1)
               && std::hypot((points[c] - points[first - 1]).x(), (points[c] - points[first - 1]).y()) <= reach)
            --first;
        while (last + 1 < points.size() && fits(last + 1)
               && std::hypot((points[last + 1] - points[c]).x(), (points[last + 1] - points[c]).y()) <= reach)
            ++last;
        if (last - first < 2)
            continue;
        const std::vector<QPointF> corners{
            points[first] - side * normals[first], points[c] - up * narrowed, points[last] - side * normals[last - 1],
            points[last] + up * height(points[last]), points[first] + up * height(points[first])};
        // Only a convex outline counts.
        int sign = 0;
        bool convex = true;
        for (size_t i = 0; i < corners.size() && convex; ++i) {
            const double k = cross(corners[(i + 1) % corners.size()] - corners[i],
                                   corners[(i + 2) % corners.size()] - corners[(i + 1) % corners.size()]);
            if (std::abs(k) < 1e-12)
                continue;
            const int s = k > 0 ? 1 : -1;
            convex = sign == 0 || s == sign;
            sign = s;
        }
        if (!convex)
            continue;
        AppearanceCoverage::Polygon piece = inPixels(corners);
        piece.exact = false; // the renderer's chords are not these
        out.push_back(std::move(piece));
        for (size_t j = first; j < last; ++j)
            inPiece[j] = true;
        c = std::max(c, (c + last) / 2 - 1); // the loop's step adds one
    }
    // Chords in no piece (straight runs, the ends of tight bends) count
    // their own bands.
    for (size_t i = 0; i < normals.size(); ++i) {
        if (inPiece[i])
            continue;
        AppearanceCoverage::Polygon band = inPixels(
            {points[i] + normals[i], points[i + 1] + normals[i], points[i + 1] - normals[i], points[i] - normals[i]});
        band.exact = false;
        out.push_back(std::move(band));
    }
    return out;
}

class Scan {
public:
    // `exactFrame`: the numbers that place the form on the drawing are nice.
    Scan(const PdfObject& resources, const QTransform& toPixels, const QTransform& base, bool exactFrame)
        : m_resources(resources), m_toPixels(toPixels), m_reader(base), m_exactFrame(exactFrame)
    {
    }

    // The painted polygons, or nothing when an operator the judgement
    // depends on cannot be read as a viewer would read it.
    std::optional<std::vector<AppearanceCoverage::Polygon>> run(const std::vector<ContentOperation>& operations);
    // The polygons worked out only when asked for, after run.
    std::vector<AppearanceCoverage::Deferred> takeDeferred() { return std::move(m_deferred); }
    // A box in pixels outside which nothing was painted, after run; nothing
    // when something may have painted anywhere (text, images, shadings, a
    // form not followed, an operator not known).
    std::optional<QRectF> inked() const { return m_unbounded ? std::nullopt : std::optional<QRectF>(m_inked); }

private:
    bool handle(const ContentOperation& op);
    bool setState(const ContentOperation& op);
    bool setColourSpace(const ContentOperation& op, bool fill);
    void paint(bool fill, bool stroke, bool closeLast, bool evenOdd = false);
    void addFills(bool evenOdd);
    void addInk(bool fill, bool stroke);
    void addStrokes();
    void addCurveStroke(const Segment& curve, double half);
    void drawForm(const ContentOperation& op);
    AppearanceCoverage::Polygon mapped(const std::vector<QPointF>& points) const;
    // Counts a painted polygon: only what lies inside the boxes of the
    // forms it is drawn in.
    void keep(AppearanceCoverage::Polygon polygon);
    Subpath* open();

    PdfObject m_resources;
    QTransform m_toPixels;
    ContentStreamReader m_reader;
    bool m_exactFrame = false;
    PaintState m_state;
    std::vector<PaintState> m_saved;
    std::vector<Subpath> m_path;
    bool m_clipPending = false;
    bool m_textClips = false;
    bool m_failed = false;
    int m_formDepth = 0;
    std::vector<std::vector<QPointF>> m_formClips; // in pixels
    std::vector<AppearanceCoverage::Polygon> m_painted;
    std::vector<AppearanceCoverage::Deferred> m_deferred;
    QRectF m_inked;
    bool m_unbounded = false;
};

bool isDeviceSpace(const QString& name)
{
    return name == QLatin1String("DeviceGray") || name == QLatin1String("DeviceRGB")
           || name == QLatin1String("DeviceCMYK") || name == QLatin1String("G") || name == QLatin1String("RGB")
           || name == QLatin1String("CMYK");
}

void Scan::keep(AppearanceCoverage::Polygon polygon)
{
    if (insideAll(m_formClips, polygon))
        m_painted.push_back(std::move(polygon));
}

Subpath* Scan::open()
{
    if (m_path.empty() || m_path.back().closed)
        return nullptr;
    return &m_path.back();
}

bool Scan::setState(const ContentOperation& op)
{
    if (op.operands.empty() || !op.operands.back().isName())
        return false;
    const PdfObject gs = m_resources.get(u"ExtGState").get(QString::fromStdString(op.operands.back().name()));
    if (!gs.isDictionary())
        return false;
    for (const QString& key : gs.keys()) {
        const PdfObject value = gs.get(key);
        if (key == QLatin1String("LW")) {
            const std::optional<double> width = value.toNumber();
            if (!width)
                return false;
            m_state.lineWidth = *width;
        } else if (key == QLatin1String("ML")) {
            const std::optional<double> limit = value.toNumber();
            if (!limit)
                return false;
            m_state.miterLimit = *limit;
        } else if (key == QLatin1String("LJ")) {
            const std::optional<qint64> join = value.toInteger();
            if (!join)
                return false;
            m_state.lineJoin = int(*join);
        } else if (key == QLatin1String("D")) {
            const PdfObject pattern = value.at(0);
            if (!value.isArray() || !pattern.isArray())
                return false;
            m_state.dashed = pattern.size() > 0;
        } else if (key == QLatin1String("CA") || key == QLatin1String("ca")) {
            const std::optional<double> alpha = value.toNumber();
            if (!alpha)
                return false;
            (key == QLatin1String("CA") ? m_state.strokeOpaque : m_state.fillOpaque) = *alpha >= 1;
        } else if (key == QLatin1String("SMask")) {
            if (value.toName() != QStringLiteral("None")) {
                m_state.fillOpaque = false;
                m_state.strokeOpaque = false;
            }
        }
    }
    return true;
}

bool Scan::setColourSpace(const ContentOperation& op, bool fill)
{
    if (op.operands.empty() || !op.operands.back().isName())
        return false;
    const QString name = QString::fromStdString(op.operands.back().name());
    bool pattern = name == QLatin1String("Pattern");
    if (!pattern && !isDeviceSpace(name)) {
        const PdfObject space = m_resources.get(u"ColorSpace").get(name);
        pattern = space.toName() == QStringLiteral("Pattern") || space.at(0).toName() == QStringLiteral("Pattern");
    }
    (fill ? m_state.fillPattern : m_state.strokePattern) = pattern;
    return true;
}

AppearanceCoverage::Polygon Scan::mapped(const std::vector<QPointF>& points) const
{
    const QTransform toPixels = m_reader.ctm() * m_toPixels;
    AppearanceCoverage::Polygon out;
    out.exact = m_exactFrame && nice(m_reader.ctm()) && nice(toPixels);
    out.corners.reserve(points.size());
    for (const QPointF& p : points) {
        out.exact = out.exact && nice(p);
        out.corners.push_back(toPixels.map(p));
    }
    return out;
}

// The corners of a closed subpath make a convex polygon that its fill
// covers whole when every curve bulges outward: both control points on the
// outer side of the chord between its ends.
void Scan::addFills(bool evenOdd)
{
    bool left = false; // a subpath not counted alone
    std::vector<Box> hulls;
    for (const Subpath& sub : m_path)
        hulls.push_back(boxOf(sub));
    for (size_t k = 0; k < m_path.size(); ++k) {
        // Another subpath reaching into this one (or touching it) may cut a
        // hole in it.
        bool alone = true;
        for (size_t j = 0; j < hulls.size() && alone; ++j)
            if (j != k && hulls[j].meets(hulls[k]))
                alone = false;
        if (!alone) {
            left = true;
            continue;
        }
        std::vector<QPointF> corners{m_path[k].start};
        for (const Segment& s : m_path[k].segments)
            if (s.to != corners.back())
                corners.push_back(s.to);
        if (corners.size() > 1 && corners.back() == corners.front())
            corners.pop_back();
        if (corners.size() < 3)
            continue;
        const size_t n = corners.size();
        double turning = 0;
        int sign = 0;
        bool convex = true;
        for (size_t i = 0; i < n && convex; ++i) {
            const QPointF e1 = corners[(i + 1) % n] - corners[i];
            const QPointF e2 = corners[(i + 2) % n] - corners[(i + 1) % n];
            const double c = cross(e1, e2);
            if (c != 0) {
                const int s = c > 0 ? 1 : -1;
                convex = sign == 0 || s == sign;
                sign = s;
            }
            turning += std::atan2(c, e1.x() * e2.x() + e1.y() * e2.y());
        }
        // One turn exactly: a star drawn with convex turns goes round twice.
        if (!convex || sign == 0 || std::abs(std::abs(turning) - 2 * M_PI) > 1e-6) {
            left = true;
            continue;
        }
        for (const Segment& s : m_path[k].segments) {
            if (!s.curved)
                continue;
            const QPointF chord = s.to - s.from;
            if (sign * cross(chord, s.control1 - s.from) > 0 || sign * cross(chord, s.control2 - s.from) > 0)
                convex = false;
        }
        if (convex)
            keep(mapped(corners));
        else
            left = true;
    }
    if (!left)
        return;
    // The rest by the fill rule, row by row, when asked for.
    const QTransform toPixels = m_reader.ctm() * m_toPixels;
    const bool exactFrame = m_exactFrame && nice(m_reader.ctm()) && nice(toPixels);
    std::vector<AppearanceFillRows::Edge> edges;
    for (const Subpath& sub : m_path) {
        std::vector<Segment> segments = sub.segments;
        if (!segments.empty() && segments.back().to != sub.start)
            segments.push_back(Segment{segments.back().to, sub.start});
        for (const Segment& s : segments)
            edges.push_back({toPixels.map(s.from), toPixels.map(s.to), s.curved, toPixels.map(s.control1),
                             toPixels.map(s.control2), exactFrame && nice(s.from) && nice(s.to)});
    }
    if (edges.size() > AppearanceFillRows::mostEdges)
        return;
    m_deferred.push_back([edges = std::move(edges), evenOdd, clips = m_formClips] {
        std::vector<AppearanceCoverage::Polygon> rows = AppearanceFillRows::rows(edges, evenOdd);
        rows.erase(std::remove_if(rows.begin(), rows.end(),
                                  [&clips](const AppearanceCoverage::Polygon& p) { return !insideAll(clips, p); }),
                   rows.end());
        return rows;
    });
}

// What the path may paint, stroke included, into the box of all that was
// painted: its points and control points, with the slanted sides' margin;
// a stroke widened by as far as its joins and caps may reach, and a pixel
// more (a line of no width is drawn a pixel wide).
void Scan::addInk(bool fill, bool stroke)
{
    if (!fill && !stroke)
        return;
    if (m_path.empty())
        return;
    Box all = boxOf(m_path.front());
    for (const Subpath& sub : m_path)
        all.add(boxOf(sub));
    QRectF box(QPointF(all.left, all.top), QPointF(all.right, all.bottom));
    if (stroke) {
        const double reach = std::abs(m_state.lineWidth) / 2 * std::max(m_state.miterLimit, 1.5);
        if (!std::isfinite(reach)) {
            m_unbounded = true;
            return;
        }
        box.adjust(-reach, -reach, reach, reach);
    }
    QRectF pixels = (m_reader.ctm() * m_toPixels).mapRect(box);
    const double grow = stroke ? 1 : slantedMargin;
    pixels.adjust(-grow, -grow, grow, grow);
    if (!std::isfinite(pixels.left()) || !std::isfinite(pixels.right()) || !std::isfinite(pixels.top())
        || !std::isfinite(pixels.bottom())) {
        m_unbounded = true;
        return;
    }
    m_inked = m_inked.isNull() ? pixels : m_inked.united(pixels);
}

// Each straight segment, stroked, covers the rectangle of the line width
// along it; caps and joins only add to that.
void Scan::addStrokes()
{
    const double half = m_state.lineWidth / 2;
    for (const Subpath& sub : m_path) {
        std::vector<Segment> segments = sub.segments;
        if (sub.closed && !segments.empty() && segments.back().to != sub.start)
            segments.push_back(Segment{segments.back().to, sub.start});
        for (const Segment& s : segments) {
            if (s.curved) {
                addCurveStroke(s, half);
                continue;
            }
            const QPointF d = s.to - s.from;
            const double length = std::hypot(d.x(), d.y());
            if (!(length > 0))
                continue;
            const QPointF n(-d.y() / length * half, d.x() / length * half);
            keep(mapped({s.from + n, s.to + n, s.to - n, s.from - n}));
        }
    }
}

// A stroked curve's pieces (curvePieces), worked out only when asked for.
// A stroke with round or mitred joins covers all within half the line
// width of the renderer's path; a bevelled one may cut the corners of the
// renderer's own chords, so it counts nothing.
void Scan::addCurveStroke(const Segment& curve, double half)
{
    if (m_state.lineJoin == 2)
        return;
    const QTransform toPixels = m_reader.ctm() * m_toPixels;
    m_deferred.push_back([curve, half, toPixels, clips = m_formClips] {
        std::vector<AppearanceCoverage::Polygon> pieces = curvePieces(curve, half, toPixels);
        pieces.erase(std::remove_if(pieces.begin(), pieces.end(),
                                    [&clips](const AppearanceCoverage::Polygon& p) { return !insideAll(clips, p); }),
                     pieces.end());
        return pieces;
    });
}

void Scan::paint(bool fill, bool stroke, bool closeLast, bool evenOdd)
{
    if (closeLast)
        if (Subpath* sub = open(); sub && !sub->segments.empty())
            sub->closed = true;
    addInk(fill, stroke);
    const bool fillCertain = m_state.fillOpaque && !m_state.fillPattern;
    const bool strokeCertain = m_state.strokeOpaque && !m_state.strokePattern;
    // A path both filled and stroked is painted as a knockout group when
    // either is translucent: the stroke takes the place of the fill under
    // it, and the group's alpha may come out short of full.
    if (!m_state.clipped && (!fill || !stroke || (fillCertain && strokeCertain))) {
        if (fill && fillCertain)
            addFills(evenOdd);
        if (stroke && strokeCertain && !m_state.dashed && m_state.lineWidth > 0)
            addStrokes();
    }
    m_path.clear();
    if (m_clipPending)
        m_state.clipped = true;
    m_clipPending = false;
}

// The operators the scan acts on.
enum class Op {
    save,
    restore,
    state,
    width,
    join,
    dash,
    fillSpace,
    strokeSpace,
    fillDevice,
    strokeDevice,
    fillColour,
    strokeColour,
    move,
    line,
    curve,
    curveFromCurrent,
    curveToEnd,
    close,
    rectangle,
    clip,
    endPath,
    fill,
    stroke,
    closeStroke,
    fillStroke,
    closeFillStroke,
    showText,
    endText,
    drawObject,
};

const std::unordered_map<std::string, Op>& operators()
{
    static const std::unordered_map<std::string, Op> table = {
        {"q", Op::save},
        {"Q", Op::restore},
        {"gs", Op::state},
        {"w", Op::width},
        {"j", Op::join},
        {"d", Op::dash},
        {"cs", Op::fillSpace},
        {"CS", Op::strokeSpace},
        {"g", Op::fillDevice},
        {"rg", Op::fillDevice},
        {"k", Op::fillDevice},
        {"G", Op::strokeDevice},
        {"RG", Op::strokeDevice},
        {"K", Op::strokeDevice},
        {"sc", Op::fillColour},
        {"scn", Op::fillColour},
        {"SC", Op::strokeColour},
        {"SCN", Op::strokeColour},
        {"m", Op::move},
        {"l", Op::line},
        {"c", Op::curve},
        {"v", Op::curveFromCurrent},
        {"y", Op::curveToEnd},
        {"h", Op::close},
        {"re", Op::rectangle},
        {"W", Op::clip},
        {"W*", Op::clip},
        {"n", Op::endPath},
        {"f", Op::fill},
        {"F", Op::fill},
        {"f*", Op::fill},
        {"S", Op::stroke},
        {"s", Op::closeStroke},
        {"B", Op::fillStroke},
        {"B*", Op::fillStroke},
        {"b", Op::closeFillStroke},
        {"b*", Op::closeFillStroke},
        {"Tj", Op::showText},
        {"TJ", Op::showText},
        {"'", Op::showText},
        {"\"", Op::showText},
        {"ET", Op::endText},
        {"Do", Op::drawObject},
    };
    return table;
}

// The current point, where a segment drawn now starts.
QPointF currentPoint(const Subpath& sub)
{
    return sub.segments.empty() ? sub.start : sub.segments.back().to;
}

bool Scan::handle(const ContentOperation& op)
{
    const auto found = operators().find(op.name);
    if (found == operators().end()) {
        // Operators that paint nothing; any other (a shading, an inline
        // image, one not known) may paint anywhere.
        static const std::unordered_set<std::string> quiet{"cm", "J",   "M",   "ri",  "i",  "BT", "Tc", "Tw",
                                                           "Tz", "TL",  "Tf",  "Tr",  "Ts", "Td", "TD", "Tm",
                                                           "T*", "BMC", "BDC", "EMC", "MP", "DP", "BX", "EX"};
        if (op.name == "M")
            if (const auto v = op.lastNumbers(1))
                m_state.miterLimit = (*v)[0];
        if (!quiet.contains(op.name))
            m_unbounded = true;
        return true;
    }
    switch (found->second) {
    case Op::save:
        m_saved.push_back(m_state);
        return m_saved.size() <= ContentStreamReader::maxSavedStates;
    case Op::restore:
        if (!m_saved.empty()) {
            m_state = m_saved.back();
            m_saved.pop_back();
        }
        return true;
    case Op::state:
        return setState(op);
    case Op::width:
        if (const auto v = op.lastNumbers(1)) {
            m_state.lineWidth = (*v)[0];
            return true;
        }
        return false;
    case Op::join:
        if (const auto v = op.lastNumbers(1)) {
            m_state.lineJoin = int((*v)[0]);
            return true;
        }
        return false;
    case Op::dash:
        if (op.operands.size() < 2 || !op.operands[op.operands.size() - 2].isArray())
            return false;
        m_state.dashed = !op.operands[op.operands.size() - 2].array().empty();
        return true;
    case Op::fillSpace:
    case Op::strokeSpace:
        return setColourSpace(op, found->second == Op::fillSpace);
    case Op::fillDevice:
        m_state.fillPattern = false;
        return true;
    case Op::strokeDevice:
        m_state.strokePattern = false;
        return true;
    case Op::fillColour:
    case Op::strokeColour:
        // A pattern is named by the last operand.
        if (!op.operands.empty() && op.operands.back().isName())
            (found->second == Op::fillColour ? m_state.fillPattern : m_state.strokePattern) = true;
        return true;
    case Op::move: {
        const auto v = op.lastNumbers(2);
        if (!v)
            return false;
        if (!m_path.empty() && !m_path.back().closed && m_path.back().segments.empty())
            m_path.pop_back(); // a second move replaces the first
        m_path.push_back(Subpath{{}, QPointF((*v)[0], (*v)[1]), false});
        return true;
    }
    case Op::line: {
        const auto v = op.lastNumbers(2);
        Subpath* sub = open();
        if (!v || !sub)
            return false;
        sub->segments.push_back(Segment{currentPoint(*sub), QPointF((*v)[0], (*v)[1])});
        return true;
    }
    case Op::curve:
    case Op::curveFromCurrent:
    case Op::curveToEnd: {
        const size_t count = found->second == Op::curve ? 6 : 4;
        const auto v = op.lastNumbers(count);
        Subpath* sub = open();
        if (!v || !sub)
            return false;
        const QPointF from = currentPoint(*sub);
        Segment s{from, QPointF((*v)[count - 2], (*v)[count - 1]), true};
        if (found->second == Op::curve) {
            s.control1 = QPointF((*v)[0], (*v)[1]);
            s.control2 = QPointF((*v)[2], (*v)[3]);
        } else if (found->second == Op::curveFromCurrent) {
            s.control1 = from;
            s.control2 = QPointF((*v)[0], (*v)[1]);
        } else {
            s.control1 = QPointF((*v)[0], (*v)[1]);
            s.control2 = s.to;
        }
        sub->segments.push_back(s);
        return true;
    }
    case Op::close:
        if (Subpath* sub = open())
            sub->closed = true;
        return true;
    case Op::rectangle: {
        const auto v = op.lastNumbers(4);
        if (!v)
            return false;
        const double x = (*v)[0], y = (*v)[1], w = (*v)[2], h = (*v)[3];
        if (!m_path.empty() && !m_path.back().closed && m_path.back().segments.empty())
            m_path.pop_back();
        const QPointF a(x, y), b(x + w, y), c(x + w, y + h), d(x, y + h);
        m_path.push_back(Subpath{{Segment{a, b}, Segment{b, c}, Segment{c, d}, Segment{d, a}}, a, true});
        return true;
    }
    case Op::clip:
        m_clipPending = true;
        return true;
    // Path painting: what each paints, and whether it closes the last
    // subpath first. A lone convex subpath is covered by either winding rule.
    case Op::endPath:
        paint(false, false, false);
        return true;
    case Op::fill:
        paint(true, false, false, op.name == "f*");
        return true;
    case Op::stroke:
        paint(false, true, false);
        return true;
    case Op::closeStroke:
        paint(false, true, true);
        return true;
    case Op::fillStroke:
        paint(true, true, false, op.name == "B*");
        return true;
    case Op::closeFillStroke:
        paint(true, true, true, op.name == "b*");
        return true;
    // Text drawn in a clipping mode clips what follows its text object.
    case Op::showText:
        m_unbounded = true;
        if (m_reader.state().text.renderMode >= 4)
            m_textClips = true;
        return true;
    case Op::drawObject:
        drawForm(op);
        return true;
    case Op::endText:
        // The renderer clips with text in a layer of its own, which can
        // take alpha from what was painted before.
        if (m_textClips) {
            m_state.clipped = true;
            m_painted.clear();
            m_deferred.clear();
        }
        m_textClips = false;
        return true;
    }
    return true;
}

std::optional<std::vector<AppearanceCoverage::Polygon>> Scan::run(const std::vector<ContentOperation>& operations)
{
    m_reader.onOthers([this](const ContentOperation& op) {
        if (!m_failed && !handle(op))
            m_failed = true;
    });
    m_reader.read(operations);
    if (m_failed)
        return std::nullopt;
    return std::move(m_painted);
}

// A form drawn with Do (writers share one appearance among annotations
// this way) counts what it paints inside its own box. What the scan does
// not follow only adds alpha: an image, a group, a form nested too deep.
void Scan::drawForm(const ContentOperation& op)
{
    constexpr int deepestForm = 4;
    if (m_formDepth >= deepestForm || m_state.clipped || op.operands.empty() || !op.operands.back().isName()) {
        m_unbounded = true;
        return;
    }
    const PdfObject form = m_resources.get(u"XObject").get(QString::fromStdString(op.operands.back().name()));
    if (!form.isStream() || form.get(u"Subtype").toName() != QStringLiteral("Form")) {
        m_unbounded = true;
        return;
    }
    const std::optional<QRectF> box = form.get(u"BBox").toRect();
    const PdfObject matrixEntry = form.get(u"Matrix");
    const std::optional<QTransform> matrix = matrixEntry.isNull() ? QTransform() : matrixEntry.toMatrix();
    const PdfObject resources = form.get(u"Resources");
    if (!box || !matrix || (!resources.isNull() && !resources.isDictionary())) {
        m_unbounded = true;
        return;
    }
    const std::shared_ptr<const AppearanceLookupScope::Parsed> data =
        AppearanceLookupScope::parsed(form, AppearanceRotationReader::maxStreamBytes);
    if (!data || !data->operations) {
        m_unbounded = true;
        return;
    }
    const QTransform formToPixels = *matrix * m_reader.ctm() * m_toPixels;
    // The form's own state: it starts with the state at its Do and leaves
    // it as it was; what it paints counts inside its box.
    const PdfObject outerResources = m_resources;
    const PaintState outerState = m_state;
    std::vector<PaintState> outerSaved;
    std::swap(outerSaved, m_saved);
    std::vector<Subpath> outerPath;
    std::swap(outerPath, m_path);
    const bool outerClipPending = m_clipPending, outerTextClips = m_textClips;
    if (resources.isDictionary())
        m_resources = resources;
    m_formClips.push_back({formToPixels.map(box->topLeft()), formToPixels.map(box->topRight()),
                           formToPixels.map(box->bottomRight()), formToPixels.map(box->bottomLeft())});
    ++m_formDepth;
    m_reader.readForm(*data->operations, *matrix);
    --m_formDepth;
    m_formClips.pop_back();
    m_resources = outerResources;
    m_state = outerState;
    m_saved = std::move(outerSaved);
    m_path = std::move(outerPath);
    m_clipPending = outerClipPending;
    m_textClips = outerTextClips;
}

// Whether the renderer draws this annotation's own /AP /N as it stands.
bool drawnAsStored(const PdfAnnotation& annotation, const PdfObject& dictionary, const PdfObject& normal)
{
    if (annotation.hasPendingDrawing() || !normal.isStream())
        return false;
    // Invisible, hidden or not for the screen: nothing is drawn.
    if (dictionary.get(u"F").toInteger().value_or(0) & (1 | 2 | 32))
        return false;
    // Optional content, an opacity of the whole annotation, or a group the
    // appearance is painted as: drawn otherwise than its operators say.
    if (dictionary.contains(u"OC") || dictionary.contains(u"CA") || dictionary.contains(u"ca")
        || normal.contains(u"Group") || normal.contains(u"OC"))
        return false;
    return true;
}

// Whether the page's transformation is made of nice numbers.
bool exactPage(const PdfPage& page)
{
    if (page.isNull())
        return false;
    const QRectF media = page.mediaBox(), crop = page.cropBox();
    return nice(media.topLeft()) && nice(media.bottomRight()) && nice(crop.topLeft()) && nice(crop.bottomRight())
           && !PdfObject::pageDictionary(page).contains(u"UserUnit");
}

} // namespace

std::optional<AppearanceCoverage> AppearanceCoverage::of(const PdfAnnotation& annotation)
{
    // The probe drawing's geometry (probeRendering).
    const QRectF bounds = annotation.bounds();
    const double w = bounds.width(), h = bounds.height();
    if (!(w > 1) || !(h > 1) || !std::isfinite(w) || !std::isfinite(h))
        return std::nullopt;
    const double scale = std::min(1200.0 / std::max(w, h), 2.0);
    const int width = std::max(1, int(std::round(w * scale))), height = std::max(1, int(std::round(h * scale)));

    const PdfObject dictionary = PdfObject::annotationDictionary(annotation);
    const PdfObject normal = dictionary.get(u"AP").get(u"N");
    std::optional<QRectF> box;
    std::optional<QTransform> matrix;
    PdfObject resources;
    std::shared_ptr<const AppearanceLookupScope::Parsed> content;
    if (!normal.isStream()) {
        // A plain shape saved without an appearance: the one the renderer
        // makes from its entries, in page space over /Rect.
        std::optional<QByteArray> made = AppearanceShapeEntries::content(annotation);
        if (!made)
            return std::nullopt;
        auto operations = ContentOperation::parse(*made);
        if (!operations.ok())
            return std::nullopt;
        content = std::make_shared<const AppearanceLookupScope::Parsed>(
            AppearanceLookupScope::Parsed{*made, std::move(operations).value()});
        box = bounds;
        matrix = QTransform();
    } else {
        if (!drawnAsStored(annotation, dictionary, normal))
            return std::nullopt;
        box = normal.get(u"BBox").toRect();
        const PdfObject matrixEntry = normal.get(u"Matrix");
        matrix = matrixEntry.isNull() ? QTransform() : matrixEntry.toMatrix();
        resources = normal.get(u"Resources");
        if (!box || !matrix || (!resources.isNull() && !resources.isDictionary()))
            return std::nullopt;
        content = AppearanceLookupScope::parsed(normal, AppearanceRotationReader::maxStreamBytes);
        if (!content || !content->operations)
            return std::nullopt;
    }
    // The form's box, through its matrix, is fitted onto /Rect; then the
    // drawing's pixels, y down from the top left corner.
    const QRectF fitted = matrix->mapRect(*box);
    if (!(fitted.width() > 0) || !(fitted.height() > 0))
        return std::nullopt;
    const double sx = w / fitted.width(), sy = h / fitted.height();
    const QTransform toRect(sx, 0, 0, sy, bounds.left() - fitted.left() * sx, bounds.top() - fitted.top() * sy);
    const QTransform toPixels(scale, 0, 0, -scale, -bounds.left() * scale, bounds.bottom() * scale);
    const QTransform formToPixels = *matrix * toRect * toPixels;

    // The renderer goes through the page's own transformation and back.
    const bool exactFrame = exactPage(annotation.page()) && nice(bounds.topLeft()) && nice(bounds.bottomRight())
                            && nice(box->topLeft()) && nice(box->bottomRight()) && nice(*matrix) && nice(toRect)
                            && nice(toPixels);
    Scan scan(resources, toRect * toPixels, *matrix, exactFrame);
    const std::optional<std::vector<Polygon>> painted = scan.run(*content->operations);
    if (!painted)
        return std::nullopt;
    std::vector<Deferred> deferred = scan.takeDeferred();
    const Polygon clip{{formToPixels.map(box->topLeft()), formToPixels.map(box->topRight()),
                        formToPixels.map(box->bottomRight()), formToPixels.map(box->bottomLeft())},
                       exactFrame};
    return AppearanceCoverage(width, height, *painted, clip, std::move(deferred), scan.inked());
}

} // namespace davu
