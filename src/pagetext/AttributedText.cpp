/*
 * Works on text held as styled runs, with positions counted in UTF-16 units across run borders.
 * Slicing and joining go through append(), which skips empty runs and merges equal neighbours.
 * Trimming finds its bounds on the joined string and lets mid() cut the runs.
 */
#include "pagetext/AttributedText.h"

#include <cmath>

namespace davu {

QString AttributedText::string() const
{
    QString s;
    for (const TextRun& run : runs)
        s += run.text;
    return s;
}

qsizetype AttributedText::length() const
{
    qsizetype n = 0;
    for (const TextRun& run : runs)
        n += run.text.size();
    return n;
}

const TextRun& AttributedText::runAt(qsizetype index) const
{
    for (const TextRun& run : runs) {
        if (index < run.text.size())
            return run;
        index -= run.text.size();
    }
    // Reached when index is at or past the end; runs must not be empty.
    return runs.last();
}

AttributedText AttributedText::mid(qsizetype from, qsizetype to) const
{
    AttributedText out;
    out.lineSpacing = lineSpacing;
    qsizetype start = 0;
    for (const TextRun& run : runs) {
        const qsizetype end = start + run.text.size();
        // Clips the range to this run: for "abc" and "def", mid(2, 5) takes "c" from the first and
        // "de" from the second.
        const qsizetype a = std::max(from, start);
        const qsizetype b = std::min(to, end);
        if (a < b)
            out.append(TextRun{run.text.mid(a - start, b - a), run.font, run.color});
        start = end;
    }
    return out;
}

void AttributedText::append(const TextRun& run)
{
    if (run.text.isEmpty())
        return;
    if (!runs.isEmpty() && runs.last().font == run.font && runs.last().color == run.color) {
        runs.last().text += run.text;
        return;
    }
    runs.append(run);
}

void AttributedText::append(const AttributedText& text)
{
    for (const TextRun& run : text.runs)
        append(run);
}

AttributedText scaleAttributedText(const AttributedText& text, double factor)
{
    AttributedText out = text;
    for (TextRun& run : out.runs) {
        // A font sized in pixels reports -1, which a positive factor keeps negative, so the check
        // leaves it unscaled.
        const double size = run.font.pointSizeF() * factor;
        if (std::isfinite(size) && size > 0)
            run.font.setPointSizeF(size);
    }
    if (out.lineSpacing)
        *out.lineSpacing *= factor;
    return out;
}

namespace {

bool isTrimmable(QChar c)
{
    return !c.isSurrogate() && (c.isSpace() || c == QChar(0x2028) || c == QChar(0x2029));
}

} // namespace

AttributedText trimAttributedWhitespace(const AttributedText& text)
{
    const QString s = text.string();
    qsizetype from = 0;
    while (from < s.size() && isTrimmable(s[from]))
        ++from;
    qsizetype to = s.size();
    // Stopping at from makes both ends meet for all-blank text, and mid() then returns no runs.
    while (to > from && isTrimmable(s[to - 1]))
        --to;
    if (from == 0 && to == s.size())
        return text;
    return text.mid(from, to);
}

} // namespace davu
