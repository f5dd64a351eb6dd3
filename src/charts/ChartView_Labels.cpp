// Value labels: placed from the laid-out chart, written in the chart's number format.
#include "charts/ChartView.h"

#include <QAbstractBarSeries>
#include <QChart>
#include <QFontMetricsF>
#include <QPieSeries>
#include <QPieSlice>
#include <cmath>

namespace davu {

// Recomputes each bar's place in axis coordinates, maps it through the chart and shifts it by the
// plot rectangle's corner, since anchors are in view points while the mapping starts at the
// chart's origin.
std::vector<ChartView::ValueLabel> ChartView::barLabels() const
{
    std::vector<ValueLabel> labels;
    if (!m_chart || m_chart->series().isEmpty())
        return labels;
    auto* series = qobject_cast<QAbstractBarSeries*>(m_chart->series().first());
    if (!series)
        return labels;
    const QPointF origin = m_plotRect.topLeft();
    const QRectF plot = m_chart->plotArea();
    const QFontMetricsF metrics(font());
    const qreal f = m_fontSize;
    const size_t n = m_spec.series.size();
    const bool horizontal = m_spec.chartType == ChartKind::horizontalBar;
    // A stacked chart with a single series takes the path below, which puts the value past the
    // bar's end.
    if (m_spec.chartType == ChartKind::stackedBar && n >= 2) {
        // Each segment carries its own value in its middle.
        for (size_t i = 0; i < m_spec.categories.size(); ++i) {
            // Values 3 and 4 are labelled at 1.5 and 5. Zero, negative and NaN values get no label
            // and don't move the base.
            double base = 0;
            for (size_t s = 0; s < n; ++s) {
                const double v = valueAt(s, i);
                if (v > 0) {
                    const QPointF p = m_chart->mapToPosition(QPointF(double(i), base + v / 2), series);
                    if (plot.contains(p))
                        labels.push_back({valueText(v), p + origin});
                    base += v;
                }
            }
        }
        return labels;
    }
    const double width = series->barWidth();
    for (size_t s = 0; s < n; ++s) {
        const std::vector<double>& values = m_spec.series[s].values;
        for (size_t i = 0; i < values.size(); ++i) {
            const double v = values[i];
            if (!std::isfinite(v))
                continue;
            // The bars of a category share its width around position i: with width 0.6, three
            // series and i = 2 they centre on 1.8, 2.0 and 2.2.
            const double slot = double(i) - width / 2 + (double(s) + 0.5) * width / double(n);
            const QString text = valueText(v);
            QPointF p = horizontal ? m_chart->mapToPosition(QPointF(v, slot), series)
                                   : m_chart->mapToPosition(QPointF(slot, v), series);
            // Tested before the shift below, so the bar's end decides and the label itself may
            // stand outside the plot; the extra point covers bars ending on the edge.
            if (!plot.adjusted(-1, -1, 1, 1).contains(p))
                continue;
            if (horizontal)
                p.rx() += metrics.horizontalAdvance(text) / 2 + 0.4 * f;
            else
                p.ry() -= 0.75 * f;
            labels.push_back({text, p + origin});
        }
    }
    return labels;
}

std::vector<ChartView::ValueLabel> ChartView::pointLabels() const
{
    std::vector<ValueLabel> labels;
    if (!m_chart || m_chart->series().isEmpty())
        return labels;
    QAbstractSeries* any = m_chart->series().first();
    const QRectF plot = m_chart->plotArea().adjusted(-1, -1, 1, 1);
    for (const ChartSeries& s : m_spec.series)
        for (size_t j = 0; j < s.values.size(); ++j) {
            if (!std::isfinite(s.values[j]))
                continue;
            // The position is the value's index, and the first series serves for the mapping
            // because styleAxes attaches all of them to the same two axes.
            const QPointF p = m_chart->mapToPosition(QPointF(double(j), s.values[j]), any);
            if (plot.contains(p))
                labels.push_back({valueText(s.values[j]), p + m_plotRect.topLeft() - QPointF(0, 0.9 * m_fontSize)});
        }
    return labels;
}

std::vector<ChartView::ValueLabel> ChartView::pieLabels() const
{
    std::vector<ValueLabel> labels;
    if (!m_chart || m_chart->series().isEmpty())
        return labels;
    auto* pie = qobject_cast<QPieSeries*>(m_chart->series().first());
    if (!pie || !(pie->sum() > 0))
        return labels;
    const QRectF plot = m_chart->plotArea();
    // pieSize is a fraction of the plot's shorter side, hence the halving for a radius.
    const qreal radius = pie->pieSize() * std::min(plot.width(), plot.height()) / 2;
    const qreal at = m_spec.chartType == ChartKind::doughnut ? 0.74 : 0.64;
    const bool percent = m_spec.numberFormat == ChartNumberFormat::percent;
    for (QPieSlice* slice : pie->slices()) {
        if (!(slice->value() > 0))
            continue;
        // Angles run clockwise from twelve o'clock.
        const double mid = (slice->startAngle() + slice->angleSpan() / 2) * M_PI / 180;
        // Sine gives x and the negated cosine gives y, as y grows downwards: a slice from 0° to
        // 90° has its middle at 45°, to the upper right.
        const QPointF p = plot.center() + QPointF(std::sin(mid), -std::cos(mid)) * radius * at;
        // A slice of 3 in a sum of 12 shows as 25 in percent format.
        const double shown = percent ? slice->value() / pie->sum() * 100 : slice->value();
        labels.push_back({valueText(shown), p + m_plotRect.topLeft()});
    }
    return labels;
}

} // namespace davu
