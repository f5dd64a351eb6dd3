#pragma once

#include "model/ChartSpec.h"

#include <QString>

namespace davu {

// The catalog name of a chart kind ("Bar", "Stacked bar", …).
QString chartKindDisplayName(ChartKind kind);
// What the builder shows for series i: its name, or "Series" and i + 1 when
// the name is empty.
QString seriesDisplayName(const ChartSeries& series, size_t index);

} // namespace davu
