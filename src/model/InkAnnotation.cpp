/*
 * Converts pen strokes and their widths to and from JSON, and computes the box that the strokes
 * cover.
 */
#include "model/InkAnnotation.h"

#include "model/PointGeometry.h"

namespace davu {

QRectF InkAnnotation::strokeBounds(const std::vector<std::vector<QPointF>>& strokes, double width)
{
    // All strokes go into one list, so a single box spans them and empty strokes add nothing.
    std::vector<QPointF> all;
    for (const auto& s : strokes)
        all.insert(all.end(), s.begin(), s.end());
    return pointBox(all, width);
}

void InkAnnotation::writeOwn(Json& o) const
{
    o["strokes"] = stored::strokes(strokes);
    o["lineWidth"] = stored::number(lineWidth);
    // The key is written only when set, so strokes of one fixed width carry no pointWidths.
    if (pointWidths)
        o["pointWidths"] = stored::numberLists(*pointWidths);
}

InkAnnotation InkAnnotation::readOwn(const stored::Reader& in, AnnotationBase base)
{
    InkAnnotation a;
    static_cast<AnnotationBase&>(a) = std::move(base);
    a.strokes = in.req("strokes", stored::toStrokes);
    a.lineWidth = in.req("lineWidth", stored::toDouble);
    a.pointWidths = in.opt("pointWidths", stored::toNumberLists);
    return a;
}

} // namespace davu
