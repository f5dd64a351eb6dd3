#pragma once

#include "model/StoredForms.h"

#include <QString>
#include <optional>
#include <vector>

namespace davu {

enum class ChartKind { line, bar, horizontalBar, stackedBar, groupedBar, area, pie, doughnut, scatter, radar };
template <> struct EnumNames<ChartKind> {
    static constexpr const char* names[] = {"line", "bar", "horizontalBar", "stackedBar", "groupedBar",
                                            "area", "pie", "doughnut", "scatter", "radar"};
};
inline bool isPie(ChartKind k) { return k == ChartKind::pie || k == ChartKind::doughnut; }

enum class ChartNumberFormat { plain, grouped, decimal1, percent, currencyVND };
template <> struct EnumNames<ChartNumberFormat> {
    static constexpr const char* names[] = {"plain", "grouped", "decimal1", "percent", "currencyVND"};
};

enum class ChartLegendPosition { top, bottom, left, right, hidden };
template <> struct EnumNames<ChartLegendPosition> {
    static constexpr const char* names[] = {"top", "bottom", "left", "right", "hidden"};
};

struct ChartSeries {
    QString name;
    std::vector<double> values;
    QString colorHex;
    bool operator==(const ChartSeries& o) const;
};

struct ChartStyle {
    QString paletteID;
    ChartLegendPosition legendPosition = ChartLegendPosition::bottom;
    bool showGrid = true;
    bool showValueLabels = false;
    bool showAxisLabels = true;
    std::optional<double> padding;
    double cornerRadius = 0;
    bool useGradient = false;
    std::optional<QString> fontName;
    bool operator==(const ChartStyle& o) const;
};

// The description of one chart, stored nested in chart annotations.
struct ChartSpec {
    ChartKind chartType = ChartKind::bar;
    QString title;
    QString subtitle;
    std::vector<QString> categories;
    std::vector<ChartSeries> series;
    QString xAxisTitle;
    QString yAxisTitle;
    ChartNumberFormat numberFormat = ChartNumberFormat::grouped;
    ChartStyle style;

    bool operator==(const ChartSpec& o) const;

    static ChartSpec defaultSpec();

    // Fails (std::nullopt) when a number is not finite.
    std::optional<Json> toJson() const;
    // Fails as a whole on a missing required key, a wrong type or an unknown enumeration string.
    static std::optional<ChartSpec> fromJson(const Json& v);

    // Throwing forms used inside the annotation coders.
    Json encode() const;
    static ChartSpec decode(const Json& v);
};

} // namespace davu
