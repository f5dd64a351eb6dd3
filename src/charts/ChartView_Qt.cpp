// The kinds that Qt Charts lays out: bars, lines and areas, scatter and pies.
#include "charts/ChartColors.h"
#include "charts/ChartView.h"

#include <QAreaSeries>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QGraphicsLayout>
#include <QGraphicsScene>
#include <QHorizontalBarSeries>
#include <QLineSeries>
#include <QPen>
#include <QPieSeries>
#include <QPieSlice>
#include <QScatterSeries>
#include <QStackedBarSeries>
#include <algorithm>
#include <cmath>

namespace davu {

namespace {

// Each curve segment becomes 16 straight steps, so a curve through 5 points has 1 + 4 * 16 = 65
// samples.
constexpr int samplesPerSegment = 16;
constexpr qreal lineMarkerSize = 6;
constexpr qreal scatterMarkerSize = 8;

// Turns NaN and infinities into 0 instead of dropping them, so that a bar set keeps its length and
// later values stay at their own category.
double finiteOrZero(double v)
{
    return std::isfinite(v) ? v : 0.0;
}
// Handle length as a share of the distance between a point's two neighbours. With points one apart
// in x, the handles of an inner point reach 0.2 * 2 = 0.4 to either side.
constexpr double curveIntensity = 0.2;

// A smooth curve through the points (cubic Bézier segments whose handles
// follow the neighbouring points), sampled for Qt's straight-line series.
QList<QPointF> curveThrough(const std::vector<QPointF>& points)
{
    QList<QPointF> out;
    // Up to two points make at most a straight line, which needs no samples. This also catches the
    // empty list, for which front() below would be undefined.
    if (points.size() < 3) {
        for (const QPointF& p : points)
            out.append(p);
        return out;
    }
    // The segments append from k = 1 onwards, so the very first point is added here and no joint
    // appears twice.
    out.append(points.front());
    for (size_t i = 0; i + 1 < points.size(); ++i) {
        // At both ends the missing neighbour is replaced by the end point itself, which halves the
        // handle there but keeps the index in range.
        const QPointF prev = points[i == 0 ? 0 : i - 1];
        const QPointF cur = points[i];
        const QPointF next = points[i + 1];
        const QPointF after = points[std::min(i + 2, points.size() - 1)];
        // From x = 1 to x = 2 with neighbours at 0 and 3, the handles lie at x = 1.4 and x = 1.6.
        // Both handles at a joint use the same neighbours, so the curve has no kink there.
        const QPointF c1 = cur + (next - prev) * curveIntensity;
        const QPointF c2 = next - (after - cur) * curveIntensity;
        for (int k = 1; k <= samplesPerSegment; ++k) {
            const double t = double(k) / samplesPerSegment, u = 1 - t;
            // The cubic Bézier weights. At k = 16, t is exactly 1 and u is 0, so the segment ends
            // on the data point itself.
            out.append(cur * (u * u * u) + c1 * (3 * u * u * t) + c2 * (3 * u * t * t) + next * (t * t * t));
        }
    }
    return out;
}

// Makes a bare chart without legend, title or background. The scene owns it from addItem on, so
// the returned pointer is valid only as long as the scene lives.
QChart* newChart(QGraphicsScene& scene, bool withAxes)
{
    auto* chart = new QChart;
    chart->setAnimationOptions(QChart::NoAnimation);
    chart->setBackgroundVisible(false);
    chart->setPlotAreaBackgroundVisible(false);
    chart->setBackgroundRoundness(0);
    chart->legend()->hide();
    chart->setTitle(QString());
    // Room below the plot for descenders of the category labels.
    chart->setMargins(withAxes ? QMargins(2, 6, 8, 4) : QMargins(2, 2, 2, 2));
    // The layout has margins of its own that would add to those set above.
    chart->layout()->setContentsMargins(0, 0, 0, 0);
    scene.addItem(chart);
    return chart;
}

} // namespace

// Builds the scene and chart anew, as the other build methods do, then fills in the series and
// ends with the axes. The horizontal flag matters only for unstacked charts, since the stacked
// branch does not read it.
void ChartView::buildBarChart(bool horizontal)
{
    m_scene = std::make_unique<QGraphicsScene>();
    m_chart = newChart(*m_scene, true);
    const size_t n = m_spec.series.size();
    // A stack needs two series. With a single one the bars are drawn by the plain branch.
    const bool stacked = m_spec.chartType == ChartKind::stackedBar && n >= 2;
    QAbstractBarSeries* series = nullptr;
    double maximum = 0;
    if (stacked) {
        // One stack per category: the values at that position, 0 where a series has none.
        series = new QStackedBarSeries;
        // Walks the categories rather than the series' own values, so that all sets have the same
        // length and the stacks line up.
        for (size_t s = 0; s < n; ++s) {
            auto* set = new QBarSet(m_spec.series[s].name);
            for (size_t i = 0; i < m_spec.categories.size(); ++i)
                set->append(finiteOrZero(valueAt(s, i)));
            series->append(set);
        }
        // The axis has to reach the tallest stack, not the largest single value: 3 and 5 in one
        // category need 8. Negative values count as 0 here, so 5 and -2 need 5.
        for (size_t i = 0; i < m_spec.categories.size(); ++i) {
            double sum = 0;
            for (size_t s = 0; s < n; ++s)
                sum += std::max(0.0, finiteOrZero(valueAt(s, i)));
            maximum = std::max(maximum, sum);
        }
        series->setBarWidth(0.85);
    } else {
        // The casts give both branches one common pointer type, which the conditional operator
        // needs.
        series = horizontal ? static_cast<QAbstractBarSeries*>(new QHorizontalBarSeries)
                            : static_cast<QAbstractBarSeries*>(new QBarSeries);
        for (size_t s = 0; s < n; ++s) {
            auto* set = new QBarSet(m_spec.series[s].name);
            // A value that is not finite still takes its place as a 0 bar but does not count
            // towards the maximum, which never drops below 0.
            for (double v : m_spec.series[s].values) {
                set->append(finiteOrZero(v));
                if (std::isfinite(v))
                    maximum = std::max(maximum, v);
            }
            series->append(set);
        }
        // Two or more series stand side by side and share 80 % of a slot.
        series->setBarWidth(n >= 2 ? 0.8 : 0.85);
    }
    // The sets come back in the order they were appended, so set s belongs to series s. m_colors
    // needs one entry for each series.
    const QList<QBarSet*> sets = series->barSets();
    for (qsizetype s = 0; s < sets.size(); ++s) {
        sets[s]->setColor(m_colors[size_t(s)]);
        sets[s]->setBorderColor(m_colors[size_t(s)]);
        sets[s]->setPen(QPen(Qt::NoPen));
    }
    // The chart takes ownership of the series. Qt Charts attaches axes only to series that are
    // already in the chart, so the axes come after this.
    m_chart->addSeries(series);
    // Value labels need room above the highest bar, so the top is raised by 8 %: a maximum of 50
    // becomes 54.
    styleAxes(m_spec.style.showValueLabels ? maximum * 1.08 : maximum);
}

// Draws line and area charts in passes: first the points and curves of every series, then the
// fills for an area chart, then the lines. The markers get the data points, not the curve samples,
// so they sit only on real values.
void ChartView::buildLineChart()
{
    m_scene = std::make_unique<QGraphicsScene>();
    m_chart = newChart(*m_scene, true);
    double maximum = 0;
    std::vector<std::vector<QPointF>> points(m_spec.series.size());
    std::vector<QList<QPointF>> curves(m_spec.series.size());
    for (size_t s = 0; s < m_spec.series.size(); ++s) {
        for (size_t j = 0; j < m_spec.series[s].values.size(); ++j) {
            const double v = m_spec.series[s].values[j];
            if (!std::isfinite(v))
                continue;
            // x is the position in the series and is kept when a value is skipped: 4, NaN, 6 gives
            // (0, 4) and (2, 6), and the line runs straight across the gap.
            points[s].emplace_back(double(j), v);
            maximum = std::max(maximum, v);
        }
        curves[s] = curveThrough(points[s]);
    }
    // Fills first, so that no area covers another series' line or points.
    if (m_spec.chartType == ChartKind::area)
        for (size_t s = 0; s < m_spec.series.size(); ++s) {
            auto* area = new QAreaSeries;
            // The upper line is a child of the area and is deleted with it. Without a lower series
            // the fill reaches down to the x axis.
            auto* upper = new QLineSeries(area);
            upper->append(curves[s]);
            area->setUpperSeries(upper);
            area->setName(m_spec.series[s].name);
            QColor fill = m_colors[s];
            fill.setAlphaF(0.28f);
            area->setBrush(fill);
            // The fill has no outline, because the loop below draws the same curve as a line of
            // its own.
            area->setPen(QPen(Qt::NoPen));
            m_chart->addSeries(area);
        }
    for (size_t s = 0; s < m_spec.series.size(); ++s) {
        const QColor color = m_colors[s];
        auto* line = new QLineSeries;
        line->setName(m_spec.series[s].name);
        line->append(curves[s]);
        line->setPen(QPen(color, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        m_chart->addSeries(line);
        // The points are moved out here, so this has to stay after the curves have been computed
        // from them.
        m_markers.push_back({color, std::move(points[s])});
    }
    m_markerSize = lineMarkerSize;
    styleAxes(m_spec.style.showValueLabels ? maximum * 1.08 : maximum);
}

// Gives every series an invisible scatter series and an entry in m_markers, both filled from the
// same finite values.
void ChartView::buildScatterChart()
{
    m_scene = std::make_unique<QGraphicsScene>();
    m_chart = newChart(*m_scene, true);
    double maximum = 0;
    for (size_t s = 0; s < m_spec.series.size(); ++s) {
        // The series places the points on the axes; their markers are ours.
        auto* dots = new QScatterSeries;
        dots->setName(m_spec.series[s].name);
        dots->setColor(Qt::transparent);
        dots->setBorderColor(Qt::transparent);
        PointMarkers markers{m_colors[s], {}};
        for (size_t j = 0; j < m_spec.series[s].values.size(); ++j) {
            const double v = m_spec.series[s].values[j];
            if (!std::isfinite(v))
                continue;
            // Both lists must receive the same points, or the markers would not match what the
            // series holds.
            dots->append(double(j), v);
            markers.points.emplace_back(double(j), v);
            maximum = std::max(maximum, v);
        }
        m_chart->addSeries(dots);
        m_markers.push_back(std::move(markers));
    }
    m_markerSize = scatterMarkerSize;
    styleAxes(m_spec.style.showValueLabels ? maximum * 1.08 : maximum);
}

// Builds a pie or doughnut, which has neither axes nor markers, so styleAxes is not called and
// m_markers stays untouched.
void ChartView::buildPieChart()
{
    m_scene = std::make_unique<QGraphicsScene>();
    m_chart = newChart(*m_scene, false);
    // Only the first series is shown, one slice per category.
    const std::vector<QColor> palette = seriesPaletteColors();
    auto* pie = new QPieSeries;
    pie->setPieSize(0.9);
    if (m_spec.chartType == ChartKind::doughnut)
        pie->setHoleSize(0.45); // half the pie's radius
    for (size_t i = 0; i < m_spec.categories.size(); ++i) {
        const double v = m_spec.series.empty() ? 0.0 : valueAt(0, i);
        // Negative and non-finite values become slices of 0 instead of being left out, so slice i
        // always belongs to category i.
        auto* slice = new QPieSlice(m_spec.categories[i], std::isfinite(v) ? std::max(0.0, v) : 0.0);
        // Colours go by category here, not by series as in the other charts. They repeat once the
        // palette runs out, and the palette must not be empty because of the modulo.
        slice->setColor(palette[i % palette.size()]);
        // A white edge stands for the 2-point gap between slices.
        slice->setBorderColor(Qt::white);
        slice->setBorderWidth(2);
        slice->setLabelVisible(false);
        pie->append(slice);
    }
    m_chart->addSeries(pie);
}

} // namespace davu
