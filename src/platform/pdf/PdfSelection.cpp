/*
 * Answers questions about selected text from a list of parts, each a page with index ranges into
 * that page's string. Text, boxes, lines and runs are worked out from the page at each call.
 * Ranges stay in the order given, neither sorted nor merged, and one that runs past the text is
 * cut at its end.
 */
#include "PdfSelection.h"

#include "base/PdfDocumentState.h"

namespace davu {

PdfSelection::PdfSelection(PdfPage page, QList<PdfTextRange> ranges)
{
    if (!page.isNull() && !ranges.isEmpty())
        m_parts.append(Part{std::move(page), std::move(ranges)});
}

// Goes by the text, so a selection that has parts but covers only whitespace is empty too.
bool PdfSelection::isEmpty() const
{
    return string().isEmpty();
}

QList<PdfPage> PdfSelection::pages() const
{
    QList<PdfPage> pages;
    for (const Part& part : m_parts)
        if (!pages.contains(part.page))
            pages.append(part.page);
    return pages;
}

// Ranges "ab" and "cd" give "ab\ncd"; after "ab\n" no second break is added. Trimming only decides
// emptiness: the text returned keeps its outer whitespace.
QString PdfSelection::string() const
{
    QString out;
    for (const Part& part : m_parts) {
        const QString text = part.page.string();
        for (const PdfTextRange& r : part.ranges) {
            if (!out.isEmpty() && !out.endsWith(QLatin1Char('\n')))
                out.append(QLatin1Char('\n'));
            out.append(text.mid(r.index, r.length));
        }
    }
    return out.trimmed().isEmpty() ? QString() : out;
}

QRectF PdfSelection::bounds(const PdfPage& page) const
{
    QRectF united;
    for (const Part& part : m_parts) {
        if (!(part.page == page))
            continue;
        auto text = part.page.text();
        for (const PdfTextRange& r : part.ranges)
            for (int i = r.index; i < r.index + r.length && i < text->boxes.size(); ++i)
                if (!text->boxes[i].isNull())
                    united = united.isNull() ? text->boxes[i] : united.united(text->boxes[i]);
    }
    return united;
}

QList<PdfSelection> PdfSelection::selectionsByLine() const
{
    QList<PdfSelection> lines;
    for (const Part& part : m_parts) {
        auto text = part.page.text();
        for (const PdfTextRange& r : part.ranges) {
            int start = r.index;
            const int end = std::min<int>(r.index + r.length, int(text->string.size()));
            while (start < end) {
                int stop = start;
                // With "ab\ncd" wholly selected, this yields {0,2}, then stops at once on the
                // break at 2, which is stepped over below, then yields {3,2}.
                while (stop < end && text->lines[stop] == text->lines[start] && text->string[stop] != QLatin1Char('\n'))
                    ++stop;
                if (stop > start)
                    lines.append(PdfSelection(part.page, {PdfTextRange{start, stop - start}}));
                start = stop == start ? stop + 1 : stop;
            }
        }
    }
    return lines;
}

QList<PdfTextRun> PdfSelection::runs() const
{
    QList<PdfTextRun> runs;
    for (const Part& part : m_parts) {
        auto text = part.page.text();
        for (const PdfTextRange& r : part.ranges) {
            const int end = std::min<int>(r.index + r.length, int(text->string.size()));
            for (int i = r.index; i < end; ++i) {
                const int style = text->styles[i];
                if (style < 0)
                    continue;
                PdfTextRun* last = runs.isEmpty() ? nullptr : &runs.last();
                const PdfPageText::Style& s = text->styleTable[style];
                // One unstyled character does not split a run: after {0,3}, a match at 4 passes (3
                // >= 3) and the length becomes 5. A match at 5 starts a new run.
                if (last && last->page == part.page && last->range.index + last->range.length >= i - 1
                    && last->fontName == s.font && last->fontSize == s.size && last->color.rgb() == QColor(QRgb(s.rgb)).rgb()) {
                    last->range.length = i + 1 - last->range.index;
                    continue;
                }
                runs.append(PdfTextRun{part.page, PdfTextRange{i, 1}, s.font, s.size, QColor(QRgb(s.rgb))});
            }
        }
    }
    return runs;
}

// A page may now stand in several parts; pages() lists it once, and bounds() unites them all.
void PdfSelection::add(const PdfSelection& other)
{
    m_parts.append(other.m_parts);
}

} // namespace davu
