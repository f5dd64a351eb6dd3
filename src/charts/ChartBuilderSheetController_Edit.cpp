// The builder's editing operations: each changes the working copy, then
// schedules the preview and refreshes the header.
#include "charts/ChartBuilderSheetController.h"

#include "charts/ChartColors.h"
#include "charts/ChartKindCard.h"
#include "model/ModelHelpers.h"
#include "strings/Strings.h"

#include <cmath>
#include <limits>

namespace davu {

// Only the kind changes. Series, categories and style stay in the working copy, so switching back
// to the former kind loses nothing.
void ChartBuilderSheetController::selectKind(ChartKind kind)
{
    m_spec.chartType = kind;
    refreshTypeCards();
    edited();
}

void ChartBuilderSheetController::refreshTypeCards()
{
    for (const auto& [kind, card] : m_typeCards) {
        card->setSelectedCard(kind == m_spec.chartType);
        card->refreshLook();
    }
}

// Leaves the panel as it is, since rebuilding it would replace the field the name is being typed
// in. An index out of range changes no name but still schedules a preview.
void ChartBuilderSheetController::renameSeries(size_t i, const QString& text)
{
    if (i < m_spec.series.size())
        m_spec.series[i].name = text;
    edited();
}

void ChartBuilderSheetController::renameCategory(size_t r, const QString& text)
{
    if (r < m_spec.categories.size())
        m_spec.categories[r] = text;
    edited();
}

// Text that does not parse as a number, such as an empty cell, is stored as 0. The row is checked
// against this series' own values, which may be fewer than the categories.
void ChartBuilderSheetController::setValue(size_t s, size_t r, const QString& text)
{
    if (s < m_spec.series.size() && r < m_spec.series[s].values.size())
        m_spec.series[s].values[r] = parseDecimal(text).value_or(0.0);
    edited();
}

// Adds an unnamed category and a 0 to each series, so values stay matched to categories by
// position. The row count has changed, so the panel is rebuilt.
void ChartBuilderSheetController::addRow()
{
    m_spec.categories.push_back(QString());
    for (ChartSeries& s : m_spec.series)
        s.values.push_back(0);
    edited();
    showPanel(m_currentTab);
}

// The last remaining row cannot be deleted. Deleting row 1 of A, B, C leaves A, C and removes the
// second value of each series long enough to have one.
void ChartBuilderSheetController::deleteRow(size_t r)
{
    if (m_spec.categories.size() >= 2 && r < m_spec.categories.size()) {
        m_spec.categories.erase(m_spec.categories.begin() + std::ptrdiff_t(r));
        for (ChartSeries& s : m_spec.series)
            if (r < s.values.size())
                s.values.erase(s.values.begin() + std::ptrdiff_t(r));
    }
    edited();
    showPanel(m_currentTab);
}

void ChartBuilderSheetController::addSeries()
{
    // Counted before the new series is added: with two series present, the new one is numbered 3
    // and takes palette entry 2. The remainder starts the palette again when it runs out.
    const size_t n = m_spec.series.size();
    m_spec.series.push_back(ChartSeries{Strings::chartSeries() + QLatin1Char(' ') + QString::number(n + 1),
                                        std::vector<double>(m_spec.categories.size(), 0.0),
                                        seriesPalette()[n % seriesPalette().size()]});
    edited();
    showPanel(m_currentTab);
}

// Keeps at least one series; a refused deletion still rebuilds the panel.
void ChartBuilderSheetController::deleteSeries(size_t i)
{
    if (m_spec.series.size() >= 2 && i < m_spec.series.size())
        m_spec.series.erase(m_spec.series.begin() + std::ptrdiff_t(i));
    edited();
    showPanel(m_currentTab);
}

void ChartBuilderSheetController::setLegendPosition(int i)
{
    // The negative test comes first, because a negative index cast to size_t would turn into a
    // huge number.
    if (i >= 0 && size_t(i) < legendOrder().size())
        m_spec.style.legendPosition = legendOrder()[size_t(i)];
    edited();
}

void ChartBuilderSheetController::setShowGrid(bool on)
{
    m_spec.style.showGrid = on;
    edited();
}

void ChartBuilderSheetController::setShowValueLabels(bool on)
{
    m_spec.style.showValueLabels = on;
    edited();
}

void ChartBuilderSheetController::setPadding(double v)
{
    m_spec.style.padding = v;
    edited();
}

void ChartBuilderSheetController::setCornerRadius(double v)
{
    m_spec.style.cornerRadius = v;
    edited();
}

void ChartBuilderSheetController::setSeriesColor(size_t i, const QString& hex)
{
    if (i < m_spec.series.size())
        m_spec.series[i].colorHex = hex;
    edited();
}

void ChartBuilderSheetController::applyTextEdit(TextField field, const QString& text)
{
    switch (field) {
    case TextField::title: m_spec.title = text; break;
    case TextField::subtitle: m_spec.subtitle = text; break;
    case TextField::xAxisTitle: m_spec.xAxisTitle = text; break;
    case TextField::yAxisTitle: m_spec.yAxisTitle = text; break;
    }
    edited();
}

void ChartBuilderSheetController::setNumberFormat(int i)
{
    if (i >= 0 && size_t(i) < formatOrder().size())
        m_spec.numberFormat = formatOrder()[size_t(i)];
    edited();
}

// Going through qint64 avoids exponents: 1000000 shows as "1000000", where the 'g' format would
// give "1e+06". A fraction such as 12.50 shows as "12.5". Infinite, NaN and very large values take
// the second path.
QString ChartBuilderSheetController::valueText(double value)
{
    // Whole numbers within the exact integer range show without a fraction.
    if (std::isfinite(value) && value == std::trunc(value) && std::abs(value) < 9.0e15)
        return QString::number(qint64(value));
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

} // namespace davu
