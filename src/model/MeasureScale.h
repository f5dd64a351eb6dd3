#pragma once

#include "model/StoredForms.h"

#include <QString>

namespace davu {

enum class MeasureKind { distance, perimeter, area, angle };
template <> struct EnumNames<MeasureKind> {
    static constexpr const char* names[] = {"distance", "perimeter", "area", "angle"};
};

// inch is stored and shown as "in".
enum class MeasureUnit { pt, mm, cm, m, km, inch, ft, yd, mi };
template <> struct EnumNames<MeasureUnit> {
    static constexpr const char* names[] = {"pt", "mm", "cm", "m", "km", "in", "ft", "yd", "mi"};
};

double pointsPerUnit(MeasureUnit unit);
QString symbol(MeasureUnit unit);
QString areaSymbol(MeasureUnit unit);
QString areaSymbolPlain(MeasureUnit unit);
// A written unit name or symbol ("Feet", "″", "metres"); none for anything else.
std::optional<MeasureUnit> parseMeasureUnit(const QString& text);

struct MeasureScale {
    double pageValue = 1;
    MeasureUnit pageUnit = MeasureUnit::mm;
    double realValue = 1;
    MeasureUnit realUnit = MeasureUnit::mm;
    qint64 precision = 2;

    bool operator==(const MeasureScale&) const = default;

    static MeasureScale defaultScale() { return {}; }
    // Real length per page length, both in points; 0 when the page side is not positive.
    double factor() const;
    QString displayText() const;
    QString exportText() const;

    Json toJson() const;
    static MeasureScale fromJson(const Json& v); // throws StoredFormError
};

// Locale-aware number with grouping, between minimum and maximum fraction digits.
QString formatNumber(int maximumFractionDigits, int minimumFractionDigits, double number);
// Six fraction digits, point separator, trailing zeros and point removed; "0" when empty.
QString compactDecimalString(double number);

} // namespace davu
