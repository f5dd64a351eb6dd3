/*
 * Turns chart kinds and series into display text from the strings catalog, with unnamed series
 * numbered from one.
 */
#include "charts/ChartTexts.h"

#include "strings/Strings.h"

namespace davu {

QString chartKindDisplayName(ChartKind kind)
{
    return Strings::chartKindName(rawValue(kind));
}

QString seriesDisplayName(const ChartSeries& series, size_t index)
{
    return series.name.isEmpty() ? Strings::chartSeries() + QLatin1Char(' ') + QString::number(index + 1)
                                 : series.name;
}

} // namespace davu
