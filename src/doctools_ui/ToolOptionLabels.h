#pragma once
// The value labels of the option sheets' sliders.

#include <QString>

namespace davu {

// "11 pt": the value without decimals.
QString formatPoints(double value);
// "30%": the value × 100 without decimals.
QString formatPercent(double value);

} // namespace davu
