#pragma once
// The value labels of the option sheets' sliders (in a namespace of their
// own: the inspector's pills have a formatPoints that reads differently).

#include <QString>

namespace davu::ToolOptionLabels {

// "11 pt": the value without decimals.
QString formatPoints(double value);
// "30%": the value × 100 without decimals.
QString formatPercent(double value);

} // namespace davu::ToolOptionLabels
