/*
 * Turns a double into locale text by rounding it first and then printing it with a fixed number of
 * digits. NumberAxisFormatter asks ChartNumberFormatter for the text and falls back to the
 * truncated value when it gets none.
 */
#include "charts/ChartNumberFormatter.h"

#include <cfenv>
#include <cmath>

namespace davu {

namespace {
// Half-to-even at `digits` fraction digits; -0 becomes 0 so no "-0" is written.
double roundEven(double value, int digits)
{
    const double scale = std::pow(10.0, digits);
    const int saved = std::fegetround();
    // nearbyint follows the current rounding mode, so the mode is set for this one call and put
    // back afterwards. At 0 digits 2.5 becomes 2 and 3.5 becomes 4.
    std::fesetround(FE_TONEAREST);
    double r = std::nearbyint(value * scale) / scale;
    std::fesetround(saved);
    return r == 0 ? 0.0 : r;
}
} // namespace

ChartNumberFormatter::ChartNumberFormatter(ChartNumberFormat format, QLocale locale)
    : m_format(format), m_locale(std::move(locale))
{
}

std::optional<QString> ChartNumberFormatter::string(double value) const
{
    if (!std::isfinite(value))
        return std::nullopt;
    QLocale grouped = m_locale;
    // Clears just the flag that suppresses separators and keeps the locale's other options.
    grouped.setNumberOptions(m_locale.numberOptions() & ~QLocale::OmitGroupSeparator);
    switch (m_format) {
    case ChartNumberFormat::plain: {
        QLocale bare = m_locale;
        bare.setNumberOptions(QLocale::OmitGroupSeparator);
        return bare.toString(roundEven(value, 0), 'f', 0);
    }
    case ChartNumberFormat::grouped: return grouped.toString(roundEven(value, 0), 'f', 0);
    case ChartNumberFormat::decimal1: return grouped.toString(roundEven(value, 1), 'f', 1);
    // The value is taken as already being a percentage: 45 gives 45%, with no factor of 100.
    case ChartNumberFormat::percent: return grouped.toString(roundEven(value, 0), 'f', 0) + QLatin1Char('%');
    case ChartNumberFormat::currencyVND:
        return grouped.toString(roundEven(value, 0), 'f', 0) + QStringLiteral(" \u20AB");
    }
    return std::nullopt;
}

ChartNumberFormatter makeChartNumberFormatter(ChartNumberFormat format)
{
    return ChartNumberFormatter(format, QLocale());
}

QString NumberAxisFormatter::stringForValue(double value) const
{
    if (auto text = m_nf.string(value))
        return *text;
    if (!std::isfinite(value))
        return QString();
    return QString::number(std::trunc(value), 'f', 0);
}

} // namespace davu
