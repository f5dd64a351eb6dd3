#pragma once
// Where content brought in from outside the page lands: the frame rules of
// every insert kind, in page space (y up) against the page's media box in
// its own unrotated coordinates. Neither the page's rotation nor the visible
// part of the page is consulted.
#include "model/AnyAnnotation.h"
#include "model/ToolTraits.h"

#include <QPointF>
#include <QRectF>
#include <QSizeF>

#include <optional>
#include <vector>

namespace davu::InsertPlacement {

// The insert kinds are the tools' own (a tool's traits row names what it inserts).
using Kind = InsertKind;

// One row per kind. size: the fixed frame of a centred kind; the longest
// side of a picture; the largest side of a signature; the smallest date box.
// color: the fixed colour, empty where it comes from the tool defaults or
// the signature sheet.
struct Traits {
    QSizeF size;
    QString color;
};
const Traits& traits(Kind kind);

// A frame of size centred on the middle of pageBox.
QRectF centred(QSizeF size, const QRectF& pageBox);
// The kind's fixed frame centred on the page (for a date, its smallest box).
QRectF fixedFrame(Kind kind, const QRectF& pageBox);

// A picture's frame size: its long side 240, its aspect ratio kept (a
// picture without height counts as square).
QSizeF pictureSize(QSizeF picture);
// The picture's frame centred on centre (the page's middle when none), then
// moved into the page box axis by axis: a frame too long for the page, or
// reaching below the box's minimum edge, starts at that edge; one reaching
// past the maximum edge is pulled back. A frame larger than the page thus
// sticks out at the right or top only.
QRectF pictureFrame(QSizeF picture, std::optional<QPointF> centre, const QRectF& pageBox);
QRectF keptInside(QRectF frame, const QRectF& box);

// The largest side a new signature may have: 200, or 0.6 of the page's
// shorter side when that is less.
qreal signatureBox(const QRectF& pageBox);
// A typed or image signature of this width-to-height ratio (at least 0.01),
// as large as the signature box allows, centred on the page.
QRectF signatureFrame(qreal aspect, const QRectF& pageBox);

// A drawn signature moved onto the page: its strokes' bounds (top-down pad
// space) scaled into the signature box and centred, every point flipped into
// page space. The widths are scaled too and kept only when there is one list
// per stroke with one width per point.
struct DrawnSignature {
    QRectF frame;
    std::vector<std::vector<QPointF>> strokes;
    std::optional<std::vector<std::vector<double>>> pointWidths;
};
DrawnSignature drawnSignature(const std::vector<std::vector<QPointF>>& strokes,
                              const std::vector<std::vector<double>>& pointWidths, const QRectF& bounds,
                              const QRectF& pageBox);

// The date box: the text's fitted size, at least the kind's smallest box, centred.
QRectF dateFrame(QSizeF fitted, const QRectF& pageBox);

// A picked stamp or sticker in the kind's square frame, centred: black, with
// the opacity of the current tool.
AnyAnnotation makeStampOrSticker(const QString& assetName, bool isSticker, int pageIndex, const QRectF& pageBox,
                                 double opacity);

} // namespace davu::InsertPlacement
