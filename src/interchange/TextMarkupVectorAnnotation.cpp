/*
 * Turns a text markup model into a PDF annotation whose appearance is the editor's own drawing of
 * it. The constructor copies what it needs from the model, annotation() records draw() as the
 * appearance, and the quads are then written again as data for readers that place the mark
 * themselves. Coordinates run y up, so the top() of a quad is its lower edge.
 */
#include "interchange/TextMarkupVectorAnnotation.h"

#include "interchange/NativeAnnotationFamily.h"
#include "interchange/PrivateKeys.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace davu {

QString opacityText(double opacity)
{
    return QString::asprintf("%.3f", opacity);
}

TextMarkupVectorAnnotation::TextMarkupVectorAnnotation(const TextMarkupAnnotation& model)
    : kind(model.markupType), quads(model.quads), foot(model.foot),
      mainColor(davu::mainColor(model.color, NativeColors::systemYellow)), opacity(model.opacity),
      bounds(model.bounds.adjusted(-2, -2, 2, 2))
{
    // Set here and not in the initialiser list: drawColor is declared before mainColor, so there
    // it would be built from a colour not yet set.
    drawColor = withOpacity(mainColor, model.opacity);
}

void TextMarkupVectorAnnotation::draw(QPainter& painter) const
{
    painter.save();
    if (kind == TextMarkupType::highlight)
        painter.setCompositionMode(QPainter::CompositionMode_Multiply);
    for (const QRectF& quad : quads) {
        // Drawn with the text's foot at the least y, turned onto the quad.
        QRectF q;
        // The call also fills q, the upright box that the cases below draw in; for a foot at the
        // bottom no transform is applied to the painter.
        const QTransform textToQuad = uprightTextOfQuad(quad, foot, true, q);
        const bool turned = foot != TextFoot::bottom;
        if (turned) {
            painter.save();
            painter.setTransform(textToQuad, true);
        }
        const double h = q.height();
        QPen pen(drawColor);
        pen.setCapStyle(Qt::RoundCap);
        switch (kind) {
        case TextMarkupType::highlight: painter.fillRect(q, drawColor); break;
        case TextMarkupType::underline:
        case TextMarkupType::strikethrough: {
            const double t = std::max(1.0, 0.07 * h);
            pen.setWidthF(t);
            const double y = kind == TextMarkupType::underline ? q.top() + t : q.center().y();
            QPainterPath line;
            line.moveTo(q.left(), y);
            line.lineTo(q.right(), y);
            painter.strokePath(line, pen);
            break;
        }
        case TextMarkupType::squiggly: {
            // A box 50 high gives a = 3, steps of 4.2 and a pen 2.5 wide; the peaks then alternate
            // between 6 above the foot and the foot itself.
            const double a = std::max(1.5, 0.06 * h);
            pen.setWidthF(std::max(1.0, 0.05 * h));
            const double s = std::max(3.0, 1.4 * a);
            const double y0 = q.top();
            QPainterPath zigzag;
            zigzag.moveTo(q.left(), y0 + a);
            bool up = true;
            for (double x = q.left(); x < q.right(); up = !up) {
                // The last step is cut at the right edge, which also ends the loop: steps of 3
                // over a width of 10 stop at 3, 6, 9 and 10.
                x = std::min(x + s, q.right());
                zigzag.lineTo(x, up ? y0 + 2 * a : y0);
            }
            painter.strokePath(zigzag, pen);
            break;
        }
        }
        if (turned)
            painter.restore();
    }
    painter.restore();
}

PdfAnnotation TextMarkupVectorAnnotation::annotation() const
{
    static const char* const subtypes[] = {"Highlight", "Underline", "StrikeOut", "Squiggly"};
    // The recording callback holds its own copy, so it does not depend on how long this object
    // lives.
    const TextMarkupVectorAnnotation self = *this;
    PdfAnnotation a = createDrawnAnnotation(QString::fromLatin1(subtypes[int(kind)]), bounds,
                                            [self](QPainter& p) { self.draw(p); });
    // The recorded drawing loses its blend mode, so the appearance carries it.
    if (kind == TextMarkupType::highlight)
        a.setAppearanceBlendMode(QStringLiteral("Multiply"));
    a.setColor(kind == TextMarkupType::highlight ? mainColor : drawColor);
    a.setBorderWidth(1);
    if (opacity < 0.999)
        a.setValue(PrivateKeys::opacity, opacityText(opacity));
    // Other readers place the mark by its quadrilaterals; the squiggle keeps
    // its quads as the rectangles of an ink-style path list as well.
    QList<QPointF> points;
    // Quad points are stored relative to the lower left corner of the annotation's bounds: with
    // that corner at (98, 198), the point (100, 200) is stored as (2, 2).
    const QPointF origin = a.bounds().topLeft();
    for (const QRectF& q : quads)
        for (const QPointF& p : quadPointsOf(q, foot))
            points << p - origin;
    if (kind == TextMarkupType::squiggly) {
        QList<QList<QPointF>> paths;
        for (const QRectF& q : quads)
            paths.append({q.topLeft(), q.topRight(), q.bottomRight(), q.bottomLeft(), q.topLeft()});
        a.setInkPaths(paths);
    }
    a.setQuadrilateralPoints(points);
    return a;
}

} // namespace davu
