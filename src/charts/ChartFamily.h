#pragma once

#include "model/ChartSpec.h"

#include <QString>
#include <array>
#include <optional>

namespace davu {

// The gallery's filter: all kinds, or one family of kinds.
enum class ChartFamily { all = 0, bar = 1, line = 2, pie = 3, other = 4 };

inline constexpr std::array<ChartFamily, 5> allChartFamilies{ChartFamily::all, ChartFamily::bar, ChartFamily::line,
                                                             ChartFamily::pie, ChartFamily::other};

// The family with a raw value; none outside 0 … 4.
std::optional<ChartFamily> chartFamilyFromRawValue(int raw);
// The family a kind belongs to (never `all`).
ChartFamily chartFamilyOf(ChartKind kind);
QString chartFamilyTitle(ChartFamily family);

// The form in which gallery searches compare texts: case and accents folded
// away, and "đ"/"Đ" read as "d".
QString chartSearchKey(const QString& text);

} // namespace davu
