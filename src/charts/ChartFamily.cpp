/*
 * Sorts chart kinds into the gallery's filter families, names the families and folds text for
 * searching.
 */
#include "charts/ChartFamily.h"

#include "strings/SearchFolding.h"

#include "strings/Strings.h"

namespace davu {

std::optional<ChartFamily> chartFamilyFromRawValue(int raw)
{
    // The bounds are the enum's lowest and highest values, so a new family must raise the 4.
    // Without the check the cast would let through a number such as 7.
    if (raw < 0 || raw > 4)
        return std::nullopt;
    return ChartFamily(raw);
}

ChartFamily chartFamilyOf(ChartKind kind)
{
    switch (kind) {
    case ChartKind::bar:
    case ChartKind::horizontalBar:
    case ChartKind::stackedBar:
    case ChartKind::groupedBar: return ChartFamily::bar;
    case ChartKind::line:
    case ChartKind::area: return ChartFamily::line;
    case ChartKind::pie:
    case ChartKind::doughnut: return ChartFamily::pie;
    case ChartKind::scatter:
    case ChartKind::radar: return ChartFamily::other;
    }
    // Reached only by a value outside the listed kinds. The switch has no default, so compilers
    // can warn when a new kind is not sorted in.
    return ChartFamily::other;
}

QString chartFamilyTitle(ChartFamily family)
{
    switch (family) {
    case ChartFamily::all: return Strings::chartFamilyAll();
    case ChartFamily::bar: return Strings::chartFamilyBar();
    case ChartFamily::line: return Strings::chartFamilyLine();
    case ChartFamily::pie: return Strings::chartFamilyPie();
    case ChartFamily::other: return Strings::chartFamilyOther();
    }
    return QString();
}

QString chartSearchKey(const QString& text) { return foldForSearch(text); }

} // namespace davu
