/*
 * Draws an annotation by laying down an image made earlier, kept in a QCache under the
 * annotation's id and charged by its size in bytes. draw first sorts out what cannot be cached,
 * then tries to reuse or shift the existing image during a gesture, and otherwise makes a new one
 * when value, ratio or transform differ. Where no image can be used or kept it falls back to
 * drawDirectly. The cache owns the sprites, so a pointer to one must not be held across an insert
 * or remove.
 */
#include "tools/canvas/AnnotationSpriteCache.h"

#include "model/AnnotationTransforms.h"
#include "render/AnnotationImageExporter.h"
#include "render/AnnotationPainter.h"

#include <QPaintDevice>
#include <QPainter>
#include <cmath>

namespace davu {

namespace {

// Compares with a tolerance, since these transforms are recomputed at each repaint and carry
// rounding noise. It is relative for large values, about 5e-6 at 5000, and 1e-9 for values up to
// 1.
bool sameTransform(const QTransform& a, const QTransform& b)
{
    auto close = [](double x, double y) { return std::abs(x - y) <= 1e-9 * std::max({1.0, std::abs(x), std::abs(y)}); };
    return close(a.m11(), b.m11()) && close(a.m12(), b.m12()) && close(a.m21(), b.m21()) &&
           close(a.m22(), b.m22()) && close(a.dx(), b.dx()) && close(a.dy(), b.dy());
}

// drawAnnotation leaves its rotation and opacity on the painter.
void drawDirectly(const AnnotationPainter& drawer, const AnyAnnotation& annotation, QPainter& painter,
                  QPainter::CompositionMode mode)
{
    painter.save();
    painter.setCompositionMode(mode);
    drawer.drawAnnotation(annotation, painter);
    painter.restore();
}

// A finished drawing laid on the painter with `mode`.
void blit(QPainter& painter, const QPointF& at, const QImage& image, QPainter::CompositionMode mode)
{
    // Leaves the painter's mode as it is, so callers must pass a painter that is already in
    // SourceOver.
    if (mode == QPainter::CompositionMode_SourceOver) {
        painter.drawImage(at, image);
        return;
    }
    const QPainter::CompositionMode before = painter.compositionMode();
    painter.setCompositionMode(mode);
    painter.drawImage(at, image);
    painter.setCompositionMode(before);
}

} // namespace

std::optional<QPointF> AnnotationSpriteCache::movedDrawingOrigin(const Sprite& sprite, const AnyAnnotation& annotation,
                                                                 const QTransform& pageToCanvas, double ratio)
{
    const QTransform& s = sprite.pageToSprite;
    const auto close = [](double a, double b) { return std::abs(a - b) <= 1e-9 * std::max({1.0, std::abs(a), std::abs(b)}); };
    // Only scale and rotation must agree. The translation may differ, as it does after scrolling,
    // and is made up for below.
    if (sprite.ratio != ratio || !close(s.m11(), pageToCanvas.m11()) || !close(s.m12(), pageToCanvas.m12()) ||
        !close(s.m21(), pageToCanvas.m21()) || !close(s.m22(), pageToCanvas.m22()))
        return std::nullopt;
    const QPointF d = annotation.bounds().topLeft() - sprite.value.bounds().topLeft();
    AnyAnnotation moved = translatedAnnotation(sprite.value, d.x(), d.y());
    // The time stamp is taken over before comparing; otherwise a mere move would count as a change
    // of content.
    moved.base().modifiedAt = annotation.modifiedAt();
    if (!(moved == annotation))
        return std::nullopt;
    // Recovers the origin the sprite would have now, since pageToSprite is pageToCanvas less the
    // origin: with dx 40 and an origin of 100, s.dx is -60, and 40 + 60 = 100.
    const QPointF oldOrigin(pageToCanvas.dx() - s.dx(), pageToCanvas.dy() - s.dy());
    // Subtracting the mapped zero point removes the translation, leaving the offset scaled and
    // rotated only: 10 page units at scale 2 become 20.
    const QPointF shift = pageToCanvas.map(d) - pageToCanvas.map(QPointF(0, 0));
    const QPointF at = oldOrigin + shift;
    // Snaps to whole device pixels so the image is not resampled: at ratio 2, 10.3 becomes 21 / 2
    // = 10.5.
    return QPointF(std::round(at.x() * ratio) / ratio, std::round(at.y() * ratio) / ratio);
}

AnnotationSpriteCache::AnnotationSpriteCache(qint64 maximumBytes) : m_sprites(maximumBytes) {}

void AnnotationSpriteCache::draw(const AnnotationPainter& drawer, const AnyAnnotation& annotation, QPainter& painter,
                                 const QRectF& extent, QPainter::CompositionMode mode)
{
    const double ratio = painter.device() ? std::max(1.0, painter.device()->devicePixelRatioF()) : 1.0;
    // Room for strokes, arrow heads and labels past the bounds; kinds drawn
    // inside their box need only the antialiased edge.
    const bool inside = annotation.is<RedactAnnotation>() || annotation.is<LinkAnnotation>() ||
                        annotation.is<StickyNoteAnnotation>() || annotation.is<ImageAnnotation>() ||
                        annotation.is<StampAnnotation>() || annotation.is<StickerAnnotation>() ||
                        annotation.is<ChartAnnotation>() || annotation.is<AudioAnnotation>() ||
                        annotation.is<FileAttachAnnotation>() || annotation.is<TextMarkupAnnotation>();
    // The scale only ever enlarges the padding: 6 gives 11 at scale 1.5, but 8 at scale 0.5. The
    // final 2 is for the antialiased edge.
    const double pad = inside ? 2 : AnnotationImageExporter::padding({annotation}) * std::max(1.0, drawer.scale()) + 2;
    const QRectF area = extent.adjusted(-pad, -pad, pad, pad);
    // Sprites are aligned to the pixel grid in canvas coordinates, which holds only while the
    // painter adds no transform of its own.
    const bool plainWorld = painter.worldTransform().type() <= QTransform::TxTranslate &&
                            painter.worldTransform().dx() == 0 && painter.worldTransform().dy() == 0;
    // The limit is in device pixels, so at ratio 2 an area may be 512 units wide. Ruling out
    // infinite sizes here also protects the integer conversion below.
    if (annotation.is<FreeTextAnnotation>() || !plainWorld || !std::isfinite(area.width()) ||
        !std::isfinite(area.height()) || area.width() * ratio > maximumSide || area.height() * ratio > maximumSide) {
        drawDirectly(drawer, annotation, painter, mode);
        return;
    }
    // The drawing's top-left corner on the device pixel grid, so a blit lands
    // exactly where a direct drawing would.
    const QPointF origin(std::floor(area.left() * ratio) / ratio, std::floor(area.top() * ratio) / ratio);
    // The left factor is applied first: page to canvas, then the origin is moved to zero.
    const QTransform pageToSprite = drawer.pageToCanvas() * QTransform::fromTranslate(-origin.x(), -origin.y());

    Sprite* sprite = m_sprites.object(annotation.id());
    if (sprite && drawChangesDirectly && !(sprite->value == annotation)) {
        // Moved only (a drag): the drawing made before the gesture is placed
        // at the new spot, to the nearest pixel; it is made afresh once the
        // gesture is over.
        if (const auto at = movedDrawingOrigin(*sprite, annotation, drawer.pageToCanvas(), ratio)) {
            blit(painter, *at, sprite->image, mode);
            return;
        }
        drawDirectly(drawer, annotation, painter, mode);
        return;
    }
    if (!sprite || sprite->ratio != ratio || !sameTransform(sprite->pageToSprite, pageToSprite) ||
        !(sprite->value == annotation)) {
        // Measured from the snapped origin, with one pixel to spare: at ratio 2 an area from 10.3
        // to 20.3 has its origin at 10, and 20.6 rounds up to 21, plus 1 is 22.
        const QSize pixels(int(std::ceil((area.right() - origin.x()) * ratio)) + 1,
                           int(std::ceil((area.bottom() - origin.y()) * ratio)) + 1);
        QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
        // QImage is null when its memory could not be allocated.
        if (image.isNull()) {
            drawDirectly(drawer, annotation, painter, mode);
            return;
        }
        // Must precede the QPainter below, which then works in canvas units. The fill is needed
        // because a new QImage holds undefined pixels.
        image.setDevicePixelRatio(ratio);
        image.fill(Qt::transparent);
        AnnotationPainter spriteDrawer(pageToSprite, drawer.scale(), drawer.pageRotation(), drawer.images());
        {
            // The inner block ends this painter before the image is copied or blitted.
            QPainter local(&image);
            local.setRenderHints(painter.renderHints());
            spriteDrawer.setVisibleArea(QRectF(QPointF(0, 0), QSizeF(pixels) / ratio));
            spriteDrawer.drawAnnotation(annotation, local);
        }
        ++m_made;
        if (spriteDrawer.missedStoredImage()) {
            // Its picture may be written later: try again on the next repaint.
            m_sprites.remove(annotation.id());
            blit(painter, origin, image, mode);
            return;
        }
        // insert takes ownership and deletes the sprite at once if it costs more than the whole
        // cache, so made must not be used afterwards.
        auto* made = new Sprite{annotation, pageToSprite, ratio, image};
        if (!m_sprites.insert(annotation.id(), made, qint64(image.sizeInBytes()))) {
            // Larger than the whole cache: draw this one directly.
            drawDirectly(drawer, annotation, painter, mode);
            return;
        }
        // Looked up again because insert has deleted any earlier sprite under this id, leaving the
        // old pointer dangling.
        sprite = m_sprites.object(annotation.id());
    }
    blit(painter, origin, sprite->image, mode);
}

} // namespace davu
