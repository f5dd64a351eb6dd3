/*
 * Compares chart descriptions and turns them into JSON and back. encode and decode must agree on
 * their keys; a value either one rejects leaves it as an exception, which toJson and fromJson turn
 * into an empty result. Equality takes canonically equivalent Unicode text as the same, so two
 * equal specs can still encode to different strings.
 */
#include "model/ChartSpec.h"

namespace davu {

namespace {
// Strings compare under canonical equivalence.
bool sameText(const QString& a, const QString& b)
{
    // The plain comparison comes first so that identical strings skip the normalising. An "é"
    // stored as one code point and one stored as "e" plus a combining accent match only in the
    // second half.
    return a == b || a.normalized(QString::NormalizationForm_C) == b.normalized(QString::NormalizationForm_C);
}
} // namespace

bool ChartSeries::operator==(const ChartSeries& o) const
{
    // The values compare as exact doubles, so a series holding a NaN is unequal even to itself.
    return sameText(name, o.name) && values == o.values && sameText(colorHex, o.colorHex);
}

bool ChartStyle::operator==(const ChartStyle& o) const
{
    // Both font names must be present or both absent before either is dereferenced. An absent
    // padding differs from a padding of 0.
    return sameText(paletteID, o.paletteID) && legendPosition == o.legendPosition && showGrid == o.showGrid &&
           showValueLabels == o.showValueLabels && showAxisLabels == o.showAxisLabels && padding == o.padding &&
           cornerRadius == o.cornerRadius && useGradient == o.useGradient &&
           fontName.has_value() == o.fontName.has_value() && (!fontName || sameText(*fontName, *o.fontName));
}

bool ChartSpec::operator==(const ChartSpec& o) const
{
    if (chartType != o.chartType || !sameText(title, o.title) || !sameText(subtitle, o.subtitle))
        return false;
    // The loop below indexes both lists with the same i, so the sizes must match first.
    if (categories.size() != o.categories.size())
        return false;
    for (size_t i = 0; i < categories.size(); ++i)
        if (!sameText(categories[i], o.categories[i]))
            return false;
    return series == o.series && sameText(xAxisTitle, o.xAxisTitle) && sameText(yAxisTitle, o.yAxisTitle) &&
           numberFormat == o.numberFormat && style == o.style;
}

ChartSpec ChartSpec::defaultSpec()
{
    ChartSpec s;
    s.chartType = ChartKind::bar;
    s.categories = {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")};
    s.series = {ChartSeries{QString(), {10, 20, 15}, QStringLiteral("#378ADD")}};
    s.numberFormat = ChartNumberFormat::grouped;
    s.style.paletteID = QStringLiteral("vivid");
    s.style.legendPosition = ChartLegendPosition::bottom;
    s.style.showGrid = true;
    s.style.showValueLabels = false;
    s.style.showAxisLabels = true;
    // Set explicitly because padding is otherwise absent, and encode would then leave its key out.
    s.style.padding = 0.0;
    s.style.cornerRadius = 0;
    s.style.useGradient = false;
    return s;
}

Json ChartSpec::encode() const
{
    using namespace stored;
    Json o = Json::object();
    o["chartType"] = enumValue(chartType);
    o["title"] = text(title);
    o["subtitle"] = text(subtitle);
    o["categories"] = texts(categories);
    Json list = Json::array();
    for (const ChartSeries& s : series) {
        Json so = Json::object();
        so["name"] = text(s.name);
        so["values"] = numbers(s.values);
        so["colorHex"] = text(s.colorHex);
        list.push_back(std::move(so));
    }
    o["series"] = std::move(list);
    o["xAxisTitle"] = text(xAxisTitle);
    o["yAxisTitle"] = text(yAxisTitle);
    o["numberFormat"] = enumValue(numberFormat);
    Json st = Json::object();
    st["paletteID"] = text(style.paletteID);
    st["legendPosition"] = enumValue(style.legendPosition);
    st["showGrid"] = style.showGrid;
    st["showValueLabels"] = style.showValueLabels;
    st["showAxisLabels"] = style.showAxisLabels;
    // padding and fontName are the only keys left out when unset; decode reads both with opt, so
    // absent stays absent after a round trip.
    if (style.padding)
        st["padding"] = number(*style.padding);
    st["cornerRadius"] = number(style.cornerRadius);
    st["useGradient"] = style.useGradient;
    if (style.fontName)
        st["fontName"] = text(*style.fontName);
    o["style"] = std::move(st);
    return o;
}

ChartSpec ChartSpec::decode(const Json& v)
{
    using namespace stored;
    const Reader r(v);
    ChartSpec s;
    s.chartType = r.req("chartType", toEnum<ChartKind>);
    s.title = r.req("title", toText);
    s.subtitle = r.req("subtitle", toText);
    s.categories = r.req("categories", toTexts);
    const Json& list = r.require("series");
    // Iterating a JSON null visits nothing, so without this check a null "series" would pass for
    // an empty list.
    if (!list.is_array())
        throw StoredFormError("series is not a list");
    for (const Json& e : list) {
        const Reader sr(e);
        s.series.push_back(ChartSeries{sr.req("name", toText), sr.req("values", toNumbers), sr.req("colorHex", toText)});
    }
    s.xAxisTitle = r.req("xAxisTitle", toText);
    s.yAxisTitle = r.req("yAxisTitle", toText);
    s.numberFormat = r.req("numberFormat", toEnum<ChartNumberFormat>);
    const Reader st(r.require("style"));
    s.style.paletteID = st.req("paletteID", toText);
    s.style.legendPosition = st.req("legendPosition", toEnum<ChartLegendPosition>);
    s.style.showGrid = st.req("showGrid", toBool);
    s.style.showValueLabels = st.req("showValueLabels", toBool);
    s.style.showAxisLabels = st.req("showAxisLabels", toBool);
    s.style.padding = st.opt("padding", toDouble);
    s.style.cornerRadius = st.req("cornerRadius", toDouble);
    s.style.useGradient = st.req("useGradient", toBool);
    s.style.fontName = st.opt("fontName", toText);
    return s;
}

std::optional<Json> ChartSpec::toJson() const
{
    try {
        // Only an unwritable value becomes an empty result; other exceptions pass through to the
        // caller.
        return encode();
    } catch (const UnwritableValueError&) {
        return std::nullopt;
    }
}

std::optional<ChartSpec> ChartSpec::fromJson(const Json& v)
{
    try {
        // An error at any depth, in one series or in the style, rejects the whole chart, so no
        // half-filled spec is returned.
        return decode(v);
    } catch (const StoredFormError&) {
        return std::nullopt;
    }
}

} // namespace davu
