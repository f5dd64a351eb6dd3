/*
 * Converts values to and from the JSON of stored annotations. The to... functions check a value's
 * kind and throw StoredFormError on a mismatch, while the writers throw UnwritableValueError for
 * numbers and dates without a stored form. Lists are built from the converters of their elements,
 * so one bad element fails the whole list. Reader gives access to an object's members, treating
 * null as missing.
 */
#include "model/StoredForms.h"

#include <QTimeZone>
#include <cmath>
#include <cstdint>
#include <limits>

namespace davu::stored {

namespace {

// Being noreturn, it lets toInteger end in a call to it without a return value.
[[noreturn]] void fail(const char* what) { throw StoredFormError(what); }

// Reads n decimal digits from at, or gives -1 if any character is not a digit, signs and spaces
// included. The caller must have checked that the string is long enough.
int digits(const std::string& s, size_t at, size_t n)
{
    int v = 0;
    for (size_t i = at; i < at + n; ++i) {
        const char c = s[i];
        if (c < '0' || c > '9')
            return -1;
        v = v * 10 + (c - '0');
    }
    return v;
}

} // namespace

// Gives 36 characters with dashes and no braces, the layout parseUuid insists on.
QString uuidText(const QUuid& id)
{
    return id.toString(QUuid::WithoutBraces).toUpper();
}

// Whole seconds only: 12:00:00.750 at offset +02:00 becomes 10:00:00Z, and the fraction is
// dropped.
QString dateText(const QDateTime& date)
{
    const QDateTime utc = date.toUTC();
    return utc.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")) + u'Z';
}

std::optional<QUuid> parseUuid(const std::string& text)
{
    if (text.size() != 36 || text[8] != '-' || text[13] != '-' || text[18] != '-' || text[23] != '-')
        return std::nullopt;
    const QUuid id = QUuid::fromString(QLatin1StringView(text.data(), qsizetype(text.size())));
    // A failed conversion yields the null identifier, so null is accepted only when the text
    // really spells it out.
    if (id.isNull() && text != "00000000-0000-0000-0000-000000000000")
        return std::nullopt;
    return id;
}

std::optional<QDateTime> parseDate(const std::string& s)
{
    // Fast path for the form our writers produce.
    if (s.size() == 20 && s[4] == '-' && s[7] == '-' && s[10] == 'T' && s[13] == ':' && s[16] == ':' && s[19] == 'Z') {
        const int y = digits(s, 0, 4), mo = digits(s, 5, 2), d = digits(s, 8, 2);
        const int h = digits(s, 11, 2), mi = digits(s, 14, 2), se = digits(s, 17, 2);
        if (y < 0 || mo < 0 || d < 0 || h < 0 || mi < 0 || se < 0)
            return std::nullopt;
        const QDate date(y, mo, d);
        const QTime time(h, mi, se);
        // Digits alone are not enough: 31 April, hour 24 or second 60 is rejected here.
        if (!date.isValid() || !time.isValid())
            return std::nullopt;
        return QDateTime(date, time, Qt::UTC);
    }
    // Other internet date-times (fractions, numeric offsets) are read too; a bare date is not.
    if (s.size() < 20 || s.size() > 40 || s[10] != 'T')
        return std::nullopt;
    const QString text = QString::fromLatin1(s.data(), qsizetype(s.size()));
    // An offset such as +02:00 takes six characters, so its sign stands sixth from the end; the
    // length check above keeps that index valid. Text without a zone is refused, since it would be
    // read as local time and mean a different moment on another machine.
    const bool zoned = text.endsWith(u'Z') || text.endsWith(u'z') || text.at(text.size() - 6) == u'+' ||
                       text.at(text.size() - 6) == u'-';
    if (!zoned)
        return std::nullopt;
    QDateTime dt = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!dt.isValid())
        return std::nullopt;
    return dt.toUTC();
}

// Accepts integers as well, which it must, because number writes 12.0 as 12.
double toDouble(const Json& v)
{
    if (!v.is_number())
        fail("not a number");
    return v.get<double>();
}

qint64 toInteger(const Json& v)
{
    // The parser keeps every non-negative integer as unsigned; above the signed maximum
    // it is out of range, not a negative number.
    if (v.is_number_unsigned()) {
        const std::uint64_t u = v.get<std::uint64_t>();
        if (u > std::uint64_t(std::numeric_limits<qint64>::max()))
            fail("integer out of range");
        return qint64(u);
    }
    if (v.is_number_integer())
        return v.get<qint64>();
    if (v.is_number_float()) {
        // A whole number written with a fraction still reads as an integer; 2.5 does not.
        // Beyond 2^53 a real no longer says which integer was written (and integers too
        // large for the parser arrive here), so those fail; the bound also keeps the cast defined.
        const double d = v.get<double>();
        constexpr double exact = 9007199254740992.0;
        if (std::trunc(d) == d && std::fabs(d) < exact)
            return qint64(d);
    }
    fail("not an integer");
}

bool toBool(const Json& v)
{
    if (!v.is_boolean())
        fail("not a boolean");
    return v.get<bool>();
}

QString toText(const Json& v)
{
    if (!v.is_string())
        fail("not a string");
    const auto& s = v.get_ref<const std::string&>();
    // The length is passed along, so a zero character inside the text does not cut it short.
    return QString::fromUtf8(s.data(), qsizetype(s.size()));
}

QUuid toUuid(const Json& v)
{
    if (!v.is_string())
        fail("identifier is not a string");
    const auto id = parseUuid(v.get_ref<const std::string&>());
    if (!id)
        fail("malformed identifier");
    return *id;
}

QDateTime toDate(const Json& v)
{
    if (!v.is_string())
        fail("date is not a string");
    const auto d = parseDate(v.get_ref<const std::string&>());
    if (!d)
        fail("malformed date");
    return *d;
}

QPointF toPoint(const Json& v)
{
    if (!v.is_array() || v.size() != 2)
        fail("point is not a pair");
    return QPointF(toDouble(v[0]), toDouble(v[1]));
}

QSizeF toSize(const Json& v)
{
    if (!v.is_array() || v.size() != 2)
        fail("size is not a pair");
    return QSizeF(toDouble(v[0]), toDouble(v[1]));
}

// Takes origin and size as two pairs: [[10, 20], [30, 40]] is a rectangle at (10, 20), 30 wide and
// 40 high.
QRectF toRect(const Json& v)
{
    if (!v.is_array() || v.size() != 2)
        fail("rectangle is not a pair");
    const QPointF o = toPoint(v[0]);
    const QSizeF s = toSize(v[1]);
    return QRectF(o.x(), o.y(), s.width(), s.height());
}

template <typename T, typename F>
static std::vector<T> listOf(const Json& v, F convert)
{
    if (!v.is_array())
        fail("not a list");
    std::vector<T> out;
    out.reserve(v.size());
    for (const Json& e : v)
        out.push_back(convert(e));
    return out;
}

std::vector<QPointF> toPoints(const Json& v) { return listOf<QPointF>(v, toPoint); }
std::vector<std::vector<QPointF>> toStrokes(const Json& v) { return listOf<std::vector<QPointF>>(v, toPoints); }
std::vector<double> toNumbers(const Json& v) { return listOf<double>(v, toDouble); }
std::vector<std::vector<double>> toNumberLists(const Json& v) { return listOf<std::vector<double>>(v, toNumbers); }
std::vector<QRectF> toRects(const Json& v) { return listOf<QRectF>(v, toRect); }
std::vector<QString> toTexts(const Json& v) { return listOf<QString>(v, toText); }

Json number(double v)
{
    // JSON has no form for NaN or infinity, so writing stops here instead of storing something
    // that cannot be read back.
    if (!std::isfinite(v))
        throw UnwritableValueError("number is not finite");
    // Whole values are written as integers, 12.0 as 12. Negative zero stays a real because an
    // integer would lose its sign, and the size limit keeps the cast exact.
    if (std::trunc(v) == v && std::fabs(v) < 9007199254740992.0 && !(v == 0 && std::signbit(v)))
        return Json(qint64(v));
    return Json(v);
}

Json date(const QDateTime& d)
{
    // Readers take exactly four year digits; anything else would be written and then lost.
    const QDateTime utc = d.toUTC();
    // Checked after the change to UTC, which can move a date near the limits into another year:
    // the last evening of 9999 west of Greenwich is already year 10000.
    if (!utc.isValid() || utc.date().year() < 1 || utc.date().year() > 9999)
        throw UnwritableValueError("date has no stored form");
    return Json(dateText(utc).toStdString());
}

// Half a surrogate pair has no UTF-8 form (the converter would write "?");
// it is stored as U+FFFD, which is what reading PDF text makes of it too.
Json text(const QString& s)
{
    QString valid = s; // shared until a character changes
    for (qsizetype i = 0; i < valid.size(); ++i) {
        const QChar c = valid.at(i);
        // A complete pair is stepped over as a whole; otherwise its low half would be met alone on
        // the next turn and replaced.
        if (c.isHighSurrogate() && i + 1 < valid.size() && valid.at(i + 1).isLowSurrogate())
            ++i;
        else if (c.isSurrogate())
            valid[i] = QChar::ReplacementCharacter;
    }
    return Json(valid.toStdString());
}

Json point(const QPointF& p) { return Json::array({number(p.x()), number(p.y())}); }
Json size(const QSizeF& s) { return Json::array({number(s.width()), number(s.height())}); }
// Nested as toRect expects it, origin pair first and then size pair.
Json rect(const QRectF& r)
{
    return Json::array({Json::array({number(r.x()), number(r.y())}), Json::array({number(r.width()), number(r.height())})});
}

template <typename T, typename F>
static Json arrayOf(const std::vector<T>& list, F convert)
{
    // Starts as an array so that an empty list is written as []. A default Json would be null,
    // which Reader takes for a missing member.
    Json out = Json::array();
    out.get_ref<Json::array_t&>().reserve(list.size());
    for (const T& e : list)
        out.push_back(convert(e));
    return out;
}

Json points(const std::vector<QPointF>& ps) { return arrayOf(ps, point); }
Json strokes(const std::vector<std::vector<QPointF>>& ss) { return arrayOf(ss, points); }
Json numbers(const std::vector<double>& ns) { return arrayOf(ns, number); }
Json numberLists(const std::vector<std::vector<double>>& ls) { return arrayOf(ls, numbers); }
Json rects(const std::vector<QRectF>& rs) { return arrayOf(rs, rect); }
Json texts(const std::vector<QString>& ts) { return arrayOf(ts, text); }

Reader::Reader(const Json& object) : m_object(object)
{
    if (!object.is_object())
        fail("not an object");
}

const Json* Reader::find(const char* key) const
{
    const auto it = m_object.find(key);
    // A member stored as null counts as absent, so require throws for it as if the key were not
    // there.
    if (it == m_object.end() || it->is_null())
        return nullptr;
    return &*it;
}

const Json& Reader::require(const char* key) const
{
    if (const Json* v = find(key))
        return *v;
    throw StoredFormError(std::string("missing member ") + key);
}

// Writes each slash as \/, which JSON reads as the same character: a/b grows from three characters
// to four. Meant for finished JSON text and to be applied once, as a second pass would put another
// backslash before the slash and change the value.
std::string escapeSlashes(std::string text)
{
    // Counting first lets text without slashes return as it came, and otherwise gives the exact
    // size to reserve.
    size_t n = 0;
    for (char c : text)
        n += c == '/';
    if (n == 0)
        return text;
    std::string out;
    out.reserve(text.size() + n);
    for (char c : text) {
        if (c == '/')
            out.push_back('\\');
        out.push_back(c);
    }
    return out;
}

} // namespace davu::stored
