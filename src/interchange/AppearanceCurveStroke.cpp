#include "interchange/AppearanceCurveStroke.h"

#include <algorithm>
#include <cmath>

#include "interchange/AppearanceNumbers.h"

namespace davu::AppearanceCurveStroke {

using AppearanceNumbers::cross;

namespace {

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

} // namespace

std::vector<AppearanceCoverage::Polygon> pieces(const QPointF& from, const QPointF& control1, const QPointF& control2,
                                                const QPointF& to, double half, const QTransform& toPixels)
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
    std::vector<Piece> pending{{from, control1, control2, to, 0}};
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
    std::vector<QPointF> points{from};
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

} // namespace davu::AppearanceCurveStroke
