#include "interchange/CloudVectorAnnotation.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <vector>

namespace davu {

CloudVectorAnnotation::CloudVectorAnnotation(const ShapeAnnotation& model)
    : stroke(ShapeStroke::from(model, NativeColors::systemBlue)),
      bounds(rotatedBoundingRect(stroke.contentBounds, stroke.rotationDegrees))
{
}

QPainterPath CloudVectorAnnotation::cloudPath() const
{
    // The canvas's cloud: arcs that bulge outward over chords walked
    // clockwise as seen, their count following the perimeter. It is worked
    // out as the canvas sees it (y down, from the top-left corner) and then
    // turned into page space, so the scallops fall where the canvas has them.
    // Unlike the canvas, the arcs reach only half a line inside the bounds:
    // the stroke must stay inside the annotation's rectangle.
    const QRectF R = stroke.contentBounds;
    const double lineWidth = std::max(stroke.strokeWidth, 0.0);
    const QRectF outer(0, 0, R.width() - lineWidth, R.height() - lineWidth);
    const double bump = std::min(outer.width(), outer.height()) / 6;
    const double inset = lineWidth + bump / 2;
    const QRectF inner = outer.adjusted(inset, inset, -inset, -inset);
    QPainterPath path;
    path.setFillRule(Qt::WindingFill);
    if (inner.width() <= 1 || inner.height() <= 1) {
        const double half = lineWidth / 2;
        path.addRect(R.adjusted(half, half, -half, -half));
        return path;
    }
    const double w = inner.width(), h = inner.height();
    const double perimeter = 2 * (w + h);
    // A cap keeps a crafted, very long rectangle from costing more than a
    // normal one (its arcs just get wider).
    const int n = int(std::clamp(std::floor(perimeter / (1.8 * bump)), 8.0, 20000.0));
    std::vector<QPointF> points;
    points.reserve(size_t(n));
    for (int k = 0; k < n; ++k) {
        const double d = k * perimeter / n;
        if (d < w)
            points.emplace_back(inner.left() + d, inner.top());
        else if (d < w + h)
            points.emplace_back(inner.right(), inner.top() + (d - w));
        else if (d < 2 * w + h)
            points.emplace_back(inner.right() - (d - w - h), inner.bottom());
        else
            points.emplace_back(inner.left(), inner.bottom() - (d - 2 * w - h));
    }
    path.moveTo(points[0]);
    for (int i = 0; i < n; ++i) {
        const QPointF a = points[size_t(i)];
        const QPointF b = points[size_t((i + 1) % n)];
        const QPointF d = b - a;
        const double L = std::max(std::hypot(d.x(), d.y()), 0.001);
        // Clockwise as seen, the outer side of each chord is on its left.
        const QPointF c = (a + b) / 2 + QPointF(d.y() / L, -d.x() / L) * (bump / 2);
        path.cubicTo(a + (c - a) * 2.0 / 3.0, b + (c - b) * 2.0 / 3.0, b);
    }
    path.closeSubpath();
    // Seen from above: the top-left corner of the picture is the bounds'
    // left edge at their top in page space (y up).
    const double half = lineWidth / 2;
    return QTransform(1, 0, 0, -1, R.left() + half, R.bottom() - half).map(path);
}

void CloudVectorAnnotation::draw(QPainter& painter) const
{
    const QPainterPath path = cloudPath();
    painter.save();
    turnAbout(painter, stroke.contentBounds, stroke.rotationDegrees);
    if (stroke.fillColor)
        painter.fillPath(path, *stroke.fillColor);
    QPen pen = strokePen(stroke.strokeColor, stroke.strokeWidth, stroke.dashPattern);
    pen.setJoinStyle(Qt::RoundJoin);
    painter.strokePath(path, pen);
    painter.restore();
}

PdfAnnotation CloudVectorAnnotation::annotation() const
{
    const CloudVectorAnnotation self = *this;
    PdfAnnotation a = createDrawnAnnotation(QStringLiteral("Square"), bounds, [self](QPainter& p) { self.draw(p); });
    stroke.applyEntries(a);
    a.setValue(QStringLiteral("/BE"), QVariantMap{{QStringLiteral("/S"), QStringLiteral("/C")},
                                                  {QStringLiteral("/I"), qlonglong(2)}});
    return a;
}

} // namespace davu
