#include "model/MeasureScale.h"

#include <QLocale>
#include <cmath>
#include <mutex>

namespace davu {

namespace {
constexpr double kPointsPerUnit[] = {1.0, 72.0 / 25.4, 720.0 / 25.4, 72000.0 / 25.4, 72000000.0 / 25.4,
                                     72.0, 864.0, 2592.0, 4561920.0};
// Guards the shared formatter's settings so two callers never mix them.
std::mutex sharedFormatterLock;
} // namespace

double pointsPerUnit(MeasureUnit unit) { return kPointsPerUnit[size_t(unit)]; }
QString symbol(MeasureUnit unit) { return rawValue(unit); }
QString areaSymbol(MeasureUnit unit) { return symbol(unit) + QChar(0x00B2); }
QString areaSymbolPlain(MeasureUnit unit) { return QStringLiteral("sq ") + symbol(unit); }

std::optional<MeasureUnit> parseMeasureUnit(const QString& text)
{
    qsizetype b = 0, e = text.size();
    while (b < e && (text[b] == u' ' || text[b] == u'\t'))
        ++b;
    while (e > b && (text[e - 1] == u' ' || text[e - 1] == u'\t'))
        --e;
    const QString s = text.mid(b, e - b).toLower();
    struct Forms {
        MeasureUnit unit;
        std::initializer_list<const char16_t*> names;
    };
    static const Forms table[] = {
        {MeasureUnit::pt, {u"pt", u"point", u"points"}},
        {MeasureUnit::mm, {u"mm", u"millimeter", u"millimeters"}},
        {MeasureUnit::cm, {u"cm", u"centimeter", u"centimeters"}},
        {MeasureUnit::m, {u"m", u"meter", u"meters", u"metre", u"metres"}},
        {MeasureUnit::km, {u"km", u"kilometer", u"kilometers"}},
        {MeasureUnit::inch, {u"in", u"inch", u"inches", u"\"", u"\u2033"}},
        {MeasureUnit::ft, {u"ft", u"foot", u"feet", u"'", u"\u2032"}},
        {MeasureUnit::yd, {u"yd", u"yard", u"yards"}},
        {MeasureUnit::mi, {u"mi", u"mile", u"miles"}},
    };
    for (const auto& f : table)
        for (const char16_t* n : f.names)
            if (s == QStringView(n))
                return f.unit;
    return std::nullopt;
}

double MeasureScale::factor() const
{
    const double pageSide = pageValue * pointsPerUnit(pageUnit);
    if (!(pageSide > 0))
        return 0;
    return realValue * pointsPerUnit(realUnit) / pageSide;
}

QString MeasureScale::displayText() const
{
    return formatNumber(4, 0, pageValue) + u' ' + symbol(pageUnit) + QStringLiteral(" = ") +
           formatNumber(4, 0, realValue) + u' ' + symbol(realUnit);
}

QString MeasureScale::exportText() const
{
    return compactDecimalString(pageValue) + u' ' + symbol(pageUnit) + QStringLiteral(" = ") +
           compactDecimalString(realValue) + u' ' + symbol(realUnit);
}

Json MeasureScale::toJson() const
{
    Json o = Json::object();
    o["pageValue"] = stored::number(pageValue);
    o["pageUnit"] = stored::enumValue(pageUnit);
    o["realValue"] = stored::number(realValue);
    o["realUnit"] = stored::enumValue(realUnit);
    o["precision"] = precision;
    return o;
}

MeasureScale MeasureScale::fromJson(const Json& v)
{
    const stored::Reader r(v);
    MeasureScale s;
    s.pageValue = r.req("pageValue", stored::toDouble);
    s.pageUnit = r.req("pageUnit", stored::toEnum<MeasureUnit>);
    s.realValue = r.req("realValue", stored::toDouble);
    s.realUnit = r.req("realUnit", stored::toEnum<MeasureUnit>);
    s.precision = r.req("precision", stored::toInteger);
    return s;
}

QString formatNumber(int maximumFractionDigits, int minimumFractionDigits, double number)
{
    const int maxDigits = std::max(0, maximumFractionDigits);
    const int minDigits = std::max(0, std::min(minimumFractionDigits, maximumFractionDigits));
    if (!std::isfinite(number))
        return QString::number(number);
    std::lock_guard lock(sharedFormatterLock);
    const QLocale locale;
    QString s = locale.toString(number, 'f', maxDigits);
    const QString point = locale.decimalPoint();
    const qsizetype at = s.lastIndexOf(point);
    if (at >= 0) {
        qsizetype keep = s.size();
        const qsizetype minEnd = at + point.size() + minDigits;
        while (keep > minEnd && s[keep - 1] == locale.zeroDigit().at(0))
            --keep;
        if (keep == at + point.size())
            keep = at;
        s.truncate(keep);
    }
    return s;
}

QString compactDecimalString(double number)
{
    QString s = QString::number(number, 'f', 6);
    while (s.contains(u'.') && (s.endsWith(u'0') || s.endsWith(u'.')))
        s.chop(1);
    if (s.isEmpty() || s == u"-0")
        return QStringLiteral("0");
    return s;
}

} // namespace davu
