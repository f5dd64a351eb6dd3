#pragma once

#include "model/AnyAnnotation.h"

#include <QCache>
#include <QPointF>
#include <QImage>
#include <QPainter>
#include <QTransform>
#include <QUuid>
#include <optional>

namespace davu {

class AnnotationPainter;

// Finished drawings of annotations, so a repaint of a page with many
// annotations blits most of them instead of drawing them again. A drawing is
// kept per annotation with the exact value and page-to-drawing transform it
// was made from; scrolling by whole pixels reuses it, any change of the
// annotation, the zoom or the pixel ratio makes a new one. Drawings larger
// than a limit, and free text (whose text may run past its box), are drawn
// directly.
class AnnotationSpriteCache {
public:
    explicit AnnotationSpriteCache(qint64 maximumBytes = 192ll << 20);

    // Draws the annotation through the cache (or directly when it is not
    // cached), composited with `mode` on what the painter holds; extent is
    // its canvas rectangle, rotation included.
    void draw(const AnnotationPainter& drawer, const AnyAnnotation& annotation, QPainter& painter, const QRectF& extent,
              QPainter::CompositionMode mode = QPainter::CompositionMode_SourceOver);

    // Set while a gesture changes annotations at every pointer move: an
    // annotation whose drawing is out of date is then drawn directly, since
    // a new drawing would be out of date again at the next move.
    bool drawChangesDirectly = false;

    void clear() { m_sprites.clear(); }
    int count() const { return int(m_sprites.count()); }
    // Drawings made since the cache was created.
    int made() const { return m_made; }

    static constexpr int maximumSide = 1024; // device pixels

private:
    struct Sprite {
        AnyAnnotation value;
        QTransform pageToSprite;
        double ratio = 1;
        QImage image;
    };
    // Where the drawing of sprite shows annotation when annotation is that
    // drawing's value moved by an offset, at the same zoom; none otherwise.
    static std::optional<QPointF> movedDrawingOrigin(const Sprite& sprite, const AnyAnnotation& annotation,
                                                     const QTransform& pageToCanvas, double ratio);

    QCache<QUuid, Sprite> m_sprites;
    int m_made = 0;
};

} // namespace davu
