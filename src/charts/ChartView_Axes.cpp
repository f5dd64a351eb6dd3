// Axes of the axis kinds. Qt Charts draws the grid and the axis lines; the
// labels are ours, so that value labels go through the chart's number format
// and category labels are never cut short by Qt's per-category elision.
#include "charts/ChartColors.h"
#include "charts/ChartView.h"

#include <QBarCategoryAxis>
#include <QChart>
#include <QFontMetricsF>
#include <QGraphicsLayout>
#include <QPainter>
#include <QValueAxis>
#include <algorithm>
#include <cmath>

namespace davu {

namespace {

constexpr int maxTicks = 100; // a bound on the tick loops, whatever the values
constexpr double xyEdgeRoom = 0.35; // room beside the first and last point, in category slots

QColor grey(double white)
{
    return QColor::fromRgbF(float(white), float(white), float(white));
}

bool isHorizontal(ChartKind kind)
{
    return kind == ChartKind::horizontalBar;
}

bool isBarKind(ChartKind kind)
{
    return kind == ChartKind::bar || kind == ChartKind::groupedBar || kind == ChartKind::stackedBar ||
           kind == ChartKind::horizontalBar;
}

} // namespace

QString ChartView::axisValueText(double value) const
{
    return NumberAxisFormatter(m_nf).stringForValue(value);
}

void ChartView::styleAxes(double valueMax)
{
    // Called once the series are in the chart; attaches the two axes.
    const bool horizontal = isHorizontal(m_spec.chartType);
    const QPen gridPen(grey(0.9), 1);
    const QPen axisPen(grey(0.78), 1);
    const QFontMetricsF metrics(font());
    const qreal f = m_fontSize;

    // Value axis: fixed at 0, ticks on round numbers.
    m_valueMax = niceAxisMax(valueMax);
    m_valueStep = niceAxisStep(m_valueMax);
    auto* valueAxis = new QValueAxis;
    valueAxis->setRange(0, m_valueMax);
    valueAxis->setTickType(QValueAxis::TicksDynamic);
    valueAxis->setTickAnchor(0);
    valueAxis->setTickInterval(m_valueStep);

    // Category axis: one slot (bars) or one point (lines, scatter) per position.
    const size_t positions = positionCount();
    QAbstractAxis* categoryAxis = nullptr;
    if (isBarKind(m_spec.chartType)) {
        auto* axis = new QBarCategoryAxis;
        QStringList keys;
        for (size_t i = 0; i < std::max<size_t>(positions, 1); ++i)
            keys.append(QString::number(i)); // unique keys; the shown labels are drawn by us
        axis->append(keys);
        categoryAxis = axis;
    } else {
        auto* axis = new QValueAxis;
        const double last = positions > 0 ? double(positions - 1) : 0.0;
        axis->setRange(-xyEdgeRoom, last + xyEdgeRoom);
        axis->setTickType(QValueAxis::TicksDynamic);
        axis->setTickAnchor(0);
        axis->setTickInterval(1);
        categoryAxis = axis;
    }

    for (QAbstractAxis* axis : {static_cast<QAbstractAxis*>(valueAxis), categoryAxis}) {
        axis->setLabelsVisible(false);
        axis->setGridLineVisible(m_spec.style.showGrid);
        axis->setGridLinePen(gridPen);
        axis->setMinorGridLineVisible(false);
        axis->setLinePen(axisPen);
        axis->setTitleVisible(false);
    }
    valueAxis->setLineVisible(false);
    m_chart->addAxis(categoryAxis, horizontal ? Qt::AlignLeft : Qt::AlignBottom);
    m_chart->addAxis(valueAxis, horizontal ? Qt::AlignBottom : Qt::AlignLeft);
    for (QAbstractSeries* series : m_chart->series()) {
        series->attachAxis(categoryAxis);
        series->attachAxis(valueAxis);
    }

    // Room for the labels we draw: beside the plot for the left axis, below
    // it for the bottom one, and a little at the right for the last label.
    QMargins margins(2, qRound(0.6 * f), qRound(0.8 * f), 4);
    if (m_spec.style.showAxisLabels) {
        qreal valueWidth = 0;
        for (int k = 0; k < maxTicks && k * m_valueStep <= m_valueMax * (1 + 1e-9); ++k)
            valueWidth = std::max(valueWidth, metrics.horizontalAdvance(axisValueText(k * m_valueStep)));
        qreal categoryWidth = 0;
        for (const QString& c : m_spec.categories)
            categoryWidth = std::max(categoryWidth, metrics.horizontalAdvance(c));
        const qreal leftWidth = horizontal ? std::min(categoryWidth, m_plotRect.width() * 0.3) : valueWidth;
        margins.setLeft(qRound(leftWidth + 0.6 * f));
        margins.setBottom(qRound(metrics.height() + 0.5 * f + 4));
        if (horizontal)
            margins.setRight(std::max(margins.right(), qRound(valueWidth / 2 + 2)));
    }
    // A marker at an end of an axis reaches past the plot by its radius and
    // its edge: the margins hold that half.
    const int markerRoom = int(std::ceil(markerReach()));
    margins = QMargins(std::max(margins.left(), markerRoom), std::max(margins.top(), markerRoom),
                       std::max(margins.right(), markerRoom), std::max(margins.bottom(), markerRoom));
    m_chart->setMargins(margins);
}

void ChartView::drawMarkers(QPainter& painter) const
{
    if (m_markers.empty() || m_chart->series().isEmpty())
        return;
    QAbstractSeries* any = m_chart->series().first();
    // Points on the plot's edges count as on it; the others lie outside the
    // axes' ranges and are not shown.
    const QRectF plot = m_chart->plotArea().adjusted(-0.5, -0.5, 0.5, 0.5);
    const qreal r = m_markerSize / 2;
    painter.save();
    for (const PointMarkers& series : m_markers) {
        painter.setPen(QPen(series.color, 1));
        painter.setBrush(series.color);
        for (const QPointF& point : series.points) {
            const QPointF p = m_chart->mapToPosition(point, any);
            if (plot.contains(p))
                painter.drawEllipse(p + m_plotRect.topLeft(), r, r);
        }
    }
    painter.restore();
}

void ChartView::drawAxisLabels(QPainter& painter) const
{
    if (!m_chart || isPie(m_spec.chartType) || !m_spec.style.showAxisLabels || m_chart->series().isEmpty())
        return;
    QAbstractSeries* any = m_chart->series().first();
    const bool horizontal = isHorizontal(m_spec.chartType);
    const QRectF plot = m_chart->plotArea().translated(m_plotRect.topLeft());
    const QFontMetricsF metrics(font());
    const qreal f = m_fontSize, h = metrics.height();
    const auto map = [&](double category, double value) {
        const QPointF p = horizontal ? m_chart->mapToPosition(QPointF(value, category), any)
                                     : m_chart->mapToPosition(QPointF(category, value), any);
        return p + m_plotRect.topLeft();
    };
    painter.save();
    painter.setFont(font());
    painter.setPen(chartTextColor());

    // Value labels at every tick.
    for (int k = 0; k < maxTicks && k * m_valueStep <= m_valueMax * (1 + 1e-9); ++k) {
        const double v = k * m_valueStep;
        const QString text = axisValueText(v);
        const QPointF p = map(0, v);
        if (horizontal) {
            const qreal w = metrics.horizontalAdvance(text) + 2;
            painter.drawText(QRectF(p.x() - w / 2, plot.bottom() + 0.3 * f, w, h), Qt::AlignCenter, text);
        } else {
            painter.drawText(QRectF(m_plotRect.left(), p.y() - h / 2, plot.left() - m_plotRect.left() - 0.4 * f, h),
                             Qt::AlignRight | Qt::AlignVCenter, text);
        }
    }

    // Category labels, one per category; crowded ones are thinned to every
    // second (third, …) label rather than overlapping.
    const size_t n = m_spec.categories.size();
    if (n > 0) {
        const qreal slot = horizontal ? std::abs(map(1, 0).y() - map(0, 0).y()) : std::abs(map(1, 0).x() - map(0, 0).x());
        qreal widest = 0;
        for (const QString& c : m_spec.categories)
            widest = std::max(widest, horizontal ? h : metrics.horizontalAdvance(c));
        const size_t stride = slot > 0 ? std::max<size_t>(1, size_t(std::ceil((widest + 0.4 * f) / slot))) : 1;
        for (size_t i = 0; i < n; i += stride) {
            const QPointF p = map(double(i), 0);
            if (horizontal) {
                const qreal w = plot.left() - m_plotRect.left() - 0.4 * f;
                const QString text = metrics.elidedText(m_spec.categories[i], Qt::ElideRight, w);
                painter.drawText(QRectF(m_plotRect.left(), p.y() - h / 2, w, h), Qt::AlignRight | Qt::AlignVCenter,
                                 text);
            } else {
                const qreal w = std::max(slot * double(stride), metrics.horizontalAdvance(QStringLiteral("…")));
                const QString text = metrics.elidedText(m_spec.categories[i], Qt::ElideRight, w);
                painter.drawText(QRectF(p.x() - w / 2, plot.bottom() + std::max(0.3 * f, markerReach()), w, h),
                                 Qt::AlignHCenter | Qt::AlignTop, text);
            }
        }
    }
    painter.restore();
}

} // namespace davu
