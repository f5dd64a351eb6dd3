#pragma once

#include "model/ChartSpec.h"

#include <QColor>
#include <QString>
#include <array>
#include <vector>

namespace davu {

// The eight series colours of charts: new series in the builder take them in
// turn, pie slices use them in order, and an unreadable series colour falls
// back to the entry of its position.
const std::array<QString, 8>& seriesPalette();
std::vector<QColor> seriesPaletteColors();

// One colour per series, in series order: the series' own "#RRGGBB" (blanks
// and "#" ignored, either case), else the palette colour of its position.
std::vector<QColor> seriesColors(const ChartSpec& spec);

// The text colour of everything a chart writes (legend, value and axis labels).
QColor chartTextColor();

} // namespace davu
