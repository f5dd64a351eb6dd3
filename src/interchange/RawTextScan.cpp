/*
 * Searches and edits raw bytes, reporting a miss or a malformed number as an empty optional.
 * Patterns run over a Latin-1 view of the bytes, so a match's offsets can be used directly as
 * positions for find() and inserted().
 */
#include "interchange/RawTextScan.h"

#include <QHash>

#include <limits>

namespace davu::rawtext {

std::optional<QRegularExpressionMatch> firstMatch(const QString& pattern, const QByteArray& text, qsizetype from)
{
    // The same few patterns are used for every object of a file: compile each once per thread.
    thread_local QHash<QString, QRegularExpression> cache;
    auto it = cache.find(pattern);
    if (it == cache.end()) {
        // The cache is emptied whole once it holds 257 patterns; `it` is set anew by the insert
        // below.
        if (cache.size() > 256)
            cache.clear();
        it = cache.insert(pattern, QRegularExpression(pattern));
    }
    const QRegularExpression& re = *it;
    if (!re.isValid())
        return std::nullopt;
    auto m = re.match(view(text), from);
    if (!m.hasMatch())
        return std::nullopt;
    return m;
}

std::optional<int64_t> parseInt(QByteArrayView digits)
{
    if (digits.isEmpty())
        return std::nullopt;
    qsizetype i = 0;
    bool negative = false;
    if (digits[0] == '-' || digits[0] == '+') {
        negative = digits[0] == '-';
        i = 1;
    }
    if (i >= digits.size())
        return std::nullopt;
    // Accumulate negatively so INT64_MIN fits.
    int64_t value = 0;
    for (; i < digits.size(); ++i) {
        const char c = digits[i];
        if (c < '0' || c > '9')
            return std::nullopt;
        const int d = c - '0';
        // Tests before multiplying, since signed overflow is undefined. At -922337203685477580 a
        // digit 8 still fits and gives INT64_MIN, while a 9 is refused.
        if (value < (std::numeric_limits<int64_t>::min() + d) / 10)
            return std::nullopt;
        value = value * 10 - d;
    }
    if (!negative) {
        // INT64_MIN has no positive counterpart, so 9223372036854775808 is refused though the same
        // digits after a minus are accepted.
        if (value == std::numeric_limits<int64_t>::min())
            return std::nullopt;
        value = -value;
    }
    return value;
}

std::optional<qsizetype> find(const QByteArray& bytes, QByteArrayView needle, qsizetype from)
{
    // QByteArray would count a negative start from the end; here it finds nothing.
    if (from < 0 || from > bytes.size())
        return std::nullopt;
    const qsizetype i = bytes.indexOf(needle, from);
    if (i < 0)
        return std::nullopt;
    return i;
}

std::optional<qsizetype> findLast(const QByteArray& bytes, QByteArrayView needle)
{
    const qsizetype i = bytes.lastIndexOf(needle);
    if (i < 0)
        return std::nullopt;
    return i;
}

QByteArray inserted(const QByteArray& bytes, qsizetype position, const QByteArray& insert)
{
    QByteArray out = bytes;
    out.insert(position, insert);
    return out;
}

bool isPdfWhitespace(char c)
{
    return c == ' ' || c == '\n' || c == '\r' || c == '\t' || c == '\f' || c == '\0';
}

} // namespace davu::rawtext
