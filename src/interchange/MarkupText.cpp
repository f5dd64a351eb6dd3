/*
 * Rebuilds the text under a set of quads by walking the page text one grapheme at a time and
 * keeping those whose bounds pass the test against the quads. The page's own selection can first
 * narrow the walk to a window of indexes. Blanks and line breaks are only remembered as a pending
 * separator, which is written when a later covered character follows.
 */
#include "interchange/MarkupText.h"

#include "model/ModelHelpers.h"
#include "platform/pdf/PdfPage.h"
#include "platform/pdf/PdfSelection.h"

#include <QTextBoundaryFinder>

#include <algorithm>

namespace davu {

namespace {

bool isLineBreak(char32_t c)
{
    return (c >= 0x0A && c <= 0x0D) || c == 0x85 || c == 0x2028 || c == 0x2029;
}

// Tabs are named separately because Unicode classes them as control characters, not as space
// separators.
bool isBlank(char32_t c)
{
    return c == u'\t' || QChar::category(c) == QChar::Separator_Space;
}

bool hasLineBreak(const QString& s)
{
    for (const char32_t c : s.toUcs4())
        if (isLineBreak(c))
            return true;
    return false;
}

QString trimmedOfBreaks(const QString& text)
{
    const QList<uint> units = text.toUcs4();
    qsizetype b = 0, e = units.size();
    auto skip = [](uint c) { return isBlank(c) || isLineBreak(c); };
    while (b < e && skip(units[b]))
        ++b;
    while (e > b && skip(units[e - 1]))
        --e;
    return QString::fromUcs4(reinterpret_cast<const char32_t*>(units.constData() + b), e - b);
}

} // namespace

bool containsNonWhitespace(const QString& text)
{
    for (const char32_t c : text.toUcs4())
        if (!isBlank(c))
            return true;
    return false;
}

std::pair<int, int> textSearchWindow(const PdfPage& page, const std::vector<QRectF>& rects, int length)
{
    QRectF u;
    for (const QRectF& r : rects)
        u = u.united(r);
    u.adjust(-7, -3, 7, 3);
    const PdfSelection selection = page.selection(u);
    // These start values describe an empty range, so if no usable part is found lo stays at or
    // above hi and the whole text is returned.
    int lo = length, hi = 0;
    for (const PdfSelection::Part& part : selection.parts()) {
        if (!(part.page == page))
            continue;
        for (const PdfTextRange& range : part.ranges) {
            if (range.index < 0 || range.length < 1)
                continue;
            lo = std::min(lo, range.index);
            hi = std::max(hi, range.index + range.length);
        }
    }
    if (lo >= hi)
        return {0, length};
    // The widening stops at the ends of the text. A range at index 10 of length 5 in a text of 100
    // gives start 9 and end 16, returned as (9, 7).
    const int start = std::max(lo - 1, 0);
    const int end = std::min(hi + 1, length);
    return {start, end - start};
}

QString textUnderQuads(const PdfPage& page, const std::vector<QRectF>& quads, bool useWindow)
{
    std::vector<QRectF> kept;
    for (const QRectF& q : quads) {
        // Normalising first keeps quads whose corners are reversed; only those without a positive
        // width and height drop out.
        const QRectF r = q.normalized();
        if (!r.isNull() && r.width() > 0 && r.height() > 0)
            kept.push_back(r);
    }
    if (kept.empty() || page.isNull())
        return {};
    const QString pageText = page.string();
    if (pageText.isEmpty())
        return {};
    QuadTextScanState state = quadTextScanStart(kept);
    const int length = int(pageText.size());
    const auto [start, count] = useWindow ? textSearchWindow(page, state.quads, length) : std::pair{0, length};
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, pageText);
    int i = start;
    while (i < start + count) {
        graphemes.setPosition(i);
        qsizetype next = graphemes.toNextBoundary();
        // toNextBoundary returns -1 when there is no further boundary; stepping one unit then
        // keeps the loop moving forward.
        if (next <= i)
            next = i + 1;
        const QString s = pageText.mid(i, next - i);
        // Line breaks must be tested before blanks, because containsNonWhitespace counts them as
        // content and they would be looked up as covered characters.
        if (hasLineBreak(s)) {
            // A line break replaces a pending space, but a space does not replace a pending break:
            // "a", space, break, space, "b" becomes "a", break, "b". Nothing is remembered before
            // the first covered character.
            if (!state.text.isEmpty())
                state.pendingSeparator = QStringLiteral("\n");
        } else if (!containsNonWhitespace(s)) {
            if (!state.text.isEmpty() && !state.pendingSeparator)
                state.pendingSeparator = QStringLiteral(" ");
        } else {
            const PdfSelection selection = page.selection(i, int(next - i));
            const QRectF b = selection.isEmpty() ? QRectF() : selection.bounds(page);
            if (!b.isNull() && b.width() > 0 && b.height() > 0 && rectsContainPoint(state.quads, b)) {
                // Characters outside the quads leave the pending separator alone, so covering
                // "one" and "three" in "one two three" gives "one three".
                if (state.pendingSeparator)
                    state.text += *state.pendingSeparator;
                state.text += s;
                state.pendingSeparator.reset();
            }
        }
        i = int(next);
    }
    return trimmedOfBreaks(state.text);
}

} // namespace davu
