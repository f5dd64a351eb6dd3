/*
 * Reads a page's text layer into editable blocks and finds the block under a point.
 * extractTextBlocks selects the whole page, splits the selection by line, gives each line styled
 * runs through makeLineAttributedText and a baseline through lineBaseline, and passes the result
 * to groupLinesIntoBlocks. Run fonts come from resolvePageFont, which takes the PDF font name
 * apart and looks for an installed family. Ranges are indexes into page.string(), so runs and page
 * must belong together.
 */
#include "pagetext/PageTextExtraction.h"

#include "platform/pdf/PdfPage.h"
#include "platform/pdf/PdfSelection.h"

#include <QFontDatabase>
#include <QHash>

#include <cmath>

namespace davu {

namespace {

// An installed family a page's font name stands for: PDF names drop the
// spaces of the family ("DejaVuSerif" is "DejaVu Serif"). None when no
// installed family matches.
QString installedFamily(const QString& name)
{
    // Built once, on the first call, so families added later are not found. When two families give
    // the same key, the later one replaces the earlier.
    static const QHash<QString, QString> byKey = [] {
        QHash<QString, QString> keys;
        for (const QString& family : QFontDatabase::families()) {
            QString key = family.toLower();
            key.remove(QLatin1Char(' '));
            keys.insert(key, family);
        }
        return keys;
    }();
    QString key = name.toLower();
    key.remove(QLatin1Char(' '));
    // An unknown key gives an empty string, which callers test for.
    return byKey.value(key);
}

// The baseline of a line of horizontal text: where its first glyph sits.
// None for text that runs up or down the page.
std::optional<double> lineBaseline(const PdfPage& page, const PdfSelection& line, double lineHeight)
{
    std::optional<QPointF> first;
    QPointF last;
    const QString string = page.string();
    for (const PdfSelection::Part& part : line.parts()) {
        for (const PdfTextRange& range : part.ranges) {
            for (int i = range.index; i < range.index + range.length && i < string.size(); ++i) {
                // Spaces and characters without bounds are skipped, so that only glyphs with a
                // place on the page decide the baseline.
                if (string[i].isSpace() || page.characterBounds(i).isNull())
                    continue;
                last = page.characterOrigin(i);
                if (!first)
                    first = last;
            }
        }
    }
    if (!first || std::abs(last.y() - first->y()) > 0.5 * lineHeight)
        return std::nullopt;
    return first->y();
}

} // namespace

QFont resolvePageFont(const QString& fontName, double pointSize)
{
    QString name = fontName;
    if (const qsizetype plus = name.indexOf(QLatin1Char('+')); plus >= 0)
        name = name.mid(plus + 1);
    // Bold and italic are read from the full name, because the family below loses everything after
    // the hyphen. "ABCDEF+DejaVuSerif-Bold" gives the family "DejaVuSerif", matched to "DejaVu
    // Serif" if installed, and bold set.
    const QString lower = name.toLower();
    QString family = name.section(QLatin1Char('-'), 0, 0, QString::SectionSkipEmpty);
    if (family.isEmpty())
        family = name;
    if (const QString installed = installedFamily(family); !installed.isEmpty())
        family = installed;
    QFont font(family);
    // Qt rejects point sizes of zero or less, so a missing size becomes 12.
    font.setPointSizeF(pointSize > 0 ? pointSize : 12);
    font.setBold(lower.contains(QLatin1String("bold")));
    font.setItalic(lower.contains(QLatin1String("italic")) || lower.contains(QLatin1String("oblique")));
    return font;
}

AttributedText makeLineAttributedText(const PdfPage& page, const QList<PdfTextRun>& runs, const QString& text,
                                      const QFont& fallbackFont)
{
    AttributedText out;
    if (runs.isEmpty()) {
        out.append(TextRun{text, fallbackFont, Qt::black});
        return out;
    }
    const QString pageString = page.string();
    int previousEnd = -1;
    for (const PdfTextRun& run : runs) {
        // The fallback is used only when both name and size are missing. A run with a name but no
        // size still goes through resolvePageFont and gets 12 points.
        QFont font = run.fontName.isEmpty() && run.fontSize <= 0 ? fallbackFont
                                                                : resolvePageFont(run.fontName, run.fontSize);
        const QColor color = run.color.isValid() ? run.color : QColor(Qt::black);
        // Characters the page draws without a style (the spaces a reader puts
        // between words) sit between runs; they take the previous run's style.
        if (previousEnd >= 0 && run.range.index > previousEnd && !out.runs.isEmpty()) {
            // A run over indexes 0 to 4 sets previousEnd to 5; if the next starts at 6, the one
            // character at 5 is added here in the earlier run's style.
            const TextRun& last = out.runs.last();
            out.append(TextRun{pageString.mid(previousEnd, run.range.index - previousEnd), last.font, last.color});
        }
        out.append(TextRun{pageString.mid(run.range.index, run.range.length), font, color});
        previousEnd = run.range.index + run.range.length;
    }
    return trimAttributedWhitespace(out);
}

QList<PageTextBlock> extractTextBlocks(const PdfPage& page, int pageIndex)
{
    const int count = page.isNull() ? 0 : page.numberOfCharacters();
    if (count < 1)
        return {};
    const PdfSelection all = page.selection(0, count);
    if (all.isEmpty())
        return {};
    QList<EditableLine> lines;
    for (const PdfSelection& lineSelection : all.selectionsByLine()) {
        const QString text = lineSelection.string().trimmed();
        if (text.isEmpty())
            continue;
        const QRectF rect = lineSelection.bounds(page);
        if (rect.width() <= 1 || rect.height() <= 1)
            continue;
        EditableLine line{rect, text, QFont(), Qt::black};
        // A provisional size from the line's height: 20 high gives 15 points, 6 high gives the
        // minimum of 6. It serves as the fallback for unstyled runs and is replaced below by the
        // first run's font, whose size then decides whether lines join.
        line.font.setPointSizeF(std::max(0.75 * rect.height(), 6.0));
        line.attributed = makeLineAttributedText(page, lineSelection.runs(), text, line.font);
        if (!line.attributed.isEmpty()) {
            line.font = line.attributed.runs.first().font;
            line.color = line.attributed.runs.first().color;
        }
        line.baseline = lineBaseline(page, lineSelection, rect.height());
        lines.append(line);
    }
    return groupLinesIntoBlocks(lines, pageIndex, false, std::nullopt);
}

std::optional<qsizetype> blockAt(const QList<PageTextBlock>& blocks, const QPointF& point, double tolerance)
{
    // Grown rectangles of close blocks can both hold the point; the lower index wins, which is the
    // earlier block in reading order.
    for (qsizetype i = 0; i < blocks.size(); ++i) {
        if (blocks[i].pageRect.adjusted(-tolerance, -tolerance, tolerance, tolerance).contains(point))
            return i;
    }
    return std::nullopt;
}

} // namespace davu
