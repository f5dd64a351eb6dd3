#pragma once

#include "model/ChartSpec.h"

#include <QLocale>
#include <QString>
#include <optional>

namespace davu {

// Writes chart values in one of the five number formats, in a locale (the
// current one unless told otherwise). Rounding to the shown digits is
// half-to-even, as the platform's formatters do.
class ChartNumberFormatter {
public:
    explicit ChartNumberFormatter(ChartNumberFormat format, QLocale locale = QLocale());

    ChartNumberFormat format() const { return m_format; }
    // The text for a value; nothing for a value that is not finite.
    std::optional<QString> string(double value) const;

private:
    ChartNumberFormat m_format;
    QLocale m_locale;
};

ChartNumberFormatter makeChartNumberFormatter(ChartNumberFormat format);

// The text of a value-axis label: what the number formatter makes of the
// value, else its integer part (empty when the value is not finite).
class NumberAxisFormatter {
public:
    explicit NumberAxisFormatter(ChartNumberFormatter nf) : m_nf(std::move(nf)) {}
    QString stringForValue(double value) const;
    const ChartNumberFormatter& nf() const { return m_nf; }

private:
    ChartNumberFormatter m_nf;
};

} // namespace davu
