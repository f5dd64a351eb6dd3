#pragma once

#include <QByteArray>

#include <optional>

namespace davu {

class PdfAnnotation;

// A square or circle saved without an appearance (our writer leaves plain
// shapes so, for other readers draw them from their entries) is drawn from
// an appearance the renderer makes from /Rect, /C, /IC and the border: a
// rectangle or an ellipse inset by half the line width, filled, then
// stroked. This is that drawing's content, in page space over /Rect, when
// the entries say it surely; nothing when anything leaves doubt (an
// appearance of its own, hidden, optional content, an opacity or blend
// mode, clouds, insets, border styles other than solid or dashed, malformed
// colours or widths), and then the probes draw the annotation.
//
// A line, polyline, polygon or ink saved without an appearance is drawn
// from its points and border the same way; of those only the middle half
// of the first segment's stroke is given, which the drawing surely holds.
namespace AppearanceShapeEntries {
std::optional<QByteArray> content(const PdfAnnotation& annotation);
// Whether content() gives only part of what is drawn, so that nothing may be
// concluded about the pixels it leaves blank.
bool givesPart(const PdfAnnotation& annotation);
}

} // namespace davu
