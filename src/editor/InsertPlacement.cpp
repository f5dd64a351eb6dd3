/*
 * Computes where inserted content lands on a page and builds the stamp and sticker annotations.
 * The traits table supplies the sizes; most frames are then placed by centred(), while a picture
 * may bring its own centre and goes through keptInside(). Both signature functions take their
 * limit from signatureBox(). No function changes shared state, so they can be called in any order.
 */
#include "editor/InsertPlacement.h"

#include "model/StampAnnotation.h"
#include "model/StickerAnnotation.h"

#include <algorithm>

namespace davu::InsertPlacement {

const Traits& traits(Kind kind)
{
    // Rows are picked by the enum's number, so their order must match InsertKind. The table is
    // static because callers receive a reference into it.
    static const Traits table[] = {
        /* picture    */ {QSizeF(240, 240), QStringLiteral("#000000")},
        /* attachment */ {QSizeF(46, 54), QStringLiteral("#0A84FF")},
        /* voiceNote  */ {QSizeF(40, 40), QStringLiteral("#5E5CE6")},
        /* stamp      */ {QSizeF(90, 90), QStringLiteral("#000000")},
        /* sticker    */ {QSizeF(100, 100), QStringLiteral("#000000")},
        /* signature  */ {QSizeF(200, 200), QString()},
        /* date       */ {QSizeF(160, 30), QString()},
    };
    return table[int(kind)];
}

QRectF centred(QSizeF size, const QRectF& pageBox)
{
    const QPointF middle = pageBox.center();
    return QRectF(middle.x() - size.width() / 2, middle.y() - size.height() / 2, size.width(), size.height());
}

QRectF fixedFrame(Kind kind, const QRectF& pageBox) { return centred(traits(kind).size, pageBox); }

QSizeF pictureSize(QSizeF picture)
{
    const qreal side = traits(Kind::picture).size.width();
    // A 480 x 240 picture has ratio 2 and becomes 240 x 120; a 300 x 600 one has ratio 0.5 and
    // becomes 120 x 240.
    const qreal ratio = picture.height() > 0 ? picture.width() / picture.height() : 1;
    return ratio >= 1 ? QSizeF(side, side / ratio) : QSizeF(side * ratio, side);
}

// In a box from 0 to 612, a frame 240 wide starting at 480 ends at 720, so it moves back by 108
// and starts at 372. The oversize test sits in the first branch so that a frame too long for the
// box is not pulled back past the minimum edge.
QRectF keptInside(QRectF frame, const QRectF& box)
{
    // y grows upwards in page space, so the "top" of a QRectF is the page's bottom edge.
    if (frame.left() < box.left() || frame.width() > box.width())
        frame.moveLeft(box.left());
    else if (frame.right() > box.right())
        frame.moveLeft(frame.left() - (frame.right() - box.right()));
    if (frame.top() < box.top() || frame.height() > box.height())
        frame.moveTop(box.top());
    else if (frame.bottom() > box.bottom())
        frame.moveTop(frame.top() - (frame.bottom() - box.bottom()));
    return frame;
}

QRectF pictureFrame(QSizeF picture, std::optional<QPointF> centre, const QRectF& pageBox)
{
    const QSizeF size = pictureSize(picture);
    const QPointF middle = centre.value_or(pageBox.center());
    const QRectF frame(middle.x() - size.width() / 2, middle.y() - size.height() / 2, size.width(), size.height());
    return keptInside(frame, pageBox);
}

qreal signatureBox(const QRectF& pageBox)
{
    // A 612 x 792 page allows the full 200, since 0.6 of 612 is 367.2; a 300 x 400 page allows
    // 180.
    return std::min({traits(Kind::signature).size.width(), 0.6 * pageBox.width(), 0.6 * pageBox.height()});
}

QRectF signatureFrame(qreal aspect, const QRectF& pageBox)
{
    const qreal box = signatureBox(pageBox);
    const qreal a = aspect > 0.01 ? aspect : 0.01;
    // With a box of 200, ratio 2 fills the width and gives 200 x 100. Ratio 0.5 would need a
    // height of 400, so the height is filled instead, giving 100 x 200.
    const QSizeF size = box / a > box ? QSizeF(a * box, box) : QSizeF(box, box / a);
    return centred(size, pageBox);
}

DrawnSignature drawnSignature(const std::vector<std::vector<QPointF>>& strokes,
                              const std::vector<std::vector<double>>& pointWidths, const QRectF& bounds,
                              const QRectF& pageBox)
{
    const qreal box = signatureBox(pageBox);
    // A perfectly straight stroke or a dot has bounds without width or height; counting at least 1
    // keeps the divisions below finite.
    const qreal sW = bounds.width() > 1 ? bounds.width() : 1;
    const qreal sH = bounds.height() > 1 ? bounds.height() : 1;
    // One scale serves both axes, the smaller of the two, so the drawing keeps its proportions and
    // neither side exceeds the box.
    const qreal s = std::min(box / sW, box / sH);
    DrawnSignature out;
    out.frame = centred(QSizeF(sW * s, sH * s), pageBox);
    out.strokes.reserve(strokes.size());
    for (const auto& stroke : strokes) {
        // For bounds from y 10 to 50 at scale 2, the frame is 80 high; with its top() at 300, pad
        // y 10 lands on 380 and pad y 50 on 300.
        std::vector<QPointF> placed;
        placed.reserve(stroke.size());
        // The pad grows downwards, the page upwards: flip within the frame.
        for (const QPointF& p : stroke)
            placed.emplace_back(out.frame.left() + s * (p.x() - bounds.left()),
                                out.frame.top() + out.frame.height() - s * (p.y() - bounds.top()));
        out.strokes.push_back(std::move(placed));
    }
    // The outer counts are compared first, because the loop indexes pointWidths by stroke and
    // would run past its end if it were shorter.
    bool widthsMatch = pointWidths.size() == strokes.size();
    for (size_t i = 0; widthsMatch && i < strokes.size(); ++i)
        widthsMatch = pointWidths[i].size() == strokes[i].size();
    if (widthsMatch) {
        std::vector<std::vector<double>> scaled = pointWidths;
        for (auto& list : scaled)
            for (double& w : list)
                w *= s;
        out.pointWidths = std::move(scaled);
    }
    return out;
}

QRectF dateFrame(QSizeF fitted, const QRectF& pageBox)
{
    const QSizeF least = traits(Kind::date).size;
    // Each side is raised on its own: a fitted text of 120 x 40 gets a box of 160 x 40.
    return centred(QSizeF(std::max(least.width(), fitted.width()), std::max(least.height(), fitted.height())), pageBox);
}

AnyAnnotation makeStampOrSticker(const QString& assetName, bool isSticker, int pageIndex, const QRectF& pageBox,
                                 double opacity)
{
    const Kind kind = isSticker ? Kind::sticker : Kind::stamp;
    AnnotationBase base = AnnotationBase::fresh(pageIndex, fixedFrame(kind, pageBox));
    base.color = traits(kind).color;
    base.opacity = opacity;
    if (isSticker) {
        StickerAnnotation sticker;
        // Assigning through the base reference fills only the shared annotation fields and leaves
        // the sticker's own ones at their defaults.
        static_cast<AnnotationBase&>(sticker) = base;
        sticker.imageAssetName = assetName;
        return AnyAnnotation(std::move(sticker));
    }
    StampAnnotation stamp;
    static_cast<AnnotationBase&>(stamp) = base;
    stamp.imageAssetName = assetName;
    return AnyAnnotation(std::move(stamp));
}

} // namespace davu::InsertPlacement
