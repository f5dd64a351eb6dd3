#include "render/AnnotationPainter.h"

#include "model/ModelHelpers.h"

#include <QFontMetricsF>
#include <QPaintDevice>
#include <QPainter>
#include <cmath>

namespace davu {

namespace {

Qt::Alignment horizontalAlignment(TextAlignment code)
{
    switch (code) {
    case TextAlignmentCode::center:
        return Qt::AlignHCenter;
    case TextAlignmentCode::right:
        return Qt::AlignRight;
    case TextAlignmentCode::justified:
        return Qt::AlignJustify;
    default:
        return Qt::AlignLeft;
    }
}

double verticalFactor(const std::optional<TextVerticalAlignment>& v)
{
    if (!v)
        return 0.5;
    switch (*v) {
    case TextVerticalAlignment::top:
        return 0;
    case TextVerticalAlignment::bottom:
        return 1;
    case TextVerticalAlignment::middle:
        break;
    }
    return 0.5;
}

} // namespace

void AnnotationPainter::drawFreeText(const FreeTextAnnotation& text, QPainter& painter, const QRectF& rect) const
{
    painter.save();
    if (text.backgroundColor)
        if (const auto bg = colorFromHex(*text.backgroundColor))
            painter.fillRect(rect, *bg);
    const QColor ink = colorFromHex(text.color).value_or(Qt::black);
    if (text.borderColor) {
        if (const auto border = colorFromHex(*text.borderColor)) {
            const double b = std::max(text.borderWidth * m_scale, 0.75);
            QPen pen(*border, b, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
            const QVector<qreal> dash = dashPattern(text.borderStyle);
            if (!dash.isEmpty()) {
                QVector<qreal> units;
                for (qreal d : dash)
                    units.append(std::max(d / b, 1e-3));
                pen.setDashPattern(units);
            }
            painter.setPen(pen);
            painter.setBrush(Qt::NoBrush);
            painter.drawRect(rect.adjusted(b / 2, b / 2, -b / 2, -b / 2));
        }
    }
    if (!text.text.isEmpty()) {
        QFont font = text.resolvedFont();
        // Sizes are canvas points; the device counts its own dots per inch.
        const double dpi = painter.device() ? painter.device()->logicalDpiY() : 72.0;
        font.setPointSizeF(std::max(text.fontSize * m_scale, 0.1) * 72.0 / dpi);
        const QRectF area = rect.adjusted(4 * m_scale, 2 * m_scale, -4 * m_scale, -2 * m_scale);
        const int flags = int(horizontalAlignment(text.textAlignment)) | Qt::AlignTop | Qt::TextWordWrap;
        const QFontMetricsF metrics(font, painter.device());
        const double h = metrics.boundingRect(QRectF(0, 0, std::max(area.width(), 1.0), 1e7), flags, text.text).height();
        const double y = area.top() + std::max(area.height() - h, 0.0) * verticalFactor(text.verticalAlignment);
        painter.setFont(font);
        painter.setPen(ink);
        painter.drawText(QRectF(area.left(), y, area.width(), std::max(h, area.height())), flags, text.text);
    }
    painter.restore();
}

void AnnotationPainter::strokeSquiggle(QPainter& painter, const QRectF& q) const
{
    const double H = q.height();
    const double a = std::max(0.06 * H, 1.5 * m_scale);
    const double width = std::max(0.05 * H, m_scale);
    const double y0 = q.bottom() - a;
    const double step = std::max(1.4 * a, 3 * m_scale);
    if (!(step > 0) || !(q.width() > 0))
        return;
    // Start at the first vertex that can be seen, keeping the up-down phase
    // of the whole line, and stop past the seen area or at the cap.
    double firstIndex = 0, lastX = q.right();
    if (m_visible) {
        const QRectF seen = painter.worldTransform().inverted().mapRect(*m_visible);
        firstIndex = std::max(0.0, std::floor((seen.left() - q.left()) / step) - 1);
        lastX = std::min(q.right(), seen.right() + step);
        if (lastX < q.left())
            return;
    }
    QPainterPath path;
    double x = q.left() + firstIndex * step;
    if (x >= q.right())
        return;
    bool up = std::fmod(firstIndex, 2.0) == 0;
    // The line before the first vertex starts on the centre line only at the
    // true start; later starts sit on the previous vertex.
    path.moveTo(x, firstIndex == 0 ? y0 : (up ? y0 + a : y0 - a));
    for (int steps = 0; x < lastX && steps < maximumLoopSteps; ++steps) {
        x = std::min(x + step, q.right());
        path.lineTo(x, up ? y0 - a : y0 + a);
        up = !up;
    }
    QPen pen = painter.pen();
    pen.setWidthF(width);
    painter.strokePath(path, pen);
}

QTransform AnnotationPainter::pageFrameToCanvas(QTransform& pageToFrame) const
{
    // The frame keeps the page's own axes (x along its lines of text, y down)
    // at the drawing's scale; what is left of the mapping turns and moves it.
    const double scale = std::sqrt(std::abs(m_pageToCanvas.determinant()));
    pageToFrame = QTransform(scale, 0, 0, -scale, 0, 0);
    return pageToFrame.inverted() * m_pageToCanvas;
}

void AnnotationPainter::drawMarkupQuad(QPainter& painter, TextMarkupType type, const QRectF& quad, const QColor& colour,
                                       TextFoot foot) const
{
    // Lines run along the marked text, at its foot, as other readers draw
    // them: along the page's own x axis unless the quad's points say the
    // text stands otherwise; on a turned page they turn with it.
    QTransform pageToFrame;
    QTransform frameToCanvas = pageFrameToCanvas(pageToFrame);
    if (!frameToCanvas.isAffine() || !std::isfinite(frameToCanvas.m11()))
        return;
    QRectF q;
    frameToCanvas = uprightTextOfQuad(pageToFrame.mapRect(quad.normalized()), foot, false, q) * frameToCanvas;
    painter.save();
    painter.setTransform(frameToCanvas, true);
    QPen pen(colour, 1, Qt::SolidLine, Qt::RoundCap);
    painter.setPen(pen);
    switch (type) {
    case TextMarkupType::highlight:
        painter.fillRect(q, colour);
        break;
    case TextMarkupType::underline:
    case TextMarkupType::strikethrough: {
        const double w = std::max(0.07 * q.height(), m_scale);
        const double y = type == TextMarkupType::underline ? q.bottom() - w : q.center().y();
        pen.setWidthF(w);
        QPainterPath line;
        line.moveTo(q.left(), y);
        line.lineTo(q.right(), y);
        painter.strokePath(line, pen);
        break;
    }
    case TextMarkupType::squiggly:
        strokeSquiggle(painter, q);
        break;
    }
    painter.restore();
}

void AnnotationPainter::drawTextMarkup(const TextMarkupAnnotation& markup, QPainter& painter) const
{
    const auto colour = colorFromHex(markup.color);
    if (!colour)
        return;
    int drawn = 0;
    for (const QRectF& quad : markup.quads) {
        if (++drawn > maximumLoopSteps)
            break;
        drawMarkupQuad(painter, markup.markupType, quad, *colour, markup.foot);
    }
}

} // namespace davu
