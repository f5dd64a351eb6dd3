#pragma once

#include <QtCore/QString>
#include <QtCore/QStringView>

#include <concepts>
#include <span>
#include <variant>

namespace davu {

// One argument of a printf-style catalog text: an integer for %d, a text for
// %@, a real number for %f.
class FormatArg {
public:
    template <std::integral T>
        requires(!std::same_as<T, bool> && !std::same_as<T, char>)
    FormatArg(T value) : m_value(static_cast<qint64>(value)) {}
    template <std::floating_point T>
    FormatArg(T value) : m_value(static_cast<double>(value)) {}
    FormatArg(const QString& text) : m_value(text) {}
    FormatArg(QStringView text) : m_value(text.toString()) {}
    FormatArg(const char* utf8) : m_value(QString::fromUtf8(utf8)) {}

    const std::variant<qint64, double, QString>& value() const { return m_value; }

private:
    std::variant<qint64, double, QString> m_value;
};

// printf-style formatting of catalog texts, independent of any locale.
// Placeholders: %d %i %u (integer), %@ (text), %f (real), %% (a percent sign),
// with flags "-+ 0", a width, a precision and the positional form %N$.
// A placeholder whose argument is missing or of the wrong kind is written out
// as it stands, so the fault shows instead of garbage.
class StringFormat {
public:
    StringFormat() = delete;

    static QString apply(const QString& format, std::span<const FormatArg> args);

    // True when both texts take the same arguments: the same numbers, each of
    // the same kind. A translation is only used when this holds against its
    // English default, so the code that fills it keeps working.
    static bool sameArguments(const QString& english, const QString& translation);
};

} // namespace davu
