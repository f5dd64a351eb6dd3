/*
 * Turns page texts typed by a user, 1-based and inclusive, into 0-based page indexes. Both range
 * parsers cut the text at commas; parseSplitRanges hands each piece to parsePageRange, which
 * gathers through addPiece into one sorted set. Order and repeats therefore vanish within a list,
 * while groups keep the order typed and may overlap. One bad piece rejects the whole text instead
 * of being skipped.
 */
#include "doctools/PageRanges.h"

#include <set>

namespace davu {
namespace {

// Spaces and tabs only: line breaks are not blanks in a range text.
QString trimBlanks(const QString& text)
{
    qsizetype from = 0;
    qsizetype to = text.size();
    auto blank = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); };
    while (from < to && blank(text[from]))
        ++from;
    while (to > from && blank(text[to - 1]))
        --to;
    return text.mid(from, to - from);
}

bool addPiece(const QString& piece, int pageCount, std::set<int>& out)
{
    // Each minus sign counts as the range dash, so "-3" becomes an empty part and "3", and fails
    // on the empty one.
    const QStringList parts = piece.split(QLatin1Char('-'));
    if (parts.size() == 1) {
        const auto n = parseWholeNumber(trimBlanks(parts[0]));
        if (!n || *n < 1 || *n > pageCount)
            return false;
        out.insert(int(*n - 1));
        return true;
    }
    if (parts.size() != 2)
        return false;
    const auto a = parseWholeNumber(trimBlanks(parts[0]));
    const auto b = parseWholeNumber(trimBlanks(parts[1]));
    // The bounds are tested while the numbers are still 64-bit, so the narrowing to int below
    // cannot cut a value. A descending "5-3" is refused, not turned round.
    if (!a || !b || *a < 1 || *b < 1 || *a > pageCount || *b > pageCount || *a > *b)
        return false;
    for (qint64 i = *a; i <= *b; ++i)
        out.insert(int(i - 1));
    return true;
}

} // namespace

std::optional<qint64> parseWholeNumber(const QString& text)
{
    qsizetype i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-'))) {
        negative = text[i] == QLatin1Char('-');
        ++i;
    }
    if (i >= text.size())
        return std::nullopt;
    // Magnitude as unsigned so that the lowest 64-bit value still fits.
    quint64 value = 0;
    const quint64 limit = negative ? quint64(1) << 63 : (quint64(1) << 63) - 1;
    for (; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
        const quint64 digit = quint64(c.unicode() - '0');
        // Tests value * 10 + digit against the limit without forming the product, which could
        // wrap. At value 922337203685477580 a digit 7 passes and 8 is refused; after a minus sign
        // 8 passes too.
        if (value > (limit - digit) / 10)
            return std::nullopt;
        value = value * 10 + digit;
    }
    return negative ? qint64(0 - value) : qint64(value);
}

std::optional<QList<int>> parsePageRange(const QString& text, int pageCount)
{
    const QString trimmed = trimBlanks(text);
    if (trimmed.isEmpty()) {
        QList<int> all;
        for (int i = 0; i < pageCount; ++i)
            all.append(i);
        return all;
    }
    std::set<int> indexes;
    for (const QString& raw : trimmed.split(QLatin1Char(','))) {
        const QString piece = trimBlanks(raw);
        if (piece.isEmpty() || !addPiece(piece, pageCount, indexes))
            return std::nullopt;
    }
    return QList<int>(indexes.begin(), indexes.end());
}

std::optional<QList<QList<int>>> parseSplitRanges(const QString& text, int pageCount)
{
    if (trimBlanks(text).isEmpty())
        return std::nullopt;
    QList<QList<int>> groups;
    for (const QString& piece : text.split(QLatin1Char(','))) {
        // parsePageRange takes a blank text as every page, so the gap in "1,,3" has to be refused
        // before the call.
        if (trimBlanks(piece).isEmpty())
            return std::nullopt;
        const auto group = parsePageRange(piece, pageCount);
        if (!group)
            return std::nullopt;
        groups.append(*group);
    }
    return groups;
}

} // namespace davu
