/*
 * Places an annotation on the canvas and paints the kinds that are a filled area, an icon, an
 * image or a link frame. drawAnnotation maps the bounds to a canvas rectangle, puts rotation and
 * opacity into the painter, and picks a routine by the annotation's type. The routines therefore
 * work with the unturned rectangle and leave the turning to the painter, while canvasRect works
 * out the turned extent by itself. Link badges come from tintedSymbol, whose cache is shared by
 * all painters.
 */
#include "render/AnnotationPainter.h"

#include "model/ModelHelpers.h"
#include "platform/core/NamedImage.h"
#include "platform/gui/SystemIcons.h"
#include "render/InkGeometry.h"
#include "render/MeasureMath.h"
#include "model/NoteIconGlyphs.h"

#include <QHash>
#include <QPainter>
#include <cmath>

namespace davu {

namespace {

// Checks the four stored numbers, so a NaN or infinity in either the position or the size is
// caught.
bool finiteRect(const QRectF& r)
{
    return std::isfinite(r.x()) && std::isfinite(r.y()) && std::isfinite(r.width()) && std::isfinite(r.height());
}

QColor colourOr(const QString& hex, const QColor& fallback) { return colorFromHex(hex).value_or(fallback); }

} // namespace

AnnotationPainter::AnnotationPainter(const QTransform& pageToCanvas, double scale, int pageRotation,
                                     ImageStorageService* images)
    : m_pageToCanvas(pageToCanvas), m_scale(scale), m_rotation(pageRotation), m_images(images)
{
}

QRectF AnnotationPainter::canvasRect(const AnyAnnotation& a) const
{
    const QRectF r = mapRect(a.bounds());
    // Without a rotation the mapped rectangle is returned as it is, free of rounding from the sine
    // and cosine below.
    if (a.rotation() == 0)
        return r;
    const double t = a.rotation() * M_PI / 180;
    const double c = std::cos(t), s = std::sin(t);
    const QPointF m = r.center();
    // The extremes start at opposite infinities so that the first corner replaces them all. A 100
    // by 100 square turned by 45 degrees ends about 141.4 wide and high.
    double minX = INFINITY, minY = INFINITY, maxX = -INFINITY, maxY = -INFINITY;
    for (const QPointF& p : {r.topLeft(), r.topRight(), r.bottomRight(), r.bottomLeft()}) {
        const double x = m.x() + (p.x() - m.x()) * c - (p.y() - m.y()) * s;
        const double y = m.y() + (p.x() - m.x()) * s + (p.y() - m.y()) * c;
        minX = std::min(minX, x), maxX = std::max(maxX, x);
        minY = std::min(minY, y), maxY = std::max(maxY, y);
    }
    return QRectF(minX, minY, maxX - minX, maxY - minY);
}

void AnnotationPainter::drawAnnotation(const AnyAnnotation& a, QPainter& painter) const
{
    const QRectF R = mapRect(a.bounds());
    // Geometry that cannot be placed is never drawn (a damaged file could
    // otherwise send the loops below on for ever).
    if (!finiteRect(R) || !std::isfinite(a.rotation()))
        return;
    // Qt applies the last call first to what is drawn: the centre moves to the origin, the turn
    // happens there, and the centre moves back. The rectangle thus turns in place.
    if (a.rotation() != 0) {
        painter.translate(R.center());
        painter.rotate(a.rotation());
        painter.translate(-R.center());
    }
    // An opacity that is NaN or infinite counts as fully opaque; other values are held to 0 to 1.
    painter.setOpacity(std::isfinite(a.opacity()) ? std::clamp(a.opacity(), 0.0, 1.0) : 1.0);
    // The branch is chosen at compile time for each type the variant can hold. The chain has no
    // closing else, so a new kind without a branch here compiles and draws nothing.
    std::visit(
        [&](const auto& k) {
            using K = std::decay_t<decltype(k)>;
            if constexpr (std::is_same_v<K, InkAnnotation>)
                drawInk(k, painter);
            else if constexpr (std::is_same_v<K, ShapeAnnotation>)
                drawShape(k, painter);
            else if constexpr (std::is_same_v<K, FreeTextAnnotation>)
                drawFreeText(k, painter, R);
            else if constexpr (std::is_same_v<K, StickyNoteAnnotation>)
                drawStickyNote(k, painter, R);
            else if constexpr (std::is_same_v<K, ImageAnnotation>)
                drawStoredImage(k.imageFileName, painter, k.opacity, R);
            else if constexpr (std::is_same_v<K, StampAnnotation> || std::is_same_v<K, StickerAnnotation>)
                drawAssetImage(k.imageAssetName, painter, k.opacity, R);
            else if constexpr (std::is_same_v<K, SignatureAnnotation>)
                drawSignature(k, painter);
            else if constexpr (std::is_same_v<K, TextMarkupAnnotation>)
                drawTextMarkup(k, painter);
            else if constexpr (std::is_same_v<K, PolyShapeAnnotation>)
                drawPolyShape(k, painter);
            else if constexpr (std::is_same_v<K, LinkAnnotation>)
                drawLink(k, painter, R);
            else if constexpr (std::is_same_v<K, RedactAnnotation>)
                drawRedaction(k, painter, R);
            else if constexpr (std::is_same_v<K, AudioAnnotation>)
                drawAudioMarker(k, painter, R);
            else if constexpr (std::is_same_v<K, FileAttachAnnotation>)
                drawFileMarker(k, painter, R);
            else if constexpr (std::is_same_v<K, ChartAnnotation>)
                drawStoredImage(k.imageFileName, painter, k.opacity, R);
            else if constexpr (std::is_same_v<K, MeasureAnnotation>)
                drawMeasure(k, painter);
        },
        a.value());
}

void AnnotationPainter::drawRedaction(const RedactAnnotation& redact, QPainter& painter, const QRectF& rect) const
{
    // A colour that does not parse becomes black, so the area is still filled.
    painter.fillRect(rect, colourOr(redact.color, Qt::black));
}

void AnnotationPainter::drawAudioMarker(const AudioAnnotation& audio, QPainter& painter, const QRectF& rect) const
{
    painter.save();
    // Gives the icon a space of 100 by 100 units with y up: (0, 0) falls on the rectangle's bottom
    // left and (100, 100) on its top right. A rectangle of 50 by 30 gives scales of 0.5 and -0.3,
    // so the icon stretches with it.
    painter.translate(rect.left(), rect.bottom());
    painter.scale(rect.width() / 100, -rect.height() / 100);
    drawAudioNoteIcon(painter, colourOr(audio.color, QColor(94, 92, 230)));
    painter.restore();
}

void AnnotationPainter::drawFileMarker(const FileAttachAnnotation& file, QPainter& painter, const QRectF& rect) const
{
    painter.save();
    // The same 100 by 100 space with y up as for the audio marker.
    painter.translate(rect.left(), rect.bottom());
    painter.scale(rect.width() / 100, -rect.height() / 100);
    drawFileAttachmentIcon(painter, colourOr(file.color, QColor(0, 122, 255)));
    painter.restore();
}

void AnnotationPainter::drawMeasure(const MeasureAnnotation& measure, QPainter& painter) const
{
    painter.save();
    // The true combines the page transform with the one already set, so the rotation from
    // drawAnnotation stays in force. The measurement can then be drawn in page coordinates;
    // without it the turn would be lost.
    painter.setTransform(m_pageToCanvas, true);
    MeasureMath::drawMeasurement(measure, painter, m_rotation, true);
    painter.restore();
}

void AnnotationPainter::drawStickyNote(const StickyNoteAnnotation& note, QPainter& painter, const QRectF& rect) const
{
    const double side = std::min(rect.width(), rect.height());
    // The negated test also stops a NaN side.
    if (!(side > 0))
        return;
    QTransform t;
    // The glyph is taken as 24 units wide and high and fitted as a centred square. In a rectangle
    // of 60 by 48 the side is 48, the scale 2, and 6 stay free on the left and right.
    t.translate(rect.center().x() - side / 2, rect.center().y() - side / 2);
    t.scale(side / 24, side / 24);
    QPainterPath glyph = t.map(noteIconPath(note.iconType));
    glyph.setFillRule(Qt::WindingFill);
    painter.save();
    painter.fillPath(glyph, colourOr(note.color, QColor(255, 204, 0)));
    painter.restore();
}

void AnnotationPainter::drawAssetImage(const QString& name, QPainter& painter, double opacity,
                                       const QRectF& rect) const
{
    painter.save();
    // setOpacity replaces the painter's value and does not multiply it, so the opacity
    // drawAnnotation has set is not applied a second time.
    painter.setOpacity(std::clamp(std::isfinite(opacity) ? opacity : 1.0, 0.0, 1.0));
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    if (!NamedImage::draw(painter, name, rect)) {
        // Artwork missing from this build: a neutral frame keeps the place.
        const double w = std::max(1.0, m_scale);
        painter.setPen(QPen(QColor(142, 142, 147), w, Qt::DashLine));
        painter.setBrush(QColor(142, 142, 147, 40));
        // The frame moves inwards by half the pen width, which keeps the whole stroke inside the
        // rectangle.
        painter.drawRoundedRect(rect.adjusted(w / 2, w / 2, -w / 2, -w / 2), 4 * m_scale, 4 * m_scale);
    }
    painter.restore();
}

void AnnotationPainter::drawLink(const LinkAnnotation& link, QPainter& painter, const QRectF& rect) const
{
    const QColor colour = colourOr(link.color, QColor(0, 122, 255));
    painter.save();
    QColor fill = colour;
    fill.setAlphaF(0.12);
    painter.fillRect(rect, fill);
    QPen pen(colour, 1.5);
    pen.setCapStyle(Qt::FlatCap);
    // Qt counts dash lengths in pen widths, so dividing by 1.5 gives dashes of 5 and gaps of 3
    // canvas units.
    pen.setDashPattern({5 / 1.5, 3 / 1.5});
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(rect.adjusted(1.5, 1.5, -1.5, -1.5));
    const QRectF inner = rect.adjusted(1.5, 1.5, -1.5, -1.5);
    // The badge takes half the shorter inner side, up to 18, and is left out below 8. An inner
    // area of 40 by 30 gets a badge of 15; one of 40 by 14 would get 7 and has none.
    const double size = std::min(std::min(inner.width(), inner.height()) / 2, 18.0);
    if (size >= 8) {
        // The symbol is rendered for the device's pixel ratio so that it stays sharp on a dense
        // screen; without a device the ratio is 1.
        const QImage badge =
            tintedSymbol(QStringLiteral("link"), 0.8 * size, int(SystemIcons::Weight::semibold), colour,
                         painter.device() ? std::max(1.0, painter.device()->devicePixelRatioF()) : 1.0);
        if (!badge.isNull())
            painter.drawImage(QRectF(inner.left() + 2, inner.top() + 2, size, size), badge);
    }
    painter.restore();
}

QImage tintedSymbol(const QString& name, double pointSize, int weight, const QColor& tint, double pixelRatio)
{
    // Entries are never removed, and there is no lock, so calls from different threads must not
    // overlap.
    static QHash<QString, QImage> cache;
    // Whatever changes the pixels must be part of the key. Without the pixel ratio, a symbol made
    // for a 1x screen would be reused on a 2x one.
    const QString key = QStringLiteral("%1|%2|%3|%4|%5")
                            .arg(name)
                            .arg(pointSize)
                            .arg(weight)
                            .arg(tint.name(QColor::HexArgb))
                            .arg(pixelRatio);
    if (const auto it = cache.constFind(key); it != cache.constEnd())
        return *it;
    const IconImage icon = SystemIcons::symbol(name, pointSize, SystemIcons::Weight(weight));
    if (icon.isNull())
        return {};
    QImage image = icon.toImage(QSizeF(pointSize, pointSize), pixelRatio, tint);
    // Only a usable image is kept, so a symbol that failed is tried again on the next call.
    if (!image.isNull())
        cache.insert(key, image);
    return image;
}

} // namespace davu
