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
    const QRectF R = stroke.contentBounds;
    const double r = std::min(R.width(), R.height()) / 6;
    const double inset = stroke.strokeWidth + r / 2;
    const QRectF I = R.adjusted(inset, inset, -inset, -inset);
    QPainterPath path;
    path.setFillRule(Qt::WindingFill);
    if (I.width() <= 1 || I.height() <= 1) {
        const double half = stroke.strokeWidth / 2;
        path.addRect(R.adjusted(half, half, -half, -half));
        return path;
    }
    const double w = I.width(), h = I.height();
    const double P = 2 * (w + h);
    int n = int(P / (1.8 * r));
    if (n <= 8)
        n = 8;
    std::vector<QPointF> points;
    points.reserve(size_t(n));
    for (int k = 0; k < n; ++k) {
        const double d = k * P / n;
        if (d < w)
            points.emplace_back(I.left() + d, I.top());
        else if (d < w + h)
            points.emplace_back(I.right(), I.top() + (d - w));
        else if (d < 2 * w + h)
            points.emplace_back(I.right() - (d - w - h), I.bottom());
        else
            points.emplace_back(I.left(), I.bottom() - (d - 2 * w - h));
    }
    path.moveTo(points[0]);
    for (int i = 0; i < n; ++i) {
        const QPointF a = points[size_t(i)];
        const QPointF b = points[size_t((i + 1) % n)];
        const double dx = b.x() - a.x(), dy = b.y() - a.y();
        const double L = std::max(std::hypot(dx, dy), 0.001);
        const QPointF q((a.x() + b.x()) / 2 - dy / L * r / 2, (a.y() + b.y()) / 2 + dx / L * r / 2);
        const QPointF cur = path.currentPosition();
        path.cubicTo(cur + (q - cur) * 2.0 / 3.0, b + (q - b) * 2.0 / 3.0, b);
    }
    path.closeSubpath();
    return path;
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
