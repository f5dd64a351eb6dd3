/*
 * Draws a speech bubble from two opposite corner points and writes it as a FreeText annotation.
 * The constructor settles the stroke and the turned bounds; annotation() then passes draw() on as
 * the drawing and adds the entries. draw() and calloutLine() start from the same unturned
 * rectangle and turn about the centre of stroke.contentBounds, so a change to one must be matched
 * in the other.
 */
#include "interchange/CalloutVectorAnnotation.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace davu {

namespace {

// Either point may come first, and the size is still positive: (10, 50) and (4, 20) give x 4, y
// 20, 6 wide and 30 high.
QRectF spanned(const QPointF& a, const QPointF& b)
{
    return QRectF(std::min(a.x(), b.x()), std::min(a.y(), b.y()), std::abs(b.x() - a.x()), std::abs(b.y() - a.y()));
}

} // namespace

// bounds is worked out from stroke, so stroke must stay declared before it.
CalloutVectorAnnotation::CalloutVectorAnnotation(const ShapeAnnotation& model)
    : lineStart(model.startPoint), lineEnd(model.endPoint), stroke(ShapeStroke::from(model, NativeColors::systemBlue)),
      bounds(rotatedBoundingRect(stroke.contentBounds, stroke.rotationDegrees))
{
}

QPainterPath CalloutVectorAnnotation::calloutBubblePath(const QRectF& R)
{
    QPainterPath path;
    path.setFillRule(Qt::WindingFill);
    // For a rectangle at (0, 0) of 100 by 40, the body covers y 10 to 40 and the tail runs (15,
    // 10), (20, 0), (35, 10).
    const QRectF body(R.left(), R.top() + 0.25 * R.height(), R.width(), 0.75 * R.height());
    path.addRoundedRect(body, 6, 6);
    path.moveTo(R.left() + 0.15 * R.width(), body.top());
    path.lineTo(R.left() + 0.2 * R.width(), R.top());
    path.lineTo(R.left() + 0.35 * R.width(), body.top());
    return path;
}

QList<double> CalloutVectorAnnotation::calloutLine() const
{
    const QRectF R = spanned(lineStart, lineEnd);
    QPointF tip(R.left() + 0.2 * R.width(), R.top());
    // A quarter across is midway between the tail's feet at 0.15 and 0.35.
    QPointF root(R.left() + 0.25 * R.width(), R.top() + 0.25 * R.height());
    if (stroke.rotationDegrees != 0) {
        tip = turnedPoint(tip, stroke.contentBounds.center(), stroke.rotationDegrees);
        root = turnedPoint(root, stroke.contentBounds.center(), stroke.rotationDegrees);
    }
    return {tip.x(), tip.y(), root.x(), root.y()};
}

void CalloutVectorAnnotation::draw(QPainter& painter) const
{
    const QPainterPath path = calloutBubblePath(spanned(lineStart, lineEnd));
    painter.save();
    turnAbout(painter, stroke.contentBounds, stroke.rotationDegrees);
    if (stroke.fillColor)
        painter.fillPath(path, *stroke.fillColor);
    QPen pen = strokePen(stroke.strokeColor, stroke.strokeWidth, stroke.dashPattern);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    painter.strokePath(path, pen);
    painter.restore();
}

PdfAnnotation CalloutVectorAnnotation::annotation() const
{
    const CalloutVectorAnnotation self = *this;
    PdfAnnotation a = createDrawnAnnotation(QStringLiteral("FreeText"), bounds, [self](QPainter& p) { self.draw(p); });
    a.setValue(QStringLiteral("/IT"), QStringLiteral("/FreeTextCallout"));
    stroke.applyEntries(a);
    QVariantList numbers;
    for (double v : calloutLine())
        numbers << v;
    a.setValue(QStringLiteral("/CL"), numbers);
    return a;
}

} // namespace davu
