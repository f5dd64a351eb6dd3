/*
 * Works out a chart's layout once, in the constructor, so that it can then be drawn repeatedly.
 * The legend takes its strip first, the rest becomes the plot rectangle, and a builder chosen by
 * chart kind makes the Qt chart that fills it; radar gets only a value range. Drawing lays the
 * chart, axis labels, legend and value labels over a white ground in that order. The scene starts
 * at its own zero, so positions measured in the chart must be shifted by the plot rectangle's
 * corner.
 */
#include "charts/ChartView.h"

#include "charts/ChartColors.h"
#include "design/DSFont.h"

#include <QChart>
#include <QFontMetricsF>
#include <QGraphicsLayout>
#include <QGraphicsScene>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace davu {

namespace {
constexpr qreal legendSwatchFactor = 0.8;  // swatch side, in font sizes
constexpr qreal legendGapFactor = 0.45;    // swatch to text
constexpr qreal legendSpacingFactor = 1.3; // entry to entry
constexpr qreal legendLineFactor = 1.6;    // one legend line
} // namespace

ChartView::ChartView(const ChartSpec& spec, qreal width, qreal height)
    : m_spec(spec), m_size(std::max<qreal>(width, 1), std::max<qreal>(height, 1)),
      m_fontSize(fontSizeFor(width, height)), m_colors(seriesColors(spec)),
      m_nf(makeChartNumberFormatter(spec.numberFormat))
{
    // The order matters: the regions are measured from the legend entries, and the chart below is
    // given the size of the plot rectangle.
    buildLegend();
    layoutRegions();
    switch (m_spec.chartType) {
    case ChartKind::line:
    case ChartKind::area: buildLineChart(); break;
    case ChartKind::bar:
    case ChartKind::stackedBar:
    case ChartKind::groupedBar: buildBarChart(false); break;
    case ChartKind::horizontalBar: buildBarChart(true); break;
    case ChartKind::pie:
    case ChartKind::doughnut: buildPieChart(); break;
    case ChartKind::scatter: buildScatterChart(); break;
    // Radar has no Qt chart, so its scale is set here; negative and non-finite values don't count,
    // and with none above zero the outer ring is 1.
    case ChartKind::radar: {
        double maximum = 0;
        for (const ChartSeries& s : m_spec.series)
            for (double v : s.values)
                if (std::isfinite(v))
                    maximum = std::max(maximum, v);
        m_valueMax = niceAxisMax(maximum);
        break;
    }
    }
    // Activating the layout at once makes the plot area and the value-to-point mapping valid now,
    // without waiting for an event loop; labels and markers read both.
    if (m_chart) {
        m_chart->setGeometry(QRectF(QPointF(0, 0), m_plotRect.size()));
        m_chart->layout()->activate();
    }
}

// Defined here because destroying the scene needs its complete type, which the header only
// forward-declares.
ChartView::~ChartView() = default;

qreal ChartView::fontSizeFor(qreal width, qreal height)
{
    // 600 × 400 gives 12.8 points; 200 × 100 would give 3.2 and is raised to 9.
    return std::max(0.032 * std::min(width, height), 9.0);
}

double ChartView::niceAxisStep(double maximum)
{
    if (!(maximum > 0) || !std::isfinite(maximum))
        return 0.2;
    // Aims at about five steps and rounds the step up: 37 gives 7.4, more than 5 × 1, so the step
    // is 10; 100 gives 20, which is 2 × 10. The tolerance keeps a rounding error from pushing an
    // exact fit to the next multiplier.
    const double rough = maximum / 5;
    const double magnitude = std::pow(10.0, std::floor(std::log10(rough)));
    for (double m : {1.0, 2.0, 2.5, 5.0})
        if (rough <= m * magnitude * (1 + 1e-12))
            return m * magnitude;
    return 10 * magnitude;
}

double ChartView::niceAxisMax(double maximum)
{
    // The negated comparison catches NaN too. An axis of 1 goes with the fallback step of 0.2,
    // giving five intervals.
    if (!(maximum > 0) || !std::isfinite(maximum))
        return 1;
    const double step = niceAxisStep(maximum);
    // 37 with step 10 becomes 40. Subtracting 1e-9 keeps a quotient a hair above a whole number
    // from adding an empty step.
    const double rounded = std::ceil(maximum / step - 1e-9) * step;
    return std::isfinite(rounded) ? rounded : maximum; // near the top of the double range

}

size_t ChartView::positionCount() const
{
    size_t positions = m_spec.categories.size();
    for (const ChartSeries& s : m_spec.series)
        positions = std::max(positions, s.values.size());
    return positions;
}

QFont ChartView::font() const
{
    return DSFont::system(m_fontSize);
}

double ChartView::valueAt(size_t series, size_t index) const
{
    const std::vector<double>& values = m_spec.series[series].values;
    // Positions past the end of a short series read as 0; the series index itself must be in
    // range.
    return index < values.size() ? values[index] : 0.0;
}

QString ChartView::valueText(double value) const
{
    return m_nf.string(value).value_or(QString());
}

void ChartView::buildLegend()
{
    const bool pieKind = isPie(m_spec.chartType);
    if (pieKind) {
        const std::vector<QColor> palette = seriesPaletteColors();
        for (size_t i = 0; i < m_spec.categories.size(); ++i)
            m_legend.push_back({m_spec.categories[i], palette[i % palette.size()]});
    } else {
        for (size_t i = 0; i < m_spec.series.size(); ++i)
            m_legend.push_back({m_spec.series[i].name, m_colors[i]});
    }
    m_legendVisible = m_spec.style.legendPosition != ChartLegendPosition::hidden;
    // A lone unnamed series needs no key.
    if (!pieKind && (m_spec.series.empty() || (m_spec.series.size() == 1 && m_spec.series[0].name.isEmpty())))
        m_legendVisible = false;
}

void ChartView::layoutRegions()
{
    const QRectF all(QPointF(0, 0), m_size);
    m_plotRect = all;
    // A visible legend can still be empty, as for a pie without categories, and the side layout
    // below needs at least one width for its maximum.
    if (!m_legendVisible || m_legend.empty())
        return;
    const QFontMetricsF metrics(font());
    const qreal f = m_fontSize;
    const qreal swatch = f * legendSwatchFactor, gap = f * legendGapFactor, spacing = f * legendSpacingFactor;
    const qreal line = f * legendLineFactor;
    std::vector<qreal> widths;
    for (const LegendEntry& e : m_legend)
        widths.push_back(swatch + gap + metrics.horizontalAdvance(e.label));
    const ChartLegendPosition position = m_spec.style.legendPosition;
    if (position == ChartLegendPosition::top || position == ChartLegendPosition::bottom) {
        // Entries flow in centred lines, wrapping where the width runs out.
        const qreal available = m_size.width() - 2 * f;
        // Starts with one empty line, so an entry wider than the space goes there instead of
        // leaving a blank line before it.
        std::vector<std::vector<size_t>> lines(1);
        qreal used = 0;
        for (size_t i = 0; i < widths.size(); ++i) {
            // With 100 available, spacing 10 and three entries of 40, the second brings the line
            // to 90 and the third would make 140, so it starts a new line without leading spacing.
            const qreal need = (lines.back().empty() ? 0 : spacing) + widths[i];
            if (!lines.back().empty() && used + need > available) {
                lines.emplace_back();
                used = 0;
            }
            used += lines.back().empty() ? widths[i] : need;
            lines.back().push_back(i);
        }
        // The cap leaves at least half the height for the plot, however many lines there are.
        const qreal height = std::min(lines.size() * line + 0.5 * f, m_size.height() * 0.5);
        const qreal top = position == ChartLegendPosition::top ? 0 : m_size.height() - height;
        m_legendRect = QRectF(0, top, m_size.width(), height);
        m_plotRect = position == ChartLegendPosition::top
                         ? QRectF(0, height, m_size.width(), m_size.height() - height)
                         : QRectF(0, 0, m_size.width(), m_size.height() - height);
        m_legendItems.assign(m_legend.size(), QRectF());
        qreal y = top + 0.25 * f;
        for (const std::vector<size_t>& row : lines) {
            qreal rowWidth = 0;
            for (size_t k = 0; k < row.size(); ++k)
                rowWidth += widths[row[k]] + (k ? spacing : 0);
            qreal x = (m_size.width() - std::min(rowWidth, available)) / 2;
            for (size_t i : row) {
                const qreal w = std::min(widths[i], available);
                m_legendItems[i] = QRectF(x, y, w, line);
                x += w + spacing;
            }
            y += line;
        }
    } else {
        const qreal widest = *std::max_element(widths.begin(), widths.end());
        // The 1.5 font sizes are the padding on both sides, 0.75 each; where the 40 % cap wins,
        // drawLegend elides the labels that no longer fit.
        const qreal width = std::min(widest + 1.5 * f, m_size.width() * 0.4);
        const qreal left = position == ChartLegendPosition::left ? 0 : m_size.width() - width;
        m_legendRect = QRectF(left, 0, width, m_size.height());
        m_plotRect = position == ChartLegendPosition::left
                         ? QRectF(width, 0, m_size.width() - width, m_size.height())
                         : QRectF(0, 0, m_size.width() - width, m_size.height());
        const qreal total = m_legend.size() * line;
        // Centred vertically, but starting at the top when the entries need more than the height;
        // drawLegend leaves out those past the bottom.
        qreal y = std::max<qreal>(0, (m_size.height() - total) / 2);
        for (size_t i = 0; i < m_legend.size(); ++i) {
            m_legendItems.push_back(QRectF(left + 0.75 * f, y, width - 1.5 * f, line));
            y += line;
        }
    }
}

void ChartView::drawLegend(QPainter& painter) const
{
    if (!m_legendVisible)
        return;
    const qreal f = m_fontSize;
    const qreal swatch = f * legendSwatchFactor, gap = f * legendGapFactor;
    painter.save();
    painter.setFont(font());
    const QFontMetricsF metrics(font());
    for (size_t i = 0; i < m_legend.size() && i < m_legendItems.size(); ++i) {
        const QRectF item = m_legendItems[i];
        // Item bottoms never decrease with the index, so stopping at the first one past the edge
        // skips none that would fit.
        if (item.bottom() > m_size.height() + 0.5)
            break; // no room left for further lines
        const QRectF box(item.left(), item.center().y() - swatch / 2, swatch, swatch);
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_legend[i].color);
        painter.drawRoundedRect(box, swatch * 0.25, swatch * 0.25);
        painter.setPen(chartTextColor());
        const QRectF text(box.right() + gap, item.top(), std::max<qreal>(0, item.width() - swatch - gap), item.height());
        // The extra 0.5 keeps a label whose measured width just fits from being elided through
        // rounding.
        painter.drawText(text, Qt::AlignLeft | Qt::AlignVCenter,
                         metrics.elidedText(m_legend[i].label, Qt::ElideRight, text.width() + 0.5));
    }
    painter.restore();
}

std::vector<ChartView::ValueLabel> ChartView::valueLabels() const
{
    if (!m_spec.style.showValueLabels)
        return {};
    switch (m_spec.chartType) {
    case ChartKind::bar:
    case ChartKind::stackedBar:
    case ChartKind::groupedBar:
    case ChartKind::horizontalBar: return barLabels();
    case ChartKind::pie:
    case ChartKind::doughnut: return pieLabels();
    case ChartKind::radar: return radarLabels();
    case ChartKind::line:
    case ChartKind::area:
    case ChartKind::scatter: return pointLabels();
    }
    return {};
}

void ChartView::draw(QPainter& painter) const
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.fillRect(QRectF(QPointF(0, 0), m_size), Qt::white);
    if (m_chart) {
        // Source and target have the same size, so the scene is moved to the plot rectangle
        // without scaling. Markers follow because they must lie over the plotted series.
        m_scene->render(&painter, m_plotRect, QRectF(QPointF(0, 0), m_plotRect.size()));
        drawMarkers(painter);
    } else {
        drawRadar(painter);
    }
    drawAxisLabels(painter);
    drawLegend(painter);
    const std::vector<ValueLabel> labels = valueLabels();
    if (!labels.empty()) {
        painter.setFont(font());
        painter.setPen(chartTextColor());
        const QFontMetricsF metrics(font());
        for (const ValueLabel& label : labels) {
            const qreal w = metrics.horizontalAdvance(label.text) + 2;
            const QRectF box(label.anchor.x() - w / 2, label.anchor.y() - metrics.height() / 2, w, metrics.height());
            painter.drawText(box, Qt::AlignCenter, label.text);
        }
    }
    painter.restore();
}

std::unique_ptr<ChartView> makeChartView(const ChartSpec& spec, qreal width, qreal height)
{
    return std::make_unique<ChartView>(spec, width, height);
}

} // namespace davu
