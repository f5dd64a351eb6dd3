/*
 * Fills printf-like placeholders from typed arguments and checks whether two formats take the same
 * ones. Both jobs read placeholders through parsePlaceholder, so the check and the output agree on
 * what counts as one. For output, render matches the placeholder's kind with the argument's type
 * and passes it to a formatter, and pad adds sign and width last. A mismatch never reads a wrong
 * type: the placeholder stays in the text as written and a warning is logged.
 */
#include "strings/StringFormat.h"

#include <QtCore/QDebug>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <optional>

namespace davu {
namespace {

enum class ArgKind { Integer, Text, Real };

// Widths and precisions above this are taken as this: a bad table must not be
// able to ask for gigabytes of padding.
constexpr int kMaxWidth = 1024;

struct Placeholder {
    qsizetype begin = 0; // index of '%'
    qsizetype end = 0;   // one past the conversion character
    int position = 0;    // explicit argument number (1-based), 0 when sequential
    bool leftAlign = false;
    bool plusSign = false;
    bool spaceSign = false;
    bool zeroPad = false;
    int width = 0;
    // -1 means that no precision was given, which differs from an explicit 0.
    int precision = -1;
    QChar conversion;
    ArgKind kind = ArgKind::Integer;
};

// Moves i past the digits and returns 0 when there are none, so a caller that must tell "0" from
// nothing compares the index. Limiting the value at each digit keeps a long run from overflowing
// int.
int readNumber(const QString& s, qsizetype& i)
{
    int value = 0;
    while (i < s.size() && s[i].isDigit() && s[i].unicode() < 128) {
        value = std::min(value * 10 + (s[i].unicode() - '0'), kMaxWidth);
        ++i;
    }
    return value;
}

// Parses the placeholder that starts at the '%' at index `at`. Returns nothing
// when the text there is not a placeholder (it is then ordinary text).
std::optional<Placeholder> parsePlaceholder(const QString& s, qsizetype at)
{
    Placeholder p;
    p.begin = at;
    qsizetype i = at + 1;

    qsizetype digitsStart = i;
    // Digits after '%' may be an argument number or a width, and only a following '$' tells.
    // "%2$d" sets position 2; for "%20d" the index goes back and the digits are read again as
    // flags and width.
    int number = readNumber(s, i);
    if (i > digitsStart && i < s.size() && s[i] == u'$' && number > 0) {
        p.position = number;
        ++i;
    } else {
        i = digitsStart;
    }

    // Flags are read before the width, so the 0 in "%05d" means zero padding and the width is 5.
    for (; i < s.size(); ++i) {
        const QChar c = s[i];
        if (c == u'-') p.leftAlign = true;
        else if (c == u'+') p.plusSign = true;
        else if (c == u' ') p.spaceSign = true;
        else if (c == u'0') p.zeroPad = true;
        else break;
    }
    p.width = readNumber(s, i);
    if (i < s.size() && s[i] == u'.') {
        ++i;
        // A dot without digits, as in "%.f", gives precision 0.
        p.precision = readNumber(s, i);
    }
    // Length modifiers change nothing here: every integer is 64-bit.
    while (i < s.size() && (s[i] == u'h' || s[i] == u'l' || s[i] == u'q' || s[i] == u'z'
                            || s[i] == u'j' || s[i] == u't' || s[i] == u'L'))
        ++i;
    if (i >= s.size())
        return std::nullopt;

    p.conversion = s[i];
    switch (p.conversion.unicode()) {
    case 'd': case 'i': case 'u': p.kind = ArgKind::Integer; break;
    case '@': p.kind = ArgKind::Text; break;
    case 'f': case 'F': p.kind = ArgKind::Real; break;
    default: return std::nullopt;
    }
    p.end = i + 1;
    return p;
}

// Zeros go between sign and digits, so -42 in "%06d" becomes "-00042"; spaces go before the sign.
// Left alignment wins over zero padding.
QString pad(QString sign, QString body, const Placeholder& p, bool zeroAllowed)
{
    const qsizetype length = sign.size() + body.size();
    if (length >= p.width)
        return sign + body;
    const QString fill(p.width - length, QChar(u' '));
    if (p.leftAlign)
        return sign + body + fill;
    if (p.zeroPad && zeroAllowed)
        return sign + QString(p.width - length, QChar(u'0')) + body;
    return fill + sign + body;
}

QString signOf(bool negative, const Placeholder& p)
{
    if (negative) return QStringLiteral("-");
    if (p.plusSign) return QStringLiteral("+");
    if (p.spaceSign) return QStringLiteral(" ");
    return {};
}

QString formatInteger(qint64 value, const Placeholder& p)
{
    const bool negative = value < 0;
    // Negating in unsigned arithmetic also works for the smallest qint64, whose magnitude
    // 9223372036854775808 doesn't fit a signed value.
    const quint64 magnitude = negative ? quint64(0) - quint64(value) : quint64(value);
    QString digits = QString::number(magnitude);
    // The precision is a minimum number of digits: 7 with "%.3d" gives "007", and 0 with "%.0d"
    // gives no digits at all.
    if (p.precision >= 0) {
        if (p.precision == 0 && magnitude == 0)
            digits.clear();
        else if (digits.size() < p.precision)
            digits.prepend(QString(p.precision - digits.size(), QChar(u'0')));
    }
    // As in C, a precision turns zero padding off for integers.
    return pad(signOf(negative, p), digits, p, p.precision < 0);
}

QString formatReal(double value, const Placeholder& p)
{
    const bool upper = p.conversion == u'F';
    if (std::isnan(value))
        return pad({}, upper ? QStringLiteral("NAN") : QStringLiteral("nan"), p, false);
    // signbit also sees the sign of negative zero, so -0.0 prints as "-0.000000"; value < 0 would
    // miss it.
    const bool negative = std::signbit(value);
    if (std::isinf(value))
        return pad(signOf(negative, p), upper ? QStringLiteral("INF") : QStringLiteral("inf"), p, false);
    // QString::number always writes the C locale's form.
    const QString body = QString::number(std::fabs(value), 'f', p.precision < 0 ? 6 : p.precision);
    return pad(signOf(negative, p), body, p, true);
}

QString formatText(const QString& value, const Placeholder& p)
{
    // For text the precision is a maximum length, counted in UTF-16 units.
    const QString body = p.precision >= 0 ? value.left(p.precision) : value;
    return pad({}, body, p, false);
}

// Whole numbers are accepted where a real is wanted, but a real is not cut down to an integer and
// numbers are not turned into text. An empty result means that the types don't fit.
std::optional<QString> render(const Placeholder& p, const FormatArg& arg)
{
    const auto& v = arg.value();
    switch (p.kind) {
    case ArgKind::Integer:
        if (const auto* i = std::get_if<qint64>(&v)) return formatInteger(*i, p);
        break;
    case ArgKind::Real:
        if (const auto* d = std::get_if<double>(&v)) return formatReal(*d, p);
        if (const auto* i = std::get_if<qint64>(&v)) return formatReal(double(*i), p);
        break;
    case ArgKind::Text:
        if (const auto* t = std::get_if<QString>(&v)) return formatText(*t, p);
        break;
    }
    return std::nullopt;
}

struct Signature {
    bool valid = true;
    std::map<int, ArgKind> kinds;
};

// Numbers sequential placeholders from 1, so "%d %@" and "%2$@ %1$d" both yield 1 = Integer, 2 =
// Text and compare as equal. One argument may be used repeatedly, but only with the same kind.
Signature signatureOf(const QString& s)
{
    Signature sig;
    bool positional = false;
    bool sequential = false;
    int next = 1;
    for (qsizetype i = 0; i < s.size(); ++i) {
        if (s[i] != u'%') continue;
        if (i + 1 < s.size() && s[i + 1] == u'%') { ++i; continue; }
        const auto p = parsePlaceholder(s, i);
        if (!p) continue;
        const int number = p->position > 0 ? p->position : next++;
        (p->position > 0 ? positional : sequential) = true;
        const auto [it, inserted] = sig.kinds.emplace(number, p->kind);
        if (!inserted && it->second != p->kind)
            sig.valid = false;
        // Stops on the last character of the placeholder because the loop adds one more.
        i = p->end - 1;
    }
    // Mixing both forms leaves it unclear which argument a placeholder takes.
    if (positional && sequential)
        sig.valid = false;
    return sig;
}

} // namespace

QString StringFormat::apply(const QString& format, std::span<const FormatArg> args)
{
    QString out;
    out.reserve(format.size() + 16);
    std::size_t next = 0;
    qsizetype i = 0;
    while (i < format.size()) {
        const QChar c = format[i];
        if (c != u'%') {
            out += c;
            ++i;
            continue;
        }
        if (i + 1 < format.size() && format[i + 1] == u'%') {
            out += u'%';
            i += 2;
            continue;
        }
        const auto p = parsePlaceholder(format, i);
        // Only the '%' is copied and scanning goes on with the next character, so "5% of" stays as
        // it is. "50% done" does not: "% d" reads as a space flag and a conversion, so a literal
        // sign there must be written "%%".
        if (!p) {
            out += c;
            ++i;
            continue;
        }
        // Only placeholders without a number advance next. An index past the arguments leaves text
        // empty.
        const std::size_t index = p->position > 0 ? std::size_t(p->position - 1) : next++;
        std::optional<QString> text;
        if (index < args.size())
            text = render(*p, args[index]);
        if (text) {
            out += *text;
        } else {
            const QString written = format.mid(p->begin, p->end - p->begin);
            qWarning() << "format placeholder" << written << "has no fitting argument in" << format;
            out += written;
        }
        // Continues in the format, never in the inserted text, so a '%' inside an argument is not
        // interpreted.
        i = p->end;
    }
    return out;
}

// A translation may reorder or repeat arguments, but leaving one out, adding one or changing its
// kind makes the maps differ.
bool StringFormat::sameArguments(const QString& english, const QString& translation)
{
    const Signature a = signatureOf(english);
    const Signature b = signatureOf(translation);
    return a.valid && b.valid && a.kinds == b.kinds;
}

} // namespace davu
