#include "interchange/WrittenPlacement.h"

#include "interchange/NativeOriginals.h"
#include "interchange/NormalAppearance.h"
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

// Degrees brought into (-180, 180].
double within180(double degrees)
{
    double d = std::fmod(degrees, 360.0);
    if (d > 180)
        d -= 360;
    else if (d <= -180)
        d += 360;
    return d;
}

// The size readers give an annotation pinned by its corner: the one the
// other program wrote, unless the user resized it (or there is none). A
// note without a drawing of its own shows the icon readers draw, at a size
// of theirs that the model took when it was read.
QSizeF pinnedSize(const AnyAnnotation& model, const NativeOriginal* original, const QSizeF& shown)
{
    if (!original || original->source.isNull())
        return shown;
    if (model.is<StickyNoteAnnotation>() && normalAppearance(original->source).isNull())
        return shown;
    const QSizeF read = original->asRead.bounds().size();
    const QSizeF now = model.bounds().size();
    const QSizeF written = original->source.bounds().size();
    const bool resized = std::abs(read.width() - now.width()) > 0.01 || std::abs(read.height() - now.height()) > 0.01;
    return resized || !(written.width() >= 1 && written.height() >= 1) ? shown : written;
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
    if (note || (boxed && turn != 0 && marksNoRotate(original))) {
        const QTransform toShown = page.isNull() ? QTransform() : page.displayTransform(PdfBox::Crop);
        const QSizeF shown = toShown.mapRect(model.bounds().normalized()).size();
        placed.drawn.base().bounds = hungFromCorner(model.bounds(), pinnedSize(model, original, shown), page);
        if (turn != 0)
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
    base.rotation = within180(base.rotation - turn);
    return placed;
}

} // namespace davu
