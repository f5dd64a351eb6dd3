#pragma once

#include "charts/ChartNumberFormatter.h"
#include "model/ChartSpec.h"

#include <QColor>
#include <QFont>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <memory>
#include <vector>

class QChart;
class QGraphicsScene;
class QPainter;

namespace davu {

// One chart description made ready to draw at a fixed size in points. Axis
// kinds and pies are laid out by Qt Charts; radar charts, the legend and the
// value labels are our own drawing, so that numbers go through the chart's
// number formats. The chart always draws in its light colours on white.
class ChartView {
public:
    struct LegendEntry {
        QString label;
        QColor color;
    };
    // One value label, centred on `anchor` (points in the view).
    struct ValueLabel {
        QString text;
        QPointF anchor;
    };

    ChartView(const ChartSpec& spec, qreal width, qreal height);
    ~ChartView();
    ChartView(const ChartView&) = delete;
    ChartView& operator=(const ChartView&) = delete;

    const ChartSpec& spec() const { return m_spec; }
    QSizeF size() const { return m_size; }
    qreal fontSize() const { return m_fontSize; }
    QFont font() const;

    bool legendVisible() const { return m_legendVisible; }
    const std::vector<LegendEntry>& legendEntries() const { return m_legend; }
    QRectF legendRect() const { return m_legendRect; }
    const std::vector<QRectF>& legendItemRects() const { return m_legendItems; }
    QRectF plotRect() const { return m_plotRect; }

    // The Qt chart behind axis kinds and pies (its origin at plotRect's top
    // left); null for radar charts.
    QChart* chart() const { return m_chart; }
    // The upper end of the value axis (or the radar's outer ring).
    double valueAxisMax() const { return m_valueMax; }
    std::vector<ValueLabel> valueLabels() const;

    void draw(QPainter& painter) const;

    // The font size of a chart area: 3.2 % of its shorter side, at least 9.
    static qreal fontSizeFor(qreal width, qreal height);
    // A round upper end for an axis holding values up to `maximum`.
    static double niceAxisMax(double maximum);
    // The tick spacing that goes with niceAxisMax: 1, 2, 2.5 or 5 times a power of ten.
    static double niceAxisStep(double maximum);

private:
    void buildLegend();
    void layoutRegions();
    void buildBarChart(bool horizontal);
    void buildLineChart();
    void buildPieChart();
    void buildScatterChart();
    void styleAxes(double valueMax);
    void drawMarkers(QPainter& painter) const;
    // How far a point marker reaches past its point: its radius and its edge.
    qreal markerReach() const { return m_markerSize > 0 ? m_markerSize / 2 + 1 : 0; }
    void drawLegend(QPainter& painter) const;
    void drawAxisLabels(QPainter& painter) const;
    QString axisValueText(double value) const;
    void drawRadar(QPainter& painter) const;
    std::vector<ValueLabel> barLabels() const;
    std::vector<ValueLabel> pointLabels() const;
    std::vector<ValueLabel> pieLabels() const;
    std::vector<ValueLabel> radarLabels() const;
    QString valueText(double value) const;
    QPointF radarPoint(size_t spoke, double value) const;
    double valueAt(size_t series, size_t index) const;
    size_t positionCount() const;
    qreal radarRadius() const;

    ChartSpec m_spec;
    QSizeF m_size;
    qreal m_fontSize;
    std::vector<QColor> m_colors;
    ChartNumberFormatter m_nf;
    bool m_legendVisible = false;
    std::vector<LegendEntry> m_legend;
    QRectF m_legendRect;
    std::vector<QRectF> m_legendItems; // one per entry: swatch and text
    QRectF m_plotRect;
    double m_valueMax = 1;
    double m_valueStep = 0.2;
    // The point markers of lines and scatters, drawn over the plot by us:
    // Qt Charts clips its series to the plot, which would cut a marker at
    // either end of the value axis in half. The plot's margins leave room
    // for the half beyond.
    struct PointMarkers {
        QColor color;
        std::vector<QPointF> points; // (position, value)
    };
    std::vector<PointMarkers> m_markers;
    qreal m_markerSize = 0; // their diameter in points
    std::unique_ptr<QGraphicsScene> m_scene;
    QChart* m_chart = nullptr; // owned by m_scene
};

// The configured view of a description at width × height points.
std::unique_ptr<ChartView> makeChartView(const ChartSpec& spec, qreal width, qreal height);

} // namespace davu
