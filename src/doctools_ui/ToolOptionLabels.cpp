/*
 * Formats with %.0f, which rounds: 0.256 reads "26%"; the doubled %% prints one sign.
 */
#include "doctools_ui/ToolOptionLabels.h"

namespace davu::ToolOptionLabels {

QString formatPoints(double value) { return QString::asprintf("%.0f pt", value); }

QString formatPercent(double value) { return QString::asprintf("%.0f%%", value * 100); }

} // namespace davu::ToolOptionLabels
