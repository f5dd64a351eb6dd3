#include "pages/SearchMatching.h"

#include "strings/SearchFolding.h"

namespace davu::SearchMatching {

namespace {

// The folded form of one character (one or two UTF-16 units).
QString foldUnit(const QString& piece, bool matchDiacritics)
{
    if (!matchDiacritics) {
        // Eth is written for the stroked D; the shared folding leaves it be.
        if (piece == QChar(0x00D0) || piece == QChar(0x00F0))
            return QStringLiteral("d");
        return foldForSearch(piece);
    }
    QString folded = piece.toCaseFolded();
    // Ð and Đ look alike and are typed for one another.
    folded.replace(QChar(0x00F0), QChar(0x0111));
    return folded;
}

struct FoldedText {
    QString text;
    QList<int> origin; // for each folded unit, where its character starts
    QList<int> originEnd; // and where that character (with trailing marks) ends
};

FoldedText fold(const QString& text, bool matchDiacritics)
{
    FoldedText out;
    out.text.reserve(text.size());
    out.origin.reserve(text.size());
    out.originEnd.reserve(text.size());
    int i = 0;
    while (i < text.size()) {
        int len = (text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) ? 2 : 1;
        int end = i + len;
        // Combining marks after a base letter belong to it: a match on the
        // letter selects them too.
        while (!matchDiacritics && end < text.size() && text.at(end).category() == QChar::Mark_NonSpacing)
            ++end;
        const char16_t unit = text.at(i).unicode();
        if (unit < 0x80 && end == i + 1) {
            // Plain ASCII, most of any page: folding is lower-casing.
            out.text.append(QChar(unit >= 'A' && unit <= 'Z' ? unit + 32 : unit));
            out.origin.append(i);
            out.originEnd.append(end);
            i = end;
            continue;
        }
        const QString piece = foldUnit(text.mid(i, len), matchDiacritics);
        for (const QChar c : piece) {
            out.text.append(c);
            out.origin.append(i);
            out.originEnd.append(end);
        }
        i = end;
    }
    return out;
}

} // namespace

QList<TextMatch> findAll(const QString& text, const QString& query, bool matchDiacritics)
{
    QList<TextMatch> matches;
    const QString trimmed = query.trimmed();
    if (trimmed.isEmpty() || text.isEmpty())
        return matches;
    const QString needle = fold(trimmed, matchDiacritics).text;
    if (needle.isEmpty())
        return matches;
    const FoldedText hay = fold(text, matchDiacritics);
    qsizetype from = 0;
    while (from < hay.text.size()) {
        const qsizetype hit = hay.text.indexOf(needle, from);
        if (hit < 0)
            break;
        const int start = hay.origin[hit];
        const int end = hay.originEnd[hit + needle.size() - 1];
        matches.append({start, end - start});
        from = hit + needle.size();
    }
    return matches;
}

QString makeSearchSnippet(const QString& text, const TextMatch& match)
{
    const int total = int(text.size());
    const int start = std::max(match.location - 32, 0);
    const int end = std::min(match.location + match.length + 40, total);
    QString out;
    if (match.location - 32 >= 1)
        out += QChar(0x2026);
    QString body = text.mid(start, std::max(end - start, 0));
    body.replace(QChar(0x000A), QChar(0x0020));
    out += body;
    if (end < total)
        out += QChar(0x2026);
    return out;
}

std::optional<int> step(std::optional<int> current, int delta, int count)
{
    if (count <= 0)
        return std::nullopt;
    if (!current)
        return delta >= 1 ? 0 : count - 1;
    return ((*current + delta) % count + count) % count;
}

} // namespace davu::SearchMatching
