#include "model/TextMarkupAnnotation.h"

#include <cmath>

namespace davu {

void TextMarkupAnnotation::writeOwn(Json& o) const
{
    using namespace stored;
    o["markupType"] = enumValue(markupType);
    o["quads"] = rects(quads);
    if (foot != TextFoot::bottom)
        o["textFoot"] = enumValue(foot);
}

TextMarkupAnnotation TextMarkupAnnotation::readOwn(const stored::Reader& in, AnnotationBase base)
{
    using namespace stored;
    TextMarkupAnnotation a;
    static_cast<AnnotationBase&>(a) = std::move(base);
    a.markupType = in.req("markupType", toEnum<TextMarkupType>);
    a.quads = in.req("quads", toRects);
    a.foot = in.orDefault("textFoot", toEnum<TextFoot>, TextFoot::bottom);
    return a;
}

QTransform uprightTextOfQuad(const QRectF& quad, TextFoot foot, bool yUp, QRectF& text)
{
    if (foot == TextFoot::bottom) {
        text = quad;
        return {};
    }
    const QRectF q = quad.normalized();
    // Turned about the quad's centre: a half turn for the top, a quarter
    // either way for a side (text down, +y or -y by `yUp`, onto -x or +x).
    const bool across = foot == TextFoot::left || foot == TextFoot::right;
    const QSizeF size = across ? q.size().transposed() : q.size();
    text = QRectF(QPointF(-size.width() / 2, -size.height() / 2), size);
    double angle = 180;
    if (across)
        angle = (foot == TextFoot::left) == yUp ? -90 : 90;
    return QTransform().rotate(angle) * QTransform::fromTranslate(q.center().x(), q.center().y());
}

std::array<QPointF, 4> quadPointsOf(const QRectF& q, TextFoot foot)
{
    const double l = q.left(), r = q.right(), b = q.top(), t = q.bottom(); // y up
    switch (foot) {
    case TextFoot::top: // as programs whose y grows downward write them
        return {QPointF(l, b), QPointF(r, b), QPointF(l, t), QPointF(r, t)};
    case TextFoot::left: // read downward
        return {QPointF(r, t), QPointF(r, b), QPointF(l, t), QPointF(l, b)};
    case TextFoot::right: // read upward
        return {QPointF(l, b), QPointF(l, t), QPointF(r, b), QPointF(r, t)};
    case TextFoot::bottom:
        break;
    }
    return {QPointF(l, t), QPointF(r, t), QPointF(l, b), QPointF(r, b)};
}

TextFoot textFootOf(const QPointF& p1, const QPointF& p2, const QPointF& p3, const QPointF& p4)
{
    // From the middle of the top edge to the middle of the foot.
    const QPointF down = (p3 + p4 - p1 - p2) / 2;
    if (std::abs(down.x()) > std::abs(down.y()))
        return down.x() < 0 ? TextFoot::left : TextFoot::right;
    return down.y() > 0 ? TextFoot::top : TextFoot::bottom;
}

} // namespace davu
