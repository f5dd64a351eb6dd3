#include "pdfraw/DrawnGlyphs.h"

#include <QGlyphRun>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

namespace davu {

namespace {

// Characters that draw nothing of their own (tabs, line separators, soft
// hyphens, joiners) and are left out of a glyph's text.
bool drawsNothing(QChar c)
{
    const QChar::Category category = c.category();
    return category == QChar::Other_Control || category == QChar::Other_Format || category == QChar::Separator_Line
           || category == QChar::Separator_Paragraph;
}

} // namespace

DrawnGlyphs::DrawnGlyphs(const QTextDocument& document)
{
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        const QTextLayout* layout = block.layout();
        if (!layout)
            continue;
        const QString text = block.text();
        for (int l = 0; l < layout->lineCount(); ++l) {
            const QTextLine line = layout->lineAt(l);
            for (const QGlyphRun& run : line.glyphRuns()) {
                const int font = fontIndex(run.rawFont());
                for (quint32 index : run.glyphIndexes())
                    m_sequence.push_back(Glyph{font, index});
            }
            // Which glyph each character is drawn with: one glyph standing
            // alone for consecutive characters is one cluster.
            struct Cluster {
                Glyph glyph;
                QPointF position;
                QString text;
            };
            std::optional<Cluster> open;
            const auto close = [this, &open] {
                if (!open)
                    return;
                auto [it, added] = m_text.try_emplace(open->glyph, open->text);
                if (!added && it->second != open->text)
                    it->second.reset();
                open.reset();
            };
            const int end = line.textStart() + line.textLength();
            for (int i = line.textStart(); i < end && i < text.size(); ++i) {
                const QList<QGlyphRun> runs = line.glyphRuns(i, 1);
                const bool single = runs.size() == 1 && runs.front().glyphIndexes().size() == 1;
                if (!single) {
                    // Several glyphs for this character, or none: it adds to
                    // no glyph's text.
                    if (!runs.isEmpty())
                        close();
                    continue;
                }
                const Glyph glyph{fontIndex(runs.front().rawFont()), runs.front().glyphIndexes().front()};
                const QPointF position = runs.front().positions().front();
                if (open && (open->glyph != glyph || open->position != position))
                    close();
                if (!open)
                    open = Cluster{glyph, position, QString()};
                if (!drawsNothing(text[i]))
                    open->text += text[i];
            }
            close();
        }
    }
    // A glyph that stands for nothing visible keeps the font's own reading.
    for (auto& [glyph, text] : m_text) {
        if (text && text->isEmpty())
            text.reset();
    }
}

std::optional<QString> DrawnGlyphs::text(const Glyph& glyph) const
{
    const auto it = m_text.find(glyph);
    return it == m_text.end() ? std::nullopt : it->second;
}

int DrawnGlyphs::fontIndex(const QRawFont& font)
{
    for (size_t i = 0; i < m_fonts.size(); ++i) {
        if (m_fonts[i] == font)
            return int(i);
    }
    m_fonts.push_back(font);
    return int(m_fonts.size() - 1);
}

} // namespace davu
