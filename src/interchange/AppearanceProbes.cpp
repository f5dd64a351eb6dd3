/*
 * Judges an annotation by its own appearance in two ways. The rendered* functions go through
 * judged, which takes an answer the thread's import session holds, else full alpha when the
 * coverage settles it, else a drawing whose pixels the functions in probes read. The geometry
 * detectors instead measure the anchors and points captured from a path, in the path's own space,
 * and appearanceRotation carries their result onto the page. Coverage and drawing must share one
 * scale and pixel grid, or the shortcut and the drawing would disagree.
 */
#include "interchange/AppearanceProbes.h"

#include "interchange/AppearanceCoverage.h"
#include "interchange/AppearanceProbeSession.h"
#include "model/ModelHelpers.h"

#include <array>
#include <cmath>
#include <type_traits>

#include "platform/pdf/PdfAnnotation.h"
#include "platform/pdf/PdfObject.h"
#include "platform/pdf/PdfPage.h"

namespace davu {
namespace {

using AppearanceRotationReader::PaintCapture;

// Alpha is read as the fourth byte of a four-byte pixel, the layout probeRendering converts to.
// The coordinates are not checked here; probePixel clamps them beforehand.
inline int alphaOf(const QImage& image, int x, int y)
{
    return image.constScanLine(y)[x * 4 + 3];
}

double length(const QPointF& p)
{
    return std::hypot(p.x(), p.y());
}

double dot(const QPointF& a, const QPointF& b)
{
    return a.x() * b.x() + a.y() * b.y();
}

// Less than half a degree either way becomes exactly 0, so slightly rounded coordinates do not
// make an upright shape count as turned: 0.4 gives 0, while -0.6 stays.
double reduced(double degrees)
{
    const double d = degreesWithinHalfTurn(degrees);
    return std::abs(d) < 0.5 ? 0.0 : d;
}

// Paths built with "re" are refused, as reRectangleGeometry takes those. The callers index anchors
// 0 to 3 straight after this test, so their lower bound must not fall below 4.
bool usable(const PaintCapture& paint, size_t minAnchors, size_t maxAnchors)
{
    return !paint.usedRe && paint.anchors.size() >= minAnchors && paint.anchors.size() <= maxAnchors;
}

} // namespace

double normalizedImportDegrees(double radians)
{
    // With y pointing up, atan2 grows counterclockwise; the minus sign makes the result
    // clockwise-positive, so pi/6 gives -30.
    return reduced(radians * -180.0 / M_PI);
}

double matrixScale(const QTransform& ctm)
{
    // The length to which the matrix stretches a unit step along x: for a scale of 2 turned by 30
    // degrees, hypot(1.732, 1) = 2. A nearly collapsed x axis gives 1, so sizes multiplied by it
    // do not vanish.
    const double k = std::hypot(ctm.m11(), ctm.m12());
    return k <= 0.01 ? 1.0 : k;
}

double pageDegrees(const QTransform& ctm, double paintRadians)
{
    // A negative determinant means the matrix mirrors, and then the two angles can no longer
    // simply be added.
    if (ctm.m11() * ctm.m22() - ctm.m12() * ctm.m21() < 0) {
        // A mirrored matrix (drawings recorded top-down) turns angles the
        // other way: take the direction as it lands on the page.
        const QPointF d(std::cos(paintRadians), std::sin(paintRadians));
        // The translation is left out because a direction is mapped, not a point. Under the flip
        // (1, 0, 0, -1) a direction at 30 degrees lands at (0.87, -0.5), which gives 30 clockwise
        // where the sum below would give -30.
        const QPointF mapped(ctm.m11() * d.x() + ctm.m21() * d.y(), ctm.m12() * d.x() + ctm.m22() * d.y());
        return normalizedImportDegrees(std::atan2(mapped.y(), mapped.x()));
    }
    // The sum can leave the half turn, so it is reduced again: 170 + 20 = 190 comes back as -170.
    return reduced(normalizedImportDegrees(paintRadians) + normalizedImportDegrees(std::atan2(ctm.m12(), ctm.m11())));
}

TurnedBox appearanceRotation(const QTransform& ctm, const PaintGeometry& geometry)
{
    const double k = matrixScale(ctm);
    // The detectors give clockwise degrees while pageDegrees expects counterclockwise radians,
    // hence the minus sign. The height is scaled by the x axis's factor too, which is exact when
    // the matrix scales both axes alike.
    return TurnedBox{pageDegrees(ctm, -geometry.rotation * M_PI / 180), geometry.width * k, geometry.height * k};
}

QPoint probePixel(const QRectF& bounds, double scale, const QSize& size, const QPointF& p)
{
    const int w = size.width(), h = size.height();
    // A point on the right or upper edge would fall one pixel outside without the clamp. The size
    // must be at least 1 by 1, since std::clamp needs its upper limit not below its lower one.
    const int px = std::clamp(int(std::floor(scale * (p.x() - bounds.left()))), 0, w - 1);
    const int py = std::clamp(int(std::floor(scale * (p.y() - bounds.top()))), 0, h - 1);
    // Page y grows upward but image rows grow downward. For bounds of 100 by 50 from the origin at
    // scale 2, the point (50, 25) gives px 100 and py 50, hence row 99 - 50 = 49.
    return QPoint(px, h - 1 - py); // rows counted from the top
}

int ProbeRendering::alphaAt(const QPointF& p) const
{
    const QPoint pixel = probePixel(bounds, scale, image.size(), p);
    return alphaOf(image, pixel.x(), pixel.y());
}

std::optional<ProbeRendering> probeRendering(const PdfAnnotation& annotation)
{
    const QRectF bounds = annotation.bounds();
    const double w = bounds.width(), h = bounds.height();
    // Written as negated comparisons so that a NaN size is refused as well.
    if (!(w > 1) || !(h > 1))
        return std::nullopt;
    // The long side is held to about 1200 pixels and the scale to 2: a side of 300 points is drawn
    // at 2, one of 2400 at 0.5. probes::probeScale repeats this formula and must change together
    // with it.
    const double scale = std::min(1200.0 / std::max(w, h), 2.0);
    PdfResult<QImage> image = annotation.renderAppearance(scale);
    if (!image.ok() || image.value().isNull())
        return std::nullopt;
    ProbeRendering out{image.value().convertToFormat(QImage::Format_RGBA8888_Premultiplied), scale, bounds};
    return out;
}

namespace probes {

// Nothing is returned when no pixel is painted, which callers can thus tell from a very faint
// alpha. The row pointer starts at the alpha byte and steps four bytes per pixel.
std::optional<double> maxAlpha(const QImage& image)
{
    const int w = image.width(), h = image.height();
    int best = 0;
    for (int y = 0; y < h; ++y) {
        const uchar* row = image.constScanLine(y) + 3;
        for (int x = 0; x < w; ++x)
            best = std::max(best, int(row[x * 4]));
        if (best == 255)
            break; // nothing can be above it
    }
    return best > 0 ? std::optional<double>(best / 255.0) : std::nullopt;
}

std::optional<double> modeAlpha(const QImage& image)
{
    std::array<qint64, 256> counts{};
    const int w = image.width(), h = image.height();
    for (int y = 0; y < h; ++y) {
        const uchar* row = image.constScanLine(y) + 3;
        for (int x = 0; x < w; ++x)
            ++counts[row[x * 4]];
    }
    int best = -1;
    // Alphas of 10 or less take no part, so neither the blank background nor the faintest pixels
    // can win. With 500 pixels at 128 and 500 at 255 the answer is 128 / 255, about 0.5.
    for (int a = 11; a < 256; ++a)
        if (counts[size_t(a)] > 0 && (best < 0 || counts[size_t(a)] > counts[size_t(best)]))
            best = a; // ties keep the smaller alpha
    return best < 0 ? std::nullopt : std::optional<double>(best / 255.0);
}

std::optional<HatchPattern> hatchPattern(const QImage& image)
{
    const int W = image.width(), H = image.height();
    const int m = std::min(W, H);
    // A margin is cut off on each side so that the shape's border does not count as hatching: 200
    // by 100 pixels give a margin of 12 and an inner field of 176 by 76. The inner field must be
    // more than 8 pixels both ways.
    const int g = m > 15 ? m / 8 : 2;
    if (g + 8 >= W - g || g + 8 >= H - g)
        return std::nullopt;
    const int iw = W - 2 * g, ih = H - 2 * g;
    std::vector<double> rows(size_t(ih), 0.0), cols(size_t(iw), 0.0);
    // One pass: the sums, and how many inner pixels hold each alpha, from
    // which the count above any threshold follows.
    std::array<qint64, 256> counts{};
    int top = 0;
    for (int y = g; y < H - g; ++y) {
        const uchar* row = image.constScanLine(y) + 3;
        for (int x = g; x < W - g; ++x) {
            const int a = row[x * 4];
            rows[size_t(y - g)] += a;
            cols[size_t(x - g)] += a;
            top = std::max(top, a);
            ++counts[size_t(a)];
        }
    }
    // With even the strongest inner pixel this faint there is nothing to judge; that differs from
    // HatchPattern::none, which is a judgement.
    if (top < 13)
        return std::nullopt;
    qint64 covered = 0;
    // The threshold follows the strongest alpha, so a translucent hatching is measured like an
    // opaque one: with a top of 200, alphas above 60 count as covered.
    for (int a = 0; a < 256; ++a)
        covered += a > 0.3 * top ? counts[size_t(a)] : 0;
    const double coverage = double(covered) / (double(iw) * ih);
    // More than 55% covered reads as a plain fill and less than 2% as empty; neither is a pattern.
    if (coverage > 0.55 || coverage < 0.02)
        return HatchPattern::none;
    // The variance of the averages per row or column. `count` is the number of pixels summed into
    // one entry, so rows are divided by the inner width and columns by the inner height.
    auto variance = [](const std::vector<double>& sums, double count) {
        double mean = 0;
        for (double s : sums)
            mean += s / count;
        mean /= double(sums.size());
        double v = 0;
        for (double s : sums)
            v += (s / count - mean) * (s / count - mean);
        return v / double(sums.size());
    };
    const double vr = variance(rows, iw), vc = variance(cols, ih);
    double total = 0;
    for (double s : rows)
        total += s;
    const double mu = total / (double(iw) * ih);
    if (!(mu > 0))
        return std::nullopt;
    const double rr = vr / (mu * mu), rc = vc / (mu * mu);
    if (rr > 0.05)
        return rc > 0.05 ? HatchPattern::dots : HatchPattern::horizontal;
    if (rc > 0.05)
        return HatchPattern::vertical;
    // Slanted lines spread evenly over rows and columns alike, so direction cannot part the last
    // two patterns; the denser one is taken as crossed.
    return coverage > 0.2 ? HatchPattern::crosshatch : HatchPattern::diagonal;
}

namespace {
// The probe drawing's scale for bounds of this size (probeRendering).
double probeScale(const QRectF& bounds)
{
    // Must equal the scale used in probeRendering: the coverage tests below look up pixels with
    // it, and another scale would point them at different pixels than the drawing has.
    return std::min(1200.0 / std::max(bounds.width(), bounds.height()), 2.0);
}
// The pixels lineAlpha looks at: along the middle of the segment.
constexpr int lineSamples = 20;
// The samples run from 0.30 to 0.68 of the way, clear of both ends: for a segment from x = 0 to x
// = 100 they lie at 30, 32, up to 68. fullLineAlpha and lineAlpha share them so that both look at
// the same spots.
QPointF lineSample(const QPointF& start, const QPointF& end, int i)
{
    return start + (0.30 + 0.02 * i) * (end - start);
}
} // namespace

// A missing or non-integer F counts as visible. F = 4 is drawn, while F = 36 (32 + 4) is not.
bool drawsNothing(const PdfAnnotation& annotation)
{
    // Hidden (2) or NoView (32), as an integer the renderer reads the same.
    const std::optional<qint64> flags = PdfObject::annotationDictionary(annotation).get(u"F").toInteger();
    return flags && (*flags & (2 | 32)) != 0;
}

// One wholly covered pixel is enough, as no alpha can exceed full.
bool fullMaxAlpha(const AppearanceCoverage& coverage)
{
    return coverage.coversAny();
}

// False does not mean a lower alpha, merely that the coverage cannot tell; the caller then goes on
// to the drawing.
bool fullCenterAlpha(const AppearanceCoverage& coverage, const QRectF& bounds)
{
    const QPoint centre =
        probePixel(bounds, probeScale(bounds), QSize(coverage.width(), coverage.height()), bounds.center());
    return coverage.covers(centre.x(), centre.y());
}

bool fullModeAlpha(const AppearanceCoverage& coverage)
{
    // More pixels at full alpha than all that may be painted otherwise (the
    // blank ones count for no alpha): no other alpha is as common.
    const qint64 all = qint64(coverage.width()) * coverage.height() - coverage.blankCount();
    // For 10000 pixels with 4000 blank, 6000 may be painted; 3001 covered ones give 6002 > 6000
    // and settle it, 3000 do not.
    return coverage.coveredCount() * 2 > all;
}

bool fullLineAlpha(const AppearanceCoverage& coverage, const QRectF& bounds, const QPointF& start, const QPointF& end)
{
    const QSize size(coverage.width(), coverage.height());
    for (int i = 0; i < lineSamples; ++i) {
        const QPoint pixel = probePixel(bounds, probeScale(bounds), size, lineSample(start, end, i));
        // A single hit decides because lineAlpha takes the largest of the same samples.
        if (coverage.covers(pixel.x(), pixel.y()))
            return true;
    }
    return false;
}

std::optional<double> centerAlpha(const ProbeRendering& r)
{
    // An outlined shape is blank at its centre; the strongest alpha of the whole drawing then
    // stands in for it.
    const int centre = r.alphaAt(r.bounds.center());
    return centre > 0 ? std::optional<double>(centre / 255.0) : maxAlpha(r.image);
}

std::optional<double> lineAlpha(const ProbeRendering& r, const QPointF& start, const QPointF& end)
{
    // Taking the largest sample lets a dashed line answer as long as one sample meets a dash.
    int best = 0;
    for (int i = 0; i < lineSamples; ++i)
        best = std::max(best, r.alphaAt(lineSample(start, end, i)));
    return best > 0 ? std::optional<double>(best / 255.0) : std::nullopt;
}

} // namespace probes

namespace {

// A probe's judgement of the annotation's rendering: answered ahead by the
// thread's import session when it was; else at full alpha when the pixels
// the appearance surely paints whole settle it (`full`, when given); else
// judged on the rendering the session keeps for the annotation, or on one
// made for this probe alone.
template <typename Judge>
auto judged(const PdfAnnotation& annotation,
            std::optional<std::invoke_result_t<Judge, const ProbeRendering&>> AppearanceProbeSession::Answers::*ahead,
            const std::function<bool(const AppearanceCoverage&)>& full, Judge judge)
    -> std::invoke_result_t<Judge, const ProbeRendering&>
{
    using Answer = std::invoke_result_t<Judge, const ProbeRendering&>;
    // Comes before the coverage test, so that a hidden annotation is not answered from content the
    // renderer passes by.
    if (probes::drawsNothing(annotation))
        return std::nullopt;
    if (AppearanceProbeSession* session = AppearanceProbeSession::current()) {
        // `ahead` is null for the line probe, whose stored answer depends on the segment. A stored
        // answer may itself be empty: that is a finished judgement and is returned as such.
        if (ahead)
            if (const auto* answers = session->answersFor(annotation); answers && answers->*ahead)
                return *(answers->*ahead);
        // Compiled for alpha probes alone, since full coverage says nothing about a hatch pattern
        // and 1.0 is no HatchPattern.
        if constexpr (std::is_same_v<Answer, std::optional<double>>)
            if (full)
                if (const std::optional<AppearanceCoverage>& coverage = session->coverageFor(annotation);
                    coverage && full(*coverage))
                    return Answer(1.0);
        // A reference to what the session keeps, replaced once another annotation is asked about;
        // it is judged at once and not held.
        const std::optional<ProbeRendering>& r = session->renderingFor(annotation);
        return r ? judge(*r) : std::nullopt;
    }
    // Without a session the same order holds, but the coverage and the drawing are made anew for
    // this call.
    if constexpr (std::is_same_v<Answer, std::optional<double>>)
        if (full)
            if (const std::optional<AppearanceCoverage> coverage = AppearanceCoverage::of(annotation);
                coverage && full(*coverage))
                return Answer(1.0);
    const std::optional<ProbeRendering> r = probeRendering(annotation);
    return r ? judge(*r) : std::nullopt;
}

} // namespace

std::optional<double> renderedMaxAlpha(const PdfAnnotation& annotation)
{
    return judged(annotation, &AppearanceProbeSession::Answers::maxAlpha, probes::fullMaxAlpha,
                  [](const ProbeRendering& r) { return probes::maxAlpha(r.image); });
}

std::optional<double> renderedModeAlpha(const PdfAnnotation& annotation)
{
    return judged(annotation, &AppearanceProbeSession::Answers::modeAlpha, probes::fullModeAlpha,
                  [](const ProbeRendering& r) { return probes::modeAlpha(r.image); });
}

std::optional<double> renderedCenterAlpha(const PdfAnnotation& annotation)
{
    const QRectF bounds = annotation.bounds();
    // The lambda may hold `bounds` by reference because judged calls it before returning and does
    // not keep it.
    return judged(
        annotation, &AppearanceProbeSession::Answers::centerAlpha,
        [&bounds](const AppearanceCoverage& coverage) { return probes::fullCenterAlpha(coverage, bounds); },
        [](const ProbeRendering& r) { return probes::centerAlpha(r); });
}

std::optional<double> renderedLineAlpha(const PdfAnnotation& annotation, const QPointF& start, const QPointF& end)
{
    // An answer given ahead holds only for the very segment it was judged on
    // (QPointF's == is fuzzy: the coordinates are compared exactly).
    const auto same = [](const QPointF& a, const QPointF& b) { return a.x() == b.x() && a.y() == b.y(); };
    if (const AppearanceProbeSession* session = AppearanceProbeSession::current())
        if (const auto* answers = session->answersFor(annotation);
            answers && answers->lineAlpha && same(answers->lineStart, start) && same(answers->lineEnd, end))
            return *answers->lineAlpha;
    const QRectF bounds = annotation.bounds();
    // No stored answer is passed on: one that failed the test above belongs to another segment.
    return judged(
        annotation, nullptr,
        [&](const AppearanceCoverage& coverage) { return probes::fullLineAlpha(coverage, bounds, start, end); },
        [&](const ProbeRendering& r) { return probes::lineAlpha(r, start, end); });
}

std::optional<HatchPattern> renderedHatchPattern(const PdfAnnotation& annotation)
{
    return judged(annotation, &AppearanceProbeSession::Answers::hatch, nullptr,
                  [](const ProbeRendering& r) { return probes::hatchPattern(r.image); });
}

std::optional<PaintGeometry> rotatedRectangleGeometry(const PaintCapture& paint)
{
    if (!usable(paint, 4, 6))
        return std::nullopt;
    // Two neighbouring sides must be perpendicular (cosine under 0.05, within about 3 degrees) and
    // opposite sides must agree within 2 units. Anchors (0,0), (40,0), (40,20), (0,20) give 40 by
    // 20 at 0 degrees; a fifth or sixth anchor is not looked at.
    const auto& a = paint.anchors;
    const QPointF e1 = a[1] - a[0], e2 = a[2] - a[1];
    const double l1 = length(e1), l2 = length(e2);
    if (!(l1 > 6) || !(l2 > 6))
        return std::nullopt;
    if (!(std::abs(dot(e1, e2)) / (l1 * l2) < 0.05) || !(length(e1 - (a[2] - a[3])) < 2))
        return std::nullopt;
    return PaintGeometry{normalizedImportDegrees(std::atan2(e1.y(), e1.x())), l1, l2};
}

std::optional<PaintGeometry> rotatedEllipseGeometry(const PaintCapture& paint)
{
    if (!usable(paint, 4, 6))
        return std::nullopt;
    // The first four anchors are taken as quarter points. The midpoints of the two opposite pairs
    // must then meet within 1.5 units, or the curve is no ellipse about one centre.
    const auto& a = paint.anchors;
    const QPointF c = (a[0] + a[2]) / 2;
    if (!(length((a[1] + a[3]) / 2 - c) < 1.5))
        return std::nullopt;
    const QPointF r1 = a[0] - c, r2 = a[1] - c;
    const double l1 = length(r1), l2 = length(r2);
    if (!(l1 > 3) || !(l2 > 3))
        return std::nullopt;
    // Perpendicular radii mean the anchors lie on the axes themselves, so the radii are the
    // half-axes.
    if (std::abs(dot(r1, r2)) / (l1 * l2) < 0.05)
        return PaintGeometry{normalizedImportDegrees(std::atan2(r1.y(), r1.x())), 2 * l1, 2 * l2};
    // Otherwise the anchors may sit halfway between the axes and form a rectangle whose sides are
    // the full axes divided by the square root of 2: a side of 28.28 gives an axis of 40. The
    // width is then measured along the second side, the height along the first.
    const QPointF e1 = a[1] - a[0], e2 = a[2] - a[1];
    const double m1 = length(e1), m2 = length(e2);
    if (m1 > 3 && m2 > 3 && std::abs(dot(e1, e2)) / (m1 * m2) < 0.05)
        return PaintGeometry{normalizedImportDegrees(std::atan2(-e2.y(), -e2.x())), m2 * M_SQRT2, m1 * M_SQRT2};
    return std::nullopt;
}

std::optional<PaintGeometry> rotatedCloudGeometry(const PaintCapture& paint, double lineWidth)
{
    if (paint.usedRe || paint.anchors.size() < 4 || paint.points.size() < 8)
        return std::nullopt;
    const QPointF a0 = paint.anchors[0];
    const QPointF d = paint.anchors[1] - a0;
    const double dl = length(d);
    if (!(dl > 0.5))
        return std::nullopt;
    // The first two anchors set the cloud's direction. All points are projected on it and on its
    // perpendicular, giving the extents A and C in the cloud's own turned frame.
    const QPointF u = d / dl;
    double minAlong = INFINITY, maxAlong = -INFINITY, minAcross = INFINITY, maxAcross = -INFINITY;
    for (const QPointF& p : paint.points) {
        const double along = dot(u, p - a0);
        const double across = u.x() * (p.y() - a0.y()) - u.y() * (p.x() - a0.x());
        minAlong = std::min(minAlong, along);
        maxAlong = std::max(maxAlong, along);
        minAcross = std::min(minAcross, across);
        maxAcross = std::max(maxAcross, across);
    }
    const double A = maxAlong - minAlong, C = maxAcross - minAcross;
    if (!(A > 2) || !(C > 2))
        return std::nullopt;
    const double s = std::min(A, C);
    const double degrees = normalizedImportDegrees(std::atan2(d.y(), d.x()));
    // Scallops that bulge outward put their control points outside the
    // corners' rectangle; the clouds of older saves bulged inward.
    double anchorMin = INFINITY, anchorMax = -INFINITY;
    for (const QPointF& p : paint.anchors) {
        anchorMin = std::min(anchorMin, dot(u, p - a0));
        anchorMax = std::max(anchorMax, dot(u, p - a0));
    }
    // Points reaching more than half a unit beyond the anchors' extent mark outward scallops.
    if (A > anchorMax - anchorMin + 0.5) {
        // A translucent stroke is written as its outline, two subpaths: each
        // is measured on its own and the two averaged (detectOutlined).
        if (paint.subpathStarts.size() == 2)
            return std::nullopt;
        // Corners inset by 3 line widths plus a bump, control points a third
        // of a bump out, the bump a sixth of the shorter side less a line.
        const double bump = 3 * (s + 2 * lineWidth) / 17;
        // With full side S and line width L, the bump is (S - L) / 6 and the measured side is S -
        // 3L - bump / 3; solving for the bump gives the line above. For s = 83 and L = 1 the bump
        // is 15 and S = 83 + 3 + 5 = 91, and (91 - 1) / 6 is 15 again.
        return PaintGeometry{degrees, A + 3 * lineWidth + bump / 3, C + 3 * lineWidth + bump / 3};
    }
    // Here the bump depends on the full side, which depends on the bump, so it is approached in
    // rounds towards (2 * lineWidth + s) / 5. For s = 98 and a width of 1 it goes 16.33, 19.39,
    // 19.90, 19.98, close to 20.
    double q = s / 6;
    for (int i = 0; i < 3; ++i)
        q = (2 * lineWidth + s + q) / 6;
    return PaintGeometry{degrees, lineWidth + A + q, lineWidth + C + q};
}

std::optional<PaintGeometry> reRectangleGeometry(const PaintCapture& paint)
{
    // Exactly four anchors means a single box. Its turn comes from the matrix alone, so the
    // rotation is 0 until appearanceRotation adds it.
    if (!paint.usedRe || paint.anchors.size() != 4)
        return std::nullopt;
    const double w = length(paint.anchors[1] - paint.anchors[0]), h = length(paint.anchors[2] - paint.anchors[1]);
    if (!(w > 6) || !(h > 6))
        return std::nullopt;
    return PaintGeometry{0, w, h};
}

std::vector<PaintCapture> subpathPaints(const PaintCapture& paint)
{
    std::vector<PaintCapture> out;
    const auto& starts = paint.subpathStarts;
    for (size_t i = 0; i < starts.size(); ++i) {
        // A subpath ends where the next one starts, the last at the end of the list. With 10
        // anchors and starts at 0 and 5, the parts hold anchors 0 to 4 and 5 to 9.
        const size_t anchorEnd = i + 1 < starts.size() ? starts[i + 1].first : paint.anchors.size();
        const size_t pointEnd = i + 1 < starts.size() ? starts[i + 1].second : paint.points.size();
        if (starts[i].first > anchorEnd || starts[i].second > pointEnd || pointEnd > paint.points.size())
            continue;
        // The copy keeps the paint's other properties; its start indices are reset because its
        // lists now begin at 0.
        PaintCapture part = paint;
        part.anchors.assign(paint.anchors.begin() + qsizetype(starts[i].first), paint.anchors.begin() + qsizetype(anchorEnd));
        part.points.assign(paint.points.begin() + qsizetype(starts[i].second), paint.points.begin() + qsizetype(pointEnd));
        part.subpathStarts = {{0, 0}};
        out.push_back(std::move(part));
    }
    return out;
}

std::optional<PaintGeometry> detectOutlined(
    const PaintCapture& paint, const std::function<std::optional<PaintGeometry>(const PaintCapture&)>& detector,
    bool* outlined)
{
    if (outlined)
        *outlined = false;
    if (auto whole = detector(paint))
        return whole;
    // A path stroked with "S" is its own centre line, so it cannot be a recorded outline.
    if (paint.op == QLatin1String("S") || paint.subpathStarts.size() != 2)
        return std::nullopt;
    const std::vector<PaintCapture> parts = subpathPaints(paint);
    if (parts.size() != 2)
        return std::nullopt;
    const auto outer = detector(parts[0]);
    auto inner = detector(parts[1]);
    if (!outer || !inner)
        return std::nullopt;
    // The inner outline may run the other way round, starting on another side.
    const double turn = std::fmod(std::abs(outer->rotation - inner->rotation), 180.0);
    // A quarter turn between the two means width and height trade places in the inner one. Turns
    // near 0 or 180 describe the same box and need no change.
    if (std::abs(turn - 90) <= 1)
        std::swap(inner->width, inner->height);
    else if (turn > 1 && turn < 179)
        return std::nullopt;
    if (outlined)
        *outlined = true;
    // The stroke's centre line lies midway: an outer box of 100 by 50 and an inner one of 96 by 46
    // give 98 by 48.
    return PaintGeometry{outer->rotation, (outer->width + inner->width) / 2, (outer->height + inner->height) / 2};
}

double outlineThickness(const std::vector<QPointF>& points)
{
    if (points.size() < 3)
        return 0;
    double area = 0, perimeter = 0;
    for (size_t i = 0; i < points.size(); ++i) {
        const QPointF& a = points[i];
        // The modulo joins the last point to the first, closing the outline. `area` holds twice
        // the area, signed by direction until std::abs: a strip of 100 by 2 gives 400 / 204, about
        // 1.96.
        const QPointF& b = points[(i + 1) % points.size()];
        area += a.x() * b.y() - b.x() * a.y();
        perimeter += length(b - a);
    }
    return perimeter > 0 ? std::abs(area) / perimeter : 0; // |shoelace| / 2 × 2 / perimeter
}

HatchPattern vectorHatchPattern(const AppearanceRotationReader::Result& appearance, double rotation)
{
    // Many small curved fills are taken as dots before the line segments are looked at.
    if (appearance.curvedFillSubpaths >= 12)
        return HatchPattern::dots;
    int h = 0, v = 0, rising = 0, falling = 0;
    for (const auto& seg : appearance.lineSegments) {
        const QPointF p0 = seg.ctm.map(seg.p0), p1 = seg.ctm.map(seg.p1);
        const QPointF delta = p1 - p0;
        if (!(length(delta) > 1))
            continue;
        // Adding a clockwise `rotation` to the counterclockwise angle undoes the shape's own turn:
        // a line at -30 in a shape turned by 30 counts as horizontal. Opposite directions fall
        // together modulo 180, and the sign fmod keeps is corrected next.
        double a = std::fmod(rotation + std::atan2(delta.y(), delta.x()) * 180.0 / M_PI, 180.0);
        if (a < 0)
            a += 180;
        // Four sectors of 45 degrees, centred on 0, 90, 45 and 135.
        if (a < 22.5 || a >= 157.5)
            ++h;
        else if (a >= 67.5 && a < 112.5)
            ++v;
        else if (a >= 22.5 && a < 67.5)
            ++rising;
        else
            ++falling;
    }
    // Three segments or fewer are too little to call a hatching.
    if (h + v + rising + falling < 4)
        return HatchPattern::none;
    // Both slants must be present, neither more than three times the other: 9 and 3 are crossed,
    // 10 and 3 are not.
    if (rising > 0 && falling > 0 && std::max(rising, falling) <= 3 * std::min(rising, falling))
        return HatchPattern::crosshatch;
    if (h + v < rising + falling)
        return HatchPattern::diagonal;
    return v <= h ? HatchPattern::horizontal : HatchPattern::vertical;
}

std::optional<HatchPattern> vectorHatchPattern(const PdfAnnotation& annotation, const PdfPage& page, double rotation)
{
    // An empty answer means the appearance could not be judged, unlike HatchPattern::none, which
    // means it was read and showed no hatching.
    if (page.isNull())
        return std::nullopt;
    const auto appearance = AppearanceRotationReader::read(annotation, page);
    if (!appearance)
        return std::nullopt;
    return vectorHatchPattern(*appearance, rotation);
}

} // namespace davu
