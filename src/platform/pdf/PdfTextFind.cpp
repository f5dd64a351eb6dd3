// Text found on a document's pages, its case and marks folded as asked
// (PdfTextFind.h).
#include "PdfTextFind.h"

#include "PdfPage.h"
#include "PdfSelection.h"

namespace davu::detail {
namespace {

// Folded text with, per folded unit, the index of the original unit it came from.
struct Folded {
    QString text;
    QList<int> origin;
};

Folded fold(const QString& text, const PdfFindOptions& options)
{
    Folded out;
    for (int i = 0; i < text.size(); ++i) {
        QString piece(text[i]);
        if (text[i].isHighSurrogate() && i + 1 < text.size())
            piece.append(text[++i]);
        // For a surrogate pair, i already stands on the low half, so the origin steps back to the
        // high one.
        const int from = piece.size() == 2 ? i - 1 : i;
        if (options.diacriticInsensitive) {
            QString plain;
            // Decomposition splits é into e and a mark, and only the e stays; a lone mark leaves
            // nothing.
            for (QChar c : piece.normalized(QString::NormalizationForm_KD))
                if (c.category() != QChar::Mark_NonSpacing && c.category() != QChar::Mark_SpacingCombining
                    && c.category() != QChar::Mark_Enclosing)
                    plain.append(c);
            piece = plain;
        }
        if (options.caseInsensitive)
            piece = piece.toCaseFolded();
        // One character can yield several units with the same origin: a ligature ﬁ at 3, once
        // decomposed, gives f and i, both from 3.
        for (QChar c : piece) {
            out.text.append(c);
            out.origin.append(from);
        }
    }
    return out;
}

} // namespace

QList<PdfSelection> findString(const PdfDocument& document, const QString& text, const PdfFindOptions& options)
{
    QList<PdfSelection> found;
    const Folded needle = fold(text, options);
    // Text of marks alone can fold to nothing, and the search below would then match without ever
    // advancing.
    if (needle.text.isEmpty())
        return found;
    const int count = document.pageCount();
    for (int p = 0; p < count; ++p) {
        const PdfPage page = document.page(p);
        const QString original = page.string();
        const Folded hay = fold(original, options);
        // Steps past the whole match, so hits never overlap: aa in aaaa is found at 0 and 2.
        for (qsizetype at = hay.text.indexOf(needle.text); at >= 0;
             at = hay.text.indexOf(needle.text, at + needle.text.size())) {
            const int first = hay.origin[at];
            const qsizetype lastFolded = at + needle.text.size() - 1;
            int last = hay.origin[lastFolded];
            // The origin names the high half, so a match ending in a pair at 4 and 5 must stretch
            // to 5.
            if (last < original.size() && original[last].isHighSurrogate())
                ++last;
            found.append(page.selection(first, last - first + 1));
        }
    }
    return found;
}

} // namespace davu::detail
