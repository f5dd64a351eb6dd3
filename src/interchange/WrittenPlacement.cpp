#include "interchange/WrittenPlacement.h"

#include "interchange/NativeOriginals.h"
#include "model/ModelHelpers.h"
#include "platform/pdf/PdfObject.h"
#include "platform/pdf/PdfPage.h"

#include <QTransform>

#include <cmath>

namespace davu {

namespace {

constexpr qint64 noRotateFlag = 16;

bool marksNoRotate(const NativeOriginal* original)
{
    if (!original || original->source.isNull())
        return false;
    const qint64 flags = PdfObject::annotationDictionary(original->source).get(u"F").toInteger().value_or(0);
    return (flags & noRotateFlag) != 0;
}

// Kinds whose words, picture or icon the editor draws upright in their box.
bool drawsUprightInItsBox(const AnyAnnotation& model)
{
    if (const SignatureAnnotation* signature = model.as<SignatureAnnotation>())
        return signature->kind.value_or(SignatureKind::draw) != SignatureKind::draw;
    return model.is<FreeTextAnnotation>() || model.is<ImageAnnotation>() || model.is<ChartAnnotation>()
           || model.is<StampAnnotation>() || model.is<StickerAnnotation>();
}

bool differ(const QSizeF& a, const QSizeF& b)
{
    return std::abs(a.width() - b.width()) > 0.01 || std::abs(a.height() - b.height()) > 0.01;
}

// The rectangle of an annotation pinned upright by its top-left corner in
// the page's space. One read from the file keeps the corner it was written
// with, moved as far as the user moved the model's top-left corner as shown,
// and the size it was written at unless the user resized it. One of ours
// hangs from the model's top-left corner as shown.
QRectF pinnedRect(const AnyAnnotation& model, const NativeOriginal* original, const PdfPage& page)
{
    const QTransform toShown = page.isNull() ? QTransform() : page.displayTransform(PdfBox::Crop);
    const QRectF now = toShown.mapRect(model.bounds().normalized());
    if (!original || original->source.isNull() || !toShown.isInvertible())
        return WrittenPlacement::hungFromCorner(model.bounds(), now.size(), page);
    // Display space runs y up: a box's top-left corner is (left, bottom).
    const QRectF was = toShown.mapRect(original->asRead.bounds().normalized());
    const QTransform toPage = toShown.inverted();
    const QPointF shift = toPage.map(QPointF(now.left(), now.bottom())) - toPage.map(QPointF(was.left(), was.bottom()));
    const QRectF written = original->source.bounds();
    const QPointF corner = QPointF(written.left(), written.bottom()) + shift;
    const QSizeF size = differ(now.size(), was.size()) || !(written.width() >= 1 && written.height() >= 1)
                            ? now.size()
                            : written.size();
    return QRectF(corner.x(), corner.y() - size.height(), size.width(), size.height());
}

} // namespace

QRectF WrittenPlacement::hungFromCorner(const QRectF& shown, const QSizeF& size, const PdfPage& page)
{
    const QTransform toShown = page.isNull() ? QTransform() : page.displayTransform(PdfBox::Crop);
    const QRectF r = shown.normalized();
    if (!toShown.isInvertible())
        return QRectF(r.left(), r.bottom() - size.height(), size.width(), size.height());
    // Display space runs y up: its top edge is the box's largest y.
    const QRectF onScreen = toShown.mapRect(r);
    const QPointF corner = toShown.inverted().map(QPointF(onScreen.left(), onScreen.bottom()));
    return QRectF(corner.x(), corner.y() - size.height(), size.width(), size.height());
}

WrittenPlacement WrittenPlacement::of(const AnyAnnotation& model, const NativeOriginal* original, const PdfPage& page)
{
    WrittenPlacement placed{model, std::nullopt};
    const int turn = page.isNull() ? 0 : page.rotation();
    const bool note = model.is<StickyNoteAnnotation>();
    const bool boxed = drawsUprightInItsBox(model);
    // A voice note's or a file's icon is drawn upright in its box too.
    const bool icon = model.is<AudioAnnotation>() || model.is<FileAttachAnnotation>();
    if (note || ((boxed || icon) && turn != 0 && marksNoRotate(original))) {
        placed.drawn.base().bounds = pinnedRect(model, original, page);
        // One read from the file and left where it was keeps its flags:
        // readers go on showing it as they did (Poppler pins every note
        // upright, mutool turns one without NoRotate with its page).
        const bool leftInPlace =
            original && !original->source.isNull() && model.bounds() == original->asRead.bounds();
        if (turn != 0 && !leftInPlace)
            placed.keptUpright = true;
        return placed;
    }
    if (turn == 0)
        return placed;
    if (!boxed) {
        placed.keptUpright = false;
        return placed;
    }
    // Drawn in a box of the size the editor shows, turned back by the page's turn.
    AnnotationBase& base = placed.drawn.base();
    const QPointF centre = base.bounds.center();
    const QSizeF size = turn == 90 || turn == 270 ? base.bounds.size().transposed() : base.bounds.size();
    base.bounds = QRectF(centre.x() - size.width() / 2, centre.y() - size.height() / 2, size.width(), size.height());
    base.rotation = degreesWithinHalfTurn(base.rotation - turn);
    return placed;
}

} // namespace davu
