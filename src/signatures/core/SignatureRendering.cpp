/*
 * Draws a saved signature into a rectangle at the largest uniform scale that fits, centred.
 * drawSavedSignature picks the path by kind: typed text becomes a glyph outline that is mapped and
 * filled, an image is drawn into a computed target, and strokes are drawn under a translated and
 * scaled painter. Painter settings are changed between save and restore, so the caller gets its
 * painter back as it was.
 */
#include "signatures/core/SignatureRendering.h"

#include "model/StrokeOutline.h"
#include "signatures/core/SignatureFonts.h"

#include <QPainter>

#include <algorithm>
#include <limits>

namespace davu {

// The offset ignores the box's own left and top, so the outline must start at the origin. A 100 x
// 50 box in a 200 x 200 rect gets s = 2 and a vertical offset of 150: y = 0 lands at 150 and y =
// 50 at 50, upright and centred.
std::optional<QTransform> fittedGlyphTransform(const QRectF& box, const QRectF& rect)
{
    if (box.width() <= 0 || box.height() <= 0 || rect.width() <= 0 || rect.height() <= 0)
        return std::nullopt;
    const double s = std::min(rect.width() / box.width(), rect.height() / box.height());
    const double w = box.width() * s, h = box.height() * s;
    // Scale x by s and y by -s, then move the box centred into rect.
    return QTransform(s, 0, 0, -s, rect.center().x() - w / 2, rect.center().y() - h / 2 + h);
}

void drawFittedGlyphPath(QPainter& painter, const QPainterPath& outline, const QColor& ink, const QRectF& rect)
{
    const auto map = fittedGlyphTransform(outline.boundingRect(), rect);
    if (!map)
        return;
    QPainterPath placed = map->map(outline);
    // Glyph contours can overlap, as in joined scripts; the default odd-even rule would leave
    // holes where they cross.
    placed.setFillRule(Qt::WindingFill);
    painter.fillPath(placed, ink);
}

void drawFittedStrokes(QPainter& painter, const std::vector<std::vector<QPointF>>& strokes,
                       const std::optional<std::vector<std::vector<double>>>& pointWidths, const QColor& ink,
                       const QRectF& rect)
{
    const QRectF box = SavedSignature::strokeBounds(strokes);
    // The box can't tell an empty drawing from a single dot, since both have no extent, so the
    // points themselves are checked.
    bool any = false;
    for (const auto& s : strokes)
        any = any || !s.empty();
    if (!any)
        return;
    // A perfectly flat or upright line has a side of 0; counting it as 1 avoids dividing by zero
    // and lets the other side set the scale.
    const double w = box.width() <= 1 ? 1 : box.width();
    const double h = box.height() <= 1 ? 1 : box.height();
    const double s = std::min(rect.width() / w, rect.height() / h);

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    // Translation comes before scaling, so the offset is in rect units and the box origin must be
    // multiplied by s. With a rect from 0 to 200, w = 50, s = 2 and box.left() = 10 it is 30,
    // which puts the strokes at 50 to 150.
    painter.translate(rect.left() + (rect.width() - w * s) / 2 - box.left() * s,
                      rect.top() + (rect.height() - h * s) / 2 - box.top() * s);
    painter.scale(s, s);
    if (!pointWidths) {
        QPen pen(ink, 2 / std::max(s, 0.01), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        for (const auto& stroke : strokes) {
            if (stroke.size() < 2)
                continue;
            QPainterPath path(stroke.front());
            for (size_t i = 1; i < stroke.size(); ++i)
                path.lineTo(stroke[i]);
            painter.drawPath(path);
        }
    } else {
        for (size_t i = 0; i < strokes.size(); ++i) {
            if (i >= pointWidths->size() || (*pointWidths)[i].size() != strokes[i].size())
                continue;
            // The widths are in the same units as the points, so the painter's scale makes them
            // grow with the drawing.
            painter.fillPath(variableWidthStrokePath(strokes[i], (*pointWidths)[i]), ink);
        }
    }
    painter.restore();
}

// True only says that the painter was usable: an entry without text, outline or image draws
// nothing and still returns true. An entry without a kind is treated as drawn strokes.
bool drawSavedSignature(QPainter* painter, const SavedSignature& entry, const QImage& image, const QColor& ink,
                        const QRectF& rect)
{
    if (!painter || !painter->isActive())
        return false;
    switch (entry.kind.value_or(SignatureKind::draw)) {
    case SignatureKind::text: {
        if (!entry.text)
            break;
        if (const auto outline = SignatureFonts::glyphPath(*entry.text, entry.fontId)) {
            painter->save();
            painter->setRenderHint(QPainter::Antialiasing, true);
            drawFittedGlyphPath(*painter, *outline, ink, rect);
            painter->restore();
        }
        break;
    }
    case SignatureKind::image: {
        if (image.isNull())
            break;
        // Sizes in points: a processed image has as many points as pixels.
        const QSizeF size = image.deviceIndependentSize();
        if (size.width() <= 0 || size.height() <= 0)
            break;
        const double s = std::min(rect.width() / size.width(), rect.height() / size.height());
        const QSizeF drawn(size.width() * s, size.height() * s);
        const QRectF target(rect.center().x() - drawn.width() / 2, rect.center().y() - drawn.height() / 2,
                            drawn.width(), drawn.height());
        painter->save();
        painter->setRenderHint(QPainter::SmoothPixmapTransform, true);
        // Blending and opacity are set explicitly so that the caller's painter settings can't
        // alter the picture.
        painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
        painter->setOpacity(1.0);
        painter->drawImage(target, image);
        painter->restore();
        break;
    }
    case SignatureKind::draw:
        drawFittedStrokes(*painter, entry.strokes, entry.pointWidths, ink, rect);
        break;
    }
    return true;
}

} // namespace davu
