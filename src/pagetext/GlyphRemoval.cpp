/*
 * Cuts glyphs out of a content stream by splicing bytes. removeGlyphsInRegions() flags glyphs by
 * box centre, gathers the flags under each operation's start offset, then copies the source
 * between operations and puts the output of rewriteShowOp() where a flagged operation stood.
 * Removed advances turn into TJ adjustments, so the text that follows keeps its place.
 */
#include "pagetext/GlyphRemoval.h"

#include "pdfraw/PDFRawObject.h"

#include <map>

namespace davu {

bool regionContains(const QRectF& region, const QPointF& p)
{
    // With regions spanning x 0 to 10 and 10 to 20, a centre at x = 10 counts only for the second.
    const QRectF r = region.normalized();
    return p.x() >= r.left() && p.x() < r.right() && p.y() >= r.top() && p.y() < r.bottom();
}

void flushHexRun(QByteArray& pending, std::vector<QByteArray>& elements)
{
    // Callers flush without checking, so an empty run must add nothing or stray <> elements would
    // appear in the array.
    if (pending.isEmpty())
        return;
    elements.push_back("<" + pending.toHex().toUpper() + ">");
    pending.clear();
}

QByteArray rewriteShowOp(const LocatedShowOp& op, const std::vector<bool>& flags, int& removedCounter)
{
    std::vector<QByteArray> parts;
    // TJ neither moves to the next line nor sets spacing, so what the original operator did before
    // showing its text is written out first. The spacing also stays in force for later operations.
    switch (op.kind.tag) {
    case ShowOpKindTag::plain:
        break;
    case ShowOpKindTag::nextLine:
        parts.push_back("T*");
        break;
    case ShowOpKindTag::nextLineWithSpacing:
        parts.push_back(formatPDFNumber(op.kind.aw) + " Tw");
        parts.push_back(formatPDFNumber(op.kind.ac) + " Tc");
        parts.push_back("T*");
        break;
    }

    std::vector<QByteArray> elements;
    QByteArray pending;
    double adjustment = 0;
    for (size_t i = 0; i < op.items.size(); ++i) {
        const ShowItem& item = op.items[i];
        if (const double* kern = std::get_if<double>(&item)) {
            flushHexRun(pending, elements);
            adjustment += *kern;
            continue;
        }
        const LocatedGlyph& glyph = std::get<LocatedGlyph>(item);
        const bool flagged = i < flags.size() && flags[i];
        if (!flagged) {
            // Both branches that change the adjustment flush first, so no bytes are pending when
            // it is nonzero and the number lands directly before this glyph.
            if (adjustment != 0) {
                elements.push_back(formatPDFNumber(adjustment));
                adjustment = 0;
            }
            pending += glyph.bytes;
        } else {
            flushHexRun(pending, elements);
            ++removedCounter;
            const double tw = glyph.isSpaceForTw ? op.wordSpacing : 0;
            // TJ subtracts its numbers, in thousandths of the font size, so a lost advance goes in
            // negative. Width 500 with character spacing 0.2 at size 10 gives -(500 + 0.2 * 1000 /
            // 10) = -520.
            adjustment -= glyph.widthGlyphSpace + (tw + op.charSpacing) * 1000 / op.fontSize;
        }
    }
    flushHexRun(pending, elements);
    // A trailing adjustment still matters: a following show operation starts where this one ends.
    if (adjustment != 0)
        elements.push_back(formatPDFNumber(adjustment));

    QByteArray tj = "[";
    for (size_t i = 0; i < elements.size(); ++i) {
        if (i)
            tj += ' ';
        tj += elements[i];
    }
    tj += "] TJ";
    parts.push_back(tj);

    QByteArray out;
    for (size_t i = 0; i < parts.size(); ++i) {
        if (i)
            out += ' ';
        out += parts[i];
    }
    return out;
}

GlyphRemovalResult removeGlyphsInRegions(const QByteArray& data, const std::vector<LocatedShowOp>& ops,
                                         const QList<QRectF>& regions)
{
    struct Retained {
        const LocatedShowOp* op;
        std::vector<bool> flags;
    };
    std::map<int64_t, Retained> retained;
    for (const LocatedShowOp& op : ops) {
        if (!op.fontSupported || op.items.empty())
            continue;
        std::vector<bool> flags(op.items.size(), false);
        bool any = false;
        for (size_t i = 0; i < op.items.size(); ++i) {
            const LocatedGlyph* g = std::get_if<LocatedGlyph>(&op.items[i]);
            if (!g || !g->rect || g->rect->isEmpty())
                continue;
            const QPointF centre = g->rect->center();
            for (const QRectF& region : regions) {
                if (regionContains(region, centre)) {
                    flags[i] = true;
                    any = true;
                    break;
                }
            }
        }
        if (!any)
            continue;
        auto it = retained.find(op.range.lowerBound);
        // Entries sharing a start offset are merged, so a glyph flagged in either goes and is
        // counted once. Flags pair up by index, which needs equal item counts; otherwise the later
        // entry replaces the earlier.
        if (it != retained.end() && it->second.flags.size() == flags.size()) {
            for (size_t i = 0; i < flags.size(); ++i)
                it->second.flags[i] = it->second.flags[i] || flags[i];
        } else {
            retained[op.range.lowerBound] = Retained{&op, std::move(flags)};
        }
    }
    if (retained.empty())
        return {data, 0};

    int counter = 0;
    QByteArray out;
    out.reserve(data.size());
    int64_t cursor = 0;
    // The map is ordered by start offset already.
    for (const auto& [start, r] : retained) {
        const QByteArray replacement = rewriteShowOp(*r.op, r.flags, counter);
        if (cursor < start)
            out.append(data.constData() + cursor, qsizetype(start - cursor));
        out += replacement;
        // The upper bound is the first byte after the operation. For a range of 10 to 20, bytes 0
        // to 9 are copied, the replacement follows, and copying resumes at byte 20.
        cursor = r.op->range.upperBound;
    }
    if (cursor < data.size())
        out.append(data.constData() + cursor, qsizetype(data.size() - cursor));
    return {out, counter};
}

} // namespace davu
