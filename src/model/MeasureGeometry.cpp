/*
 * Computes what a measurement reads, where its label goes and how large its frame must be. Values
 * flow from the vertices and the scale through measuredValue into valueText; the text's size then
 * drives both labelLayout, used for drawing, and labelRect, used for the frame. Those two must
 * keep to the same placement rules, or labels would stick out of their frames. angleArc is the
 * shared source for the arc, the angle label and the bounds.
 */
#include "model/MeasureGeometry.h"

#include "model/PointGeometry.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImage>
#include <algorithm>
#include <cmath>

namespace davu {

namespace {

double length(const QPointF& v) { return std::hypot(v.x(), v.y()); }
double cross(const QPointF& a, const QPointF& b) { return a.x() * b.y() - a.y() * b.x(); }
double dot(const QPointF& a, const QPointF& b) { return a.x() * b.x() + a.y() * b.y(); }

// Reduces an angle into (−π, π].
double reducedAngle(double a)
{
    // fmod leaves a value strictly between -2π and 2π, so one correction is enough: 270 degrees
    // becomes -90, and -180 becomes 180.
    a = std::fmod(a, 2 * M_PI);
    if (a > M_PI)
        a -= 2 * M_PI;
    else if (a <= -M_PI)
        a += 2 * M_PI;
    return a;
}

// Shoelace sum over the closed outline: positive for counterclockwise points with y up, negative
// for clockwise, zero for an empty list. The square (0,0), (2,0), (2,2), (0,2) gives 8 / 2 = 4.
double signedArea(const std::vector<QPointF>& v)
{
    double sum = 0;
    for (size_t i = 0; i < v.size(); ++i) {
        const QPointF& a = v[i];
        const QPointF& b = v[(i + 1) % v.size()];
        sum += a.x() * b.y() - b.x() * a.y();
    }
    return sum / 2;
}

// Label text is measured on a 72-dpi device, where one pixel is one point of page space.
const QPaintDevice& measuringDevice()
{
    static const QImage device = [] {
        QImage image(1, 1, QImage::Format_ARGB32_Premultiplied);
        // 2835 dots per metre times 0.0254 is 72.009, which rounds to 72 dpi.
        image.setDotsPerMeterX(2835);
        image.setDotsPerMeterY(2835);
        return image;
    }();
    return device;
}

QString unitText(const MeasureAnnotation& m)
{
    return m.kind == MeasureKind::area ? areaSymbol(m.scale.realUnit) : symbol(m.scale.realUnit);
}

// The label rules need a vertex count per kind.
bool hasEnoughForLabel(const MeasureAnnotation& m)
{
    return m.vertices.size() >= (m.kind == MeasureKind::angle ? 3u : 2u);
}

bool labelsAlongLine(const MeasureAnnotation& m)
{
    // A closed perimeter is left out: its label goes to the centroid, as for an area.
    return m.kind == MeasureKind::distance || (m.kind == MeasureKind::perimeter && !m.isClosed);
}

} // namespace

namespace MeasureMath {

// Both branches give 4 at line width 2, so the tick grows without a jump: width 3 gives 6.
double tickHalfLength(double lineWidth) { return 4 * lineWidth <= 8 ? 4 : 2 * lineWidth; }

// The angle at the middle vertex in degrees, from 0 to 180 whichever way the arms turn. Arms to
// (0, 5) and (5, 0) from the origin have cross product -25 and dot product 0, which gives 90.
double vertexAngle(const std::vector<QPointF>& v)
{
    if (v.size() < 3)
        return 0;
    const QPointF a = v[0] - v[1];
    const QPointF c = v[2] - v[1];
    if (length(a) <= 1e-9 || length(c) <= 1e-9)
        return 0;
    return std::abs(std::atan2(cross(a, c), dot(a, c))) * 180 / M_PI;
}

double polylineLength(const std::vector<QPointF>& v, bool closed)
{
    if (v.size() < 2)
        return 0;
    double sum = 0;
    for (size_t i = 0; i + 1 < v.size(); ++i)
        sum += length(v[i + 1] - v[i]);
    // The closing side counts only from three points on; with two it would double the length.
    if (closed && v.size() > 2)
        sum += length(v.front() - v.back());
    return sum;
}

double measuredValue(const MeasureAnnotation& m)
{
    const MeasureScale& s = m.scale;
    // Real units per point of page space, or 0 when the page side is not positive. At 1 in = 10 ft
    // this is 10 / 72, so 144 points read 20 ft.
    const double f = s.pageValue > 0 ? (s.realValue / s.pageValue) / davu::pointsPerUnit(s.pageUnit) : 0;
    switch (m.kind) {
    case MeasureKind::distance:
        return m.vertices.size() < 2 ? 0 : length(m.vertices[1] - m.vertices[0]) * f;
    case MeasureKind::perimeter: return polylineLength(m.vertices, m.isClosed) * f;
    // Area scales by the square of the factor: 144 by 72 points at 1 in = 10 ft is 200 square
    // feet. The absolute value drops the winding direction.
    case MeasureKind::area: return m.vertices.size() < 3 ? 0 : std::abs(signedArea(m.vertices)) * f * f;
    case MeasureKind::angle: return vertexAngle(m.vertices);
    }
    return 0;
}

QString valueText(const MeasureAnnotation& m)
{
    if (m.kind == MeasureKind::angle) {
        if (m.vertices.size() < 3)
            return {};
        // Angles show at most one decimal, however high the scale's precision is.
        const int digits = m.scale.precision > 0 ? 1 : 0;
        return formatNumber(digits, digits, vertexAngle(m.vertices)) + QChar(0x00B0);
    }
    // Clamped while still 64 bits wide, so a huge stored precision cannot change value in the cast
    // to int. Equal digit limits keep trailing zeros: precision 2 shows 3.5 with two decimals.
    const int digits = int(std::clamp<qint64>(m.scale.precision, -1, 20));
    return formatNumber(digits, digits, measuredValue(m)) + u' ' + unitText(m);
}

std::optional<AngleArc> angleArc(const MeasureAnnotation& m)
{
    if (m.kind != MeasureKind::angle || m.vertices.size() < 3)
        return std::nullopt;
    const QPointF& a = m.vertices[0];
    const QPointF& b = m.vertices[1];
    const QPointF& c = m.vertices[2];
    const double lenA = length(a - b), lenC = length(c - b);
    // An arm without length has no direction to start or end an arc.
    if (lenA <= 1e-6 || lenC <= 1e-6)
        return std::nullopt;
    AngleArc arc;
    arc.apex = b;
    arc.startAngle = std::atan2(a.y() - b.y(), a.x() - b.x());
    // Reducing the difference picks the short way round: from 170 to -170 degrees the raw -340
    // becomes 20.
    arc.sweep = reducedAngle(std::atan2(c.y() - b.y(), c.x() - b.x()) - arc.startAngle);
    // The radius follows the label size but stays under half the shorter arm. At size 12 it would
    // be 19.2, while arms of 30 and 100 limit it to 13.5.
    arc.radius = std::min(std::min(lenA, lenC) * 0.45, std::max(m.labelFontSize * 1.6, 10.0));
    arc.degrees = vertexAngle(m.vertices);
    // The tolerance matches the decimals valueText shows, so the square corner appears when the
    // label reads 90: 89.6 counts with no decimals but not with one.
    const double tolerance = m.scale.precision < 1 ? 0.5 : 0.05;
    arc.isRight = std::abs(arc.degrees - 90) < tolerance;
    const double mid = arc.startAngle + arc.sweep / 2;
    arc.bisector = QPointF(std::cos(mid), std::sin(mid));
    return arc;
}

QFont labelFont(double fontSize)
{
    QFont font = QGuiApplication::font();
    // QFont refuses point sizes of zero or less, hence the floor of 1.
    font.setPointSizeF(std::max(fontSize, 1.0));
    font.setWeight(QFont::DemiBold);
    return font;
}

QSizeF labelTextSize(const QString& text, double fontSize)
{
    const QFontMetricsF metrics(labelFont(fontSize), &measuringDevice());
    return {metrics.horizontalAdvance(text), metrics.height()};
}

QSizeF labelSize(const QString& text, double fontSize)
{
    const QSizeF s = labelTextSize(text, fontSize);
    // Text measuring 30.2 by 14.1 at size 12 gives a badge of 31 + 8.4 by 15 + 3.6.
    return {std::ceil(s.width()) + 0.7 * fontSize, std::ceil(s.height()) + 0.3 * fontSize};
}

// Picks the segment that carries the label: the measured line of a distance, otherwise the longest
// side. On a tie the earlier side wins, and the closing side is not compared.
std::optional<std::pair<QPointF, QPointF>> labelSegment(const MeasureAnnotation& m)
{
    const auto& v = m.vertices;
    if (v.size() < 2)
        return std::nullopt;
    if (m.kind == MeasureKind::distance)
        return std::make_pair(v[0], v[1]);
    std::pair<QPointF, QPointF> best{v[0], v[1]};
    double bestLength = length(v[1] - v[0]);
    for (size_t i = 1; i + 1 < v.size(); ++i) {
        const double l = length(v[i + 1] - v[i]);
        if (l > bestLength) {
            bestLength = l;
            best = {v[i], v[i + 1]};
        }
    }
    return best;
}

QPointF centroid(const std::vector<QPointF>& v)
{
    if (v.empty())
        return {};
    if (v.size() >= 3) {
        const double a = signedArea(v);
        // Points nearly on one line would mean dividing by almost zero, so they fall through to
        // the plain mean of the vertices.
        if (std::abs(a) > 1e-6) {
            double cx = 0, cy = 0;
            for (size_t i = 0; i < v.size(); ++i) {
                const QPointF& p = v[i];
                const QPointF& q = v[(i + 1) % v.size()];
                const double k = p.x() * q.y() - q.x() * p.y();
                cx += (p.x() + q.x()) * k;
                cy += (p.y() + q.y()) * k;
            }
            // The sign of the area cancels out here, so the winding direction does not matter.
            return {cx / (6 * a), cy / (6 * a)};
        }
    }
    QPointF sum;
    for (const QPointF& p : v)
        sum += p;
    return sum / double(v.size());
}

std::optional<QPointF> angleLabelCenter(const MeasureAnnotation& m, const QSizeF& size)
{
    if (const auto arc = angleArc(m)) {
        // Half the diagonal is the radius of a circle around the badge, so the clearances hold
        // however the label is turned.
        const double h = std::hypot(size.width(), size.height()) / 2;
        const double pad = std::max(m.lineWidth, 1.0) + 1.5;
        if (arc->degrees >= 60) {
            // Inside a wide angle the circle must clear both the arc and the arms, which takes h
            // over the sine of half the angle. With 60 degrees, h 20, radius 19.2 and pad 3, the
            // distances are 42.2 and 43, and 43 is used.
            const double d = std::max(h + arc->radius + pad,
                                      h / std::max(std::sin(arc->degrees * M_PI / 360), 0.01) + pad);
            return arc->apex + arc->bisector * d;
        }
        // A narrow angle has too little room inside, so the label goes behind the apex.
        return arc->apex - arc->bisector * (h + 2 * pad);
    }
    // Three points with a zero-length arm have no arc; the label then sits on the apex.
    if (m.vertices.size() >= 3)
        return m.vertices[1];
    return std::nullopt;
}

double readableAngle(int rotation, double theta)
{
    const double r = rotation * M_PI / 180;
    double d = reducedAngle(theta - r);
    // Turns text by 180 degrees if it would read upside down on the rotated page: at rotation 0, a
    // line at 170 degrees gets -10. The small margin sends -90 to 90, so vertical lines read the
    // same way whichever end was set first.
    if (!(d > -M_PI / 2 + 1e-6 && d <= M_PI / 2 + 1e-6))
        d = reducedAngle(d + M_PI);
    return r + d;
}

std::optional<LabelLayout> labelLayout(const MeasureAnnotation& m, int rotation)
{
    if (!hasEnoughForLabel(m))
        return std::nullopt;
    LabelLayout layout;
    layout.text = valueText(m);
    layout.size = labelSize(layout.text, m.labelFontSize);
    const double pageAngle = rotation * M_PI / 180;
    if (m.kind == MeasureKind::angle) {
        const auto c = angleLabelCenter(m, layout.size);
        if (!c)
            return std::nullopt;
        layout.center = *c;
        layout.angle = pageAngle;
        return layout;
    }
    const auto segment = labelSegment(m);
    if (labelsAlongLine(m) && segment) {
        const auto [p, q] = *segment;
        const double a = readableAngle(rotation, std::atan2(q.y() - p.y(), q.x() - p.x()));
        const QPointF mid = (p + q) / 2;
        const double off = layout.size.height() / 2 + std::max(m.lineWidth, 1.0) + 1.5;
        // Moves the label off the line along the text's own up direction. A badge 18.6 high on a
        // line of width 1.5 is shifted by 9.3 + 1.5 + 1.5 = 12.3 points.
        layout.center = QPointF(mid.x() - std::sin(a) * off, mid.y() + std::cos(a) * off);
        layout.angle = a;
        return layout;
    }
    layout.center = centroid(m.vertices);
    layout.angle = pageAngle;
    return layout;
}

// Takes no page rotation, so it reserves a square, whose extent a quarter turn leaves unchanged.
std::optional<QRectF> labelRect(const MeasureAnnotation& m)
{
    if (!hasEnoughForLabel(m))
        return std::nullopt;
    const QSizeF size = labelSize(valueText(m), m.labelFontSize);
    const double half = std::max(size.width(), size.height()) / 2;
    auto square = [](const QPointF& c, double h) { return QRectF(c.x() - h, c.y() - h, 2 * h, 2 * h); };
    if (m.kind == MeasureKind::angle) {
        const auto c = angleLabelCenter(m, size);
        if (!c)
            return std::nullopt;
        return square(*c, half);
    }
    const auto segment = labelSegment(m);
    if (labelsAlongLine(m) && segment) {
        const QPointF mid = (segment->first + segment->second) / 2;
        // Centred on the line's midpoint, since the page rotation decides which side the label
        // takes. A badge of 39.4 by 18.6 at width 1.5 reaches 9.3 + 19.7 + 3 = 32 points each way.
        return square(mid, size.height() / 2 + half + std::max(m.lineWidth, 1.0) + 1.5);
    }
    return square(centroid(m.vertices), half);
}

QRectF computedBounds(const MeasureAnnotation& m)
{
    if (m.vertices.empty())
        return QRectF(0, 0, 0, 0);
    const double tick = m.kind == MeasureKind::distance ? tickHalfLength(m.lineWidth) : 0;
    // At width 1.5 a distance gets 4 + 1 = 5 points for its ticks, the other kinds 0.75 + 1.
    const double pad = std::max(m.lineWidth / 2, tick) + 1;
    // pointBox grows the box by half the width it is given, so twice the pad adds one pad on each
    // side.
    QRectF box = pointBox(m.vertices, 2 * pad);
    if (const auto arc = angleArc(m)) {
        const double h = pad + arc->radius;
        box = box.united(QRectF(arc->apex.x() - h, arc->apex.y() - h, 2 * h, 2 * h));
    }
    if (const auto label = labelRect(m))
        box = box.united(*label);
    const double x0 = std::floor(box.left()), y0 = std::floor(box.top());
    // The size is taken from the rounded edges, so rounding cannot shrink the frame below its
    // contents.
    return QRectF(x0, y0, std::ceil(box.right()) - x0, std::ceil(box.bottom()) - y0);
}

} // namespace MeasureMath
} // namespace davu
