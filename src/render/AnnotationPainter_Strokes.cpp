/*
 * Draws ink, signatures and stored images by mapping their points or boxes through the painter's
 * own mapping before any drawing. Ink and hand-drawn signatures share two stroke routines: the
 * uniform one strokes with the current pen, the variable one fills with the current brush, so the
 * caller sets pen or brush first. Typed signatures become a glyph outline fitted into their box,
 * while image signatures go through the image service, and a failed load is recorded in
 * m_missedImage.
 */
#include "render/AnnotationPainter.h"

#include "signatures/core/SignatureFonts.h"

#include "model/ImageStorageService.h"
#include "model/ModelHelpers.h"
#include "render/InkGeometry.h"

#include <QFont>
#include <QHash>
#include <QPainter>
#include <cmath>

namespace davu {

// Runs a curve through every point by turning each pair of neighbours into one cubic. Fewer than
// two points leave the path untouched, so a single-point stroke draws nothing through
// drawUniformStrokes.
void addSmoothPath(QPainterPath& path, const std::vector<QPointF>& p)
{
    const size_t n = p.size();
    if (n < 2)
        return;
    path.moveTo(p[0]);
    if (n == 2) {
        path.lineTo(p[1]);
        return;
    }
    for (size_t i = 0; i + 1 < n; ++i) {
        // At both ends the end point stands in for the neighbour it lacks, which keeps the indices
        // in range.
        const QPointF& p0 = p[i == 0 ? 0 : i - 1];
        const QPointF& p1 = p[i];
        const QPointF& p2 = p[i + 1];
        const QPointF& p3 = p[std::min(i + 2, n - 1)];
        // Both handles at a shared point lie along the line between its neighbours, so segments
        // join without a kink. For (0,0), (6,0), (12,6) the handles around (6,0) are (4,-1) and
        // (8,1), in line with it.
        path.cubicTo(p1 + (p2 - p0) / 6, p2 - (p3 - p1) / 6, p2);
    }
}

void AnnotationPainter::drawUniformStrokes(QPainter& painter, const std::vector<std::vector<QPointF>>& strokes) const
{
    for (const auto& stroke : strokes) {
        std::vector<QPointF> mapped;
        mapped.reserve(stroke.size());
        for (const QPointF& p : stroke)
            mapped.push_back(map(p));
        QPainterPath path;
        addSmoothPath(path, mapped);
        if (!path.isEmpty())
            painter.strokePath(path, painter.pen());
    }
}

void AnnotationPainter::drawVariableStrokes(QPainter& painter, const std::vector<std::vector<QPointF>>& strokes,
                                            const std::vector<std::vector<double>>& widths) const
{
    for (size_t i = 0; i < strokes.size(); ++i) {
        // A stroke without its own list of widths, or with a list of another
        // length, is not drawn at all.
        if (i >= widths.size() || widths[i].size() != strokes[i].size())
            continue;
        std::vector<QPointF> mapped;
        std::vector<double> scaled;
        mapped.reserve(strokes[i].size());
        scaled.reserve(strokes[i].size());
        for (size_t k = 0; k < strokes[i].size(); ++k) {
            mapped.push_back(map(strokes[i][k]));
            // A width is a length, so it takes only the scale and not the rest of the mapping.
            scaled.push_back(widths[i][k] * m_scale);
        }
        QPainterPath path = variableWidthStrokePath(mapped, scaled);
        // Where a stroke's outline overlaps itself, the default odd-even rule could leave holes.
        path.setFillRule(Qt::WindingFill);
        painter.fillPath(path, painter.brush());
    }
}

void AnnotationPainter::drawInk(const InkAnnotation& ink, QPainter& painter) const
{
    const auto colour = colorFromHex(ink.color);
    if (!colour)
        return;
    painter.save();
    if (ink.pointWidths) {
        painter.setBrush(*colour);
        drawVariableStrokes(painter, ink.strokes, *ink.pointWidths);
    } else {
        QPen pen(*colour, ink.lineWidth * m_scale, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        painter.setPen(pen);
        drawUniformStrokes(painter, ink.strokes);
    }
    painter.restore();
}

// The handwriting face stands in for the signature fonts until their own
// outlines are available; callers only see a y-up outline starting at (0, 0).
std::optional<QPainterPath> signatureGlyphPath(const QString& text, const std::optional<QString>& fontId)
{
    return SignatureFonts::glyphPath(text, fontId);
}

void AnnotationPainter::drawSignature(const SignatureAnnotation& signature, QPainter& painter) const
{
    // A signature that names no kind is treated as drawn by hand.
    const SignatureKind kind = signature.kind.value_or(SignatureKind::draw);
    if (kind == SignatureKind::image) {
        if (signature.imageFileName)
            drawStoredImage(*signature.imageFileName, painter, signature.opacity, mapRect(signature.bounds));
        return;
    }
    const auto colour = colorFromHex(signature.color);
    if (!colour)
        return;
    if (kind == SignatureKind::draw) {
        painter.save();
        if (signature.pointWidths) {
            painter.setBrush(*colour);
            drawVariableStrokes(painter, signature.strokes, *signature.pointWidths);
        } else {
            painter.setPen(QPen(*colour, signature.lineWidth * m_scale, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            drawUniformStrokes(painter, signature.strokes);
        }
        painter.restore();
        return;
    }
    if (!signature.text)
        return;
    const QRectF R = mapRect(signature.bounds);
    const auto glyphs = signatureGlyphPath(*signature.text, signature.fontId);
    if (!glyphs)
        return;
    const QRectF G = glyphs->boundingRect();
    // Keeps the divisions below away from zero, and skips a box with no area.
    if (G.width() <= 0 || G.height() <= 0 || R.width() <= 0 || R.height() <= 0)
        return;
    // The smaller ratio fits the whole text without distorting it: an outline of 200 by 50 in a
    // box of 100 by 100 gives k = 0.5, so it is drawn 100 by 25.
    const double k = std::min(R.width() / G.width(), R.height() / G.height());
    const double w = G.width() * k, h = G.height() * k;
    // The negative k flips the y-up outline for the y-down canvas. The offsets put the outline's
    // (0, 0) at the lower left of the centred area, which relies on the outline starting there.
    const QTransform fit(k, 0, 0, -k, R.center().x() - w / 2, R.center().y() + h / 2);
    QPainterPath placed = fit.map(*glyphs);
    placed.setFillRule(Qt::WindingFill);
    painter.save();
    painter.fillPath(placed, *colour);
    painter.restore();
}

void AnnotationPainter::drawStoredImage(const QString& fileName, QPainter& painter, double opacity,
                                        const QRectF& rect) const
{
    // The service accepts bare file names only; any other name reads nothing.
    if (!m_images) {
        m_missedImage = true;
        return;
    }
    const auto image = m_images->loadImage(fileName);
    if (!image || image->isNull()) {
        m_missedImage = true;
        return;
    }
    painter.save();
    // A NaN would pass through the clamp unchanged, so non-finite values become fully opaque
    // first.
    painter.setOpacity(std::clamp(std::isfinite(opacity) ? opacity : 1.0, 0.0, 1.0));
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(rect, *image);
    painter.restore();
}

} // namespace davu
