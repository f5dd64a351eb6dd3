// Radar charts: Qt Charts has none, so the web, the polygons and the spoke
// labels are drawn here.
#include "charts/ChartColors.h"
#include "charts/ChartView.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

namespace davu {

namespace {
constexpr int webLevels = 5;

QColor grey(double white)
{
    return QColor::fromRgbF(float(white), float(white), float(white));
}
} // namespace

// Finds the largest radius that leaves room for the spoke labels, whose width counts for at most
// 22 % of the plot. In a 300 by 200 plot with font size 10 and a widest label of 80, the label
// counts as 66, the width allows 150 - 66 - 8 = 76 and the height 100 - 16 = 84, so the radius is
// 76. It never falls below 2.
qreal ChartView::radarRadius() const
{
    const QFontMetricsF metrics(font());
    qreal widest = 0;
    for (const QString& c : m_spec.categories)
        widest = std::max(widest, metrics.horizontalAdvance(c));
    widest = std::min(widest, m_plotRect.width() * 0.22);
    const qreal byWidth = m_plotRect.width() / 2 - widest - 0.8 * m_fontSize;
    const qreal byHeight = m_plotRect.height() / 2 - 1.6 * m_fontSize;
    return std::max<qreal>(2, std::min(byWidth, byHeight));
}

// Maps a value on a spoke to a point, for the web, the polygons and the value labels alike. With 4
// positions, a maximum of 40 and a radius of 76, the value 30 on spoke 1 lies 57 to the right of
// the centre. Negative and non-finite values fall on the centre, and large ones stop at 1.5 times
// the radius. m_valueMax must be above 0.
QPointF ChartView::radarPoint(size_t spoke, double value) const
{
    const size_t n = std::max<size_t>(positionCount(), 1);
    const double angle = 2 * M_PI * double(spoke) / double(n); // clockwise from the top
    const double share = std::isfinite(value) ? std::clamp(value / m_valueMax, 0.0, 1.5) : 0.0;
    const qreal r = radarRadius() * share;
    return m_plotRect.center() + QPointF(std::sin(angle) * r, -std::cos(angle) * r);
}

// Paints from back to front: web, series polygons, spoke labels. The painter's state is saved and
// restored, so the caller's pen, brush and font survive.
void ChartView::drawRadar(QPainter& painter) const
{
    const size_t n = positionCount();
    if (n == 0)
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // The web: inner rings, outer ring and spokes.
    for (int level = 1; level <= webLevels; ++level) {
        QPolygonF ring;
        // The rings are values passed through radarPoint, so web and data share one scale: ring 2
        // of 5 stands at 40 % of m_valueMax.
        for (size_t i = 0; i < n; ++i)
            ring << radarPoint(i, m_valueMax * level / webLevels);
        painter.setPen(QPen(level == webLevels ? grey(0.8) : grey(0.85), 1));
        painter.setBrush(Qt::NoBrush);
        // One or two corners enclose no area, so the ring becomes a circle of the same radius.
        if (n >= 3)
            painter.drawPolygon(ring);
        else
            painter.drawEllipse(m_plotRect.center(), radarRadius() * level / webLevels,
                                radarRadius() * level / webLevels);
    }
    painter.setPen(QPen(grey(0.8), 1));
    for (size_t i = 0; i < n; ++i)
        painter.drawLine(m_plotRect.center(), radarPoint(i, m_valueMax));

    // One filled polygon per series, in order.
    for (size_t s = 0; s < m_spec.series.size(); ++s) {
        QPolygonF shape;
        // Every polygon gets n corners, one for each spoke.
        for (size_t i = 0; i < n; ++i)
            shape << radarPoint(i, valueAt(s, i));
        QColor fill = m_colors[s];
        fill.setAlphaF(0.25f);
        painter.setBrush(fill);
        painter.setPen(QPen(m_colors[s], 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.drawPolygon(shape);
    }

    // Spoke labels just outside the outer ring, leaning away from the centre.
    painter.setFont(font());
    painter.setPen(chartTextColor());
    const QFontMetricsF metrics(font());
    const qreal gap = 0.6 * m_fontSize;
    // There can be fewer categories than positions, and the spokes beyond them stay without a
    // label.
    for (size_t i = 0; i < n && i < m_spec.categories.size(); ++i) {
        const double angle = 2 * M_PI * double(i) / double(n);
        const QPointF tip = m_plotRect.center() +
                            QPointF(std::sin(angle), -std::cos(angle)) * (radarRadius() + gap);
        const QString text = metrics.elidedText(m_spec.categories[i], Qt::ElideRight, m_plotRect.width() * 0.3);
        const qreal w = metrics.horizontalAdvance(text) + 2, h = metrics.height();
        const double sx = std::sin(angle), cy = -std::cos(angle);
        // Near the vertical or horizontal axis a label is centred on its tip, elsewhere it starts
        // or ends there. On spoke 1 of 5, at 72 degrees, sx is 0.95 and cy is -0.31, so the text
        // begins at the tip and sits above it.
        const qreal x = std::abs(sx) < 0.2 ? tip.x() - w / 2 : (sx > 0 ? tip.x() : tip.x() - w);
        const qreal y = std::abs(cy) < 0.2 ? tip.y() - h / 2 : (cy > 0 ? tip.y() : tip.y() - h);
        painter.drawText(QRectF(x, y, w, h), Qt::AlignCenter, text);
    }
    painter.restore();
}

// Places one text for each finite value, 0.8 of the font size above its polygon corner. Using
// radarPoint again keeps the label with the corner even where the value is clamped.
std::vector<ChartView::ValueLabel> ChartView::radarLabels() const
{
    std::vector<ValueLabel> labels;
    for (const ChartSeries& s : m_spec.series)
        for (size_t i = 0; i < s.values.size(); ++i)
            if (std::isfinite(s.values[i]))
                labels.push_back({valueText(s.values[i]), radarPoint(i, s.values[i]) - QPointF(0, 0.8 * m_fontSize)});
    return labels;
}

} // namespace davu
