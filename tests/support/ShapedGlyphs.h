#pragma once

#include <QFont>
#include <QGlyphRun>
#include <QString>
#include <QTextLayout>

namespace davu::test {

// How many glyphs `text` is set in, in one line of `font`: fewer than its
// characters where the font joins letters (a ligature).
inline qsizetype shapedGlyphCount(const QFont& font, const QString& text)
{
    QTextLayout layout(text, font);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    qsizetype count = 0;
    for (const QGlyphRun& run : layout.glyphRuns())
        count += run.glyphIndexes().size();
    return count;
}

} // namespace davu::test
