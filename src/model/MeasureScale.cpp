/*
 * Converts between measuring units, stores the page-to-real scale as JSON and turns numbers into
 * text. formatNumber serves the interface: roundedDecimal rounds in decimal digits, then the
 * locale supplies sign, grouping, digits and decimal mark. compactDecimalString is its plain
 * counterpart, independent of the locale, and is used for the export text.
 */
#include "model/MeasureScale.h"

#include <QLocale>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <mutex>
#include <string>
#include <string_view>

namespace davu {

namespace {
// Indexed by the enumerator's value, so the order must match MeasureUnit. Lengths rest on 72
// points and 25.4 mm to the inch; a mile is 5280 feet of 864 points, 4561920.
constexpr double kPointsPerUnit[] = {1.0, 72.0 / 25.4, 720.0 / 25.4, 72000.0 / 25.4, 72000000.0 / 25.4,
                                     72.0, 864.0, 2592.0, 4561920.0};
// Guards the shared formatter's settings so two callers never mix them.
std::mutex sharedFormatterLock;
} // namespace

double pointsPerUnit(MeasureUnit unit) { return kPointsPerUnit[size_t(unit)]; }
QString symbol(MeasureUnit unit) { return rawValue(unit); }
QString areaSymbol(MeasureUnit unit) { return symbol(unit) + QChar(0x00B2); }
QString areaSymbolPlain(MeasureUnit unit) { return QStringLiteral("sq ") + symbol(unit); }

// Accepts a unit's symbol or English name in any letter case, with spaces or tabs around it: "
// Feet " gives ft. The whole text must match, so empty or unknown text gives none.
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

// Real size over page size, both in points: 1 in = 10 ft gives 10 * 864 / 72 = 120.
double MeasureScale::factor() const
{
    const double pageSide = pageValue * pointsPerUnit(pageUnit);
    // Written as a negated test so that NaN ends here too, along with zero and negative sides.
    if (!(pageSide > 0))
        return 0;
    return realValue * pointsPerUnit(realUnit) / pageSide;
}

QString MeasureScale::displayText() const
{
    return formatNumber(4, 0, pageValue) + u' ' + symbol(pageUnit) + QStringLiteral(" = ") +
           formatNumber(4, 0, realValue) + u' ' + symbol(realUnit);
}

// Keeps up to six decimals where displayText keeps four: 0.12345 stays whole here but shows as
// 0.1234 there.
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

namespace {

struct Decimal {
    bool negative = false;
    std::string integer;  // at least one digit
    std::string fraction; // at most the requested digits
};

// Adds one unit in the last place of integer.fraction.
void incrementLastPlace(Decimal& d)
{
    // Integer and fraction are joined so a carry can cross the decimal point: 9.99 becomes 999,
    // then 1000, and splits into 10 and 00.
    std::string all = d.integer + d.fraction;
    qsizetype i = qsizetype(all.size()) - 1;
    while (i >= 0 && all[size_t(i)] == '9')
        all[size_t(i--)] = '0';
    if (i < 0)
        all.insert(all.begin(), '1');
    else
        ++all[size_t(i)];
    // The split is counted from the end, so a carry lengthens the integer part and the fraction
    // keeps its digits.
    const size_t split = all.size() - d.fraction.size();
    d.integer = all.substr(0, split);
    d.fraction = all.substr(split);
}

// The shortest decimal digits that read back as the number (what a person typed, 0.125
// rather than its binary neighbour), rounded to fractionDigits with ties to the even
// digit: the platform formatter's default, so 0.125 reads 0.12 and 0.375 reads 0.38.
Decimal roundedDecimal(double number, int fractionDigits)
{
    char buffer[64];
    // Needs a finite number, which formatNumber checks beforehand; infinity and NaN have no
    // exponent to find. 1234.5 is written as 1.2345e+03.
    const auto written = std::to_chars(buffer, buffer + sizeof buffer, number, std::chars_format::scientific);
    std::string_view text(buffer, size_t(written.ptr - buffer));
    Decimal d;
    d.negative = text.front() == '-';
    if (d.negative)
        text.remove_prefix(1);
    const size_t e = text.find('e');
    std::string digits;
    for (char c : text.substr(0, e))
        if (c != '.')
            digits.push_back(c);
    int exponent = 0;
    const std::string_view exponentText = text.substr(e + 1);
    // from_chars does not accept a leading plus sign, so it is stepped over.
    std::from_chars(exponentText.data() + (exponentText.front() == '+'), exponentText.data() + exponentText.size(),
                    exponent);
    // For 1234.5 the digits are 12345 and the exponent is 3, so four digits stand before the
    // point.
    const int pointAt = exponent + 1; // digits before the decimal point
    if (pointAt <= 0) {
        d.integer = "0";
        // Zeros fill the gap after the point: 0.00125 has digits 125 and pointAt -2, which gives
        // the fraction 00125.
        d.fraction = std::string(size_t(-pointAt), '0') + digits;
    } else if (size_t(pointAt) >= digits.size()) {
        d.integer = digits + std::string(size_t(pointAt) - digits.size(), '0');
    } else {
        d.integer = digits.substr(0, size_t(pointAt));
        d.fraction = digits.substr(size_t(pointAt));
    }
    // A short fraction is returned unpadded; formatNumber adds the zeros it needs.
    if (d.fraction.size() <= size_t(fractionDigits))
        return d;
    const std::string dropped = d.fraction.substr(size_t(fractionDigits));
    d.fraction.resize(size_t(fractionDigits));
    bool up = dropped[0] > '5';
    if (dropped[0] == '5') {
        // Any nonzero digit after the 5 puts the rest above half: 0.1251 rounds to 0.13 at two
        // digits.
        const bool aboveHalf = dropped.find_first_not_of('0', 1) != std::string::npos;
        // With no fraction kept, the last integer digit decides the tie: 2.5 gives 2 and 3.5 gives
        // 4.
        const char kept = d.fraction.empty() ? d.integer.back() : d.fraction.back();
        up = aboveHalf || (kept - '0') % 2 == 1;
    }
    if (up)
        incrementLastPlace(d);
    return d;
}

QString localDigits(const QLocale& locale, std::string_view digits)
{
    // Some scripts have digits beyond 16 bits, so the zero is held as a full code point and the
    // other digits are counted up from it.
    const char32_t zero = char32_t(locale.zeroDigit().toUcs4().value(0, '0'));
    QString out;
    for (char c : digits) {
        const char32_t digit[] = {zero + char32_t(c - '0')};
        out += QString::fromUcs4(digit, 1);
    }
    return out;
}

} // namespace

QString formatNumber(int maximumFractionDigits, int minimumFractionDigits, double number)
{
    // The platform formatter takes at most 999 fraction digits; stored precisions are outside input.
    constexpr int mostDigits = 999;
    const int maxDigits = std::clamp(maximumFractionDigits, 0, mostDigits);
    // The minimum cannot exceed the maximum: limits of 2 and 5 both end up as 2.
    const int minDigits = std::clamp(std::min(minimumFractionDigits, maximumFractionDigits), 0, mostDigits);
    if (!std::isfinite(number))
        return QString::number(number);
    Decimal d = roundedDecimal(number, maxDigits);
    // Drops trailing zeros down to the minimum, and the next step pads up to it. With limits 4 and
    // 0, 1.50 loses its zero; with 2 and 2, 1.5 gains one.
    while (d.fraction.size() > size_t(minDigits) && d.fraction.back() == '0')
        d.fraction.pop_back();
    if (d.fraction.size() < size_t(minDigits))
        d.fraction.append(size_t(minDigits) - d.fraction.size(), '0');

    std::lock_guard lock(sharedFormatterLock);
    const QLocale locale;
    QString s = d.negative ? locale.negativeSign() : QString();
    // Grouping comes from the locale; past the 64-bit range there is nothing left to round.
    qulonglong whole = 0;
    // Whole parts above 18446744073709551615 do not fit and are formatted from the double instead.
    const auto parsed = std::from_chars(d.integer.data(), d.integer.data() + d.integer.size(), whole);
    if (parsed.ec == std::errc())
        s += locale.toString(whole);
    else
        s += locale.toString(std::abs(number), 'f', 0);
    if (!d.fraction.empty())
        s += locale.decimalPoint() + localDigits(locale, d.fraction);
    return s;
}

QString compactDecimalString(double number)
{
    QString s = QString::number(number, 'f', 6);
    // Stops once the point is gone, so the zeros of 100 survive: 100.000000 becomes 100, and
    // 2.500000 becomes 2.5.
    while (s.contains(u'.') && (s.endsWith(u'0') || s.endsWith(u'.')))
        s.chop(1);
    // Tiny negative numbers round to -0.000000 and shrink to "-0", which is shown without the
    // sign.
    if (s.isEmpty() || s == u"-0")
        return QStringLiteral("0");
    return s;
}

} // namespace davu
