#pragma once

#include <QDateTime>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QUuid>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace davu {

using Json = nlohmann::ordered_json;

// Thrown inside a record's reader when a required member is missing or a value has
// the wrong form; caught at the decoding boundary (decodeAnnotation and friends) and
// turned into an absent result. Never escapes the model's decode functions.
struct StoredFormError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Thrown inside a writer for a value its stored form cannot hold (NaN, infinity, an
// invalid date or one outside years 1 to 9999); caught at the encoding boundary, so a
// record that could not be read back is never written.
struct UnwritableValueError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

namespace stored {

// Upper-case 8-4-4-4-12 text of a UUID.
QString uuidText(const QUuid& id);
// Whole-second UTC "yyyy-MM-ddTHH:mm:ssZ". Formatting only: an invalid date gives a
// text no reader accepts; record writers use date(), which refuses it.
QString dateText(const QDateTime& date);
std::optional<QUuid> parseUuid(const std::string& text);
std::optional<QDateTime> parseDate(const std::string& text);

// Value readers: throw StoredFormError on a wrong form. An integer is a JSON integer in
// the signed 64-bit range, or a whole real number small enough to be exact (2.0 reads
// as 2; 2.5, 1e19 and 18446744073709551615 fail).
double toDouble(const Json& v);
qint64 toInteger(const Json& v);
bool toBool(const Json& v);
QString toText(const Json& v);
QUuid toUuid(const Json& v);
QDateTime toDate(const Json& v);
QPointF toPoint(const Json& v);
QSizeF toSize(const Json& v);
QRectF toRect(const Json& v);
std::vector<QPointF> toPoints(const Json& v);
std::vector<std::vector<QPointF>> toStrokes(const Json& v);
std::vector<std::vector<double>> toNumberLists(const Json& v);
std::vector<QRectF> toRects(const Json& v);
std::vector<QString> toTexts(const Json& v);
std::vector<double> toNumbers(const Json& v);

// Value writers: throw UnwritableValueError for a non-finite number or a date that has
// no stored form. Whole numbers are written without a fraction, as the platform encoder did.
Json number(double v);
Json date(const QDateTime& d);
Json text(const QString& s);
Json point(const QPointF& p);
Json size(const QSizeF& s);
Json rect(const QRectF& r);
Json points(const std::vector<QPointF>& ps);
Json strokes(const std::vector<std::vector<QPointF>>& ss);
Json numberLists(const std::vector<std::vector<double>>& ls);
Json rects(const std::vector<QRectF>& rs);
Json texts(const std::vector<QString>& ts);
Json numbers(const std::vector<double>& ns);

// Reads members of one JSON object by key. A member present with null counts as missing.
class Reader {
public:
    explicit Reader(const Json& object);

    const Json* find(const char* key) const;
    const Json& require(const char* key) const;

    template <typename F>
    auto req(const char* key, F convert) const { return convert(require(key)); }
    template <typename F>
    auto opt(const char* key, F convert) const -> std::optional<decltype(convert(std::declval<const Json&>()))>
    {
        if (const Json* v = find(key))
            return convert(*v);
        return std::nullopt;
    }
    template <typename F, typename T>
    T orDefault(const char* key, F convert, T fallback) const
    {
        if (const Json* v = find(key))
            return convert(*v);
        return fallback;
    }

private:
    const Json& m_object;
};

// The platform encoder escaped every "/" inside strings; our writers keep that form.
// Only strings can hold "/" in JSON text, so a plain replacement is exact.
std::string escapeSlashes(std::string text);

} // namespace stored

// Reading and writing of an enumeration by its stored strings. Each enumeration
// provides a constexpr table `storedNames(E)` via EnumNames<E>.
template <typename E>
struct EnumNames;

template <typename E>
QString rawValue(E value)
{
    return QString::fromLatin1(EnumNames<E>::names[size_t(value)]);
}

template <typename E>
std::optional<E> fromRawValue(std::string_view text)
{
    const auto& names = EnumNames<E>::names;
    for (size_t i = 0; i < std::size(names); ++i)
        if (text == names[i])
            return E(i);
    return std::nullopt;
}

template <typename E>
std::optional<E> fromRawValue(const QString& text)
{
    return fromRawValue<E>(std::string_view(text.toStdString()));
}

template <typename E>
std::vector<E> allCases()
{
    std::vector<E> out;
    for (size_t i = 0; i < std::size(EnumNames<E>::names); ++i)
        out.push_back(E(i));
    return out;
}

namespace stored {
template <typename E>
E toEnum(const Json& v)
{
    if (!v.is_string())
        throw StoredFormError("enumeration is not a string");
    const auto e = fromRawValue<E>(std::string_view(v.get_ref<const std::string&>()));
    if (!e)
        throw StoredFormError("unknown enumeration value");
    return *e;
}
template <typename E>
Json enumValue(E e)
{
    return Json(EnumNames<E>::names[size_t(e)]);
}
} // namespace stored

} // namespace davu
