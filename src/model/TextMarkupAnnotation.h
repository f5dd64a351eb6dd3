#pragma once

#include "model/AnnotationBase.h"

#include <QTransform>
#include <array>
#include <vector>

namespace davu {

struct TextMarkupAnnotation : AnnotationBase {
    static constexpr AnnotationType annotationType = AnnotationType::textMarkup;
    TextMarkupType markupType = TextMarkupType::highlight;
    std::vector<QRectF> quads;
    TextFoot foot = TextFoot::bottom; // of every quad
    bool operator==(const TextMarkupAnnotation&) const = default;

    void writeOwn(Json& out) const;
    static TextMarkupAnnotation readOwn(const stored::Reader& in, AnnotationBase base);
};

// A quad's marked text set upright: returns the mapping from `text` (the
// quad as the text stands in it, its foot at the bottom) onto the quad.
// `yUp`: the quad's space has y growing upward (the page's), so the bottom
// is its least y; otherwise its greatest. The identity for a foot at the bottom.
QTransform uprightTextOfQuad(const QRectF& quad, TextFoot foot, bool yUp, QRectF& text);

// The four corners of a quad as /QuadPoints orders them: along the top of
// the text as it stands, then along its foot.
std::array<QPointF, 4> quadPointsOf(const QRectF& quad, TextFoot foot);

// The side a quadrilateral's points (upper-left, upper-right, lower-left,
// lower-right of the text as written) put the text's foot on, in y-up space.
TextFoot textFootOf(const QPointF& p1, const QPointF& p2, const QPointF& p3, const QPointF& p4);

} // namespace davu
