#pragma once

#include <QColor>
#include <QFont>
#include <QList>
#include <QString>
#include <optional>

namespace davu {

// A stretch of text in one font and one colour. The font's point size is the
// size in the unit of the text that holds the run (page points for page text,
// view points inside the inline editor).
struct TextRun {
    QString text;
    QFont font;
    QColor color = Qt::black;

    bool operator==(const TextRun&) const = default;
};

// Styled text: runs in order, with one paragraph style (the extra space
// between lines, same unit as the font sizes) over the whole text; absent
// when the text carries no paragraph style.
struct AttributedText {
    QList<TextRun> runs;
    std::optional<double> lineSpacing;

    QString string() const;
    qsizetype length() const;
    bool isEmpty() const { return length() == 0; }
    // The run holding the character at `index` (0 ≤ index < length()).
    const TextRun& runAt(qsizetype index) const;
    // The characters in [from, to) with their runs, the paragraph style kept.
    AttributedText mid(qsizetype from, qsizetype to) const;
    // Appends a run, merging it into the last one when font and colour match.
    void append(const TextRun& run);
    void append(const AttributedText& text);

    bool operator==(const AttributedText&) const = default;
};

// Every run's font at factor × its point size (same family and traits) and the
// line spacing times factor: page size ↔ view size for the inline editor.
AttributedText scaleAttributedText(const AttributedText& text, double factor);

// Leading and trailing white space and line breaks removed; a surrogate code
// unit is never white space.
AttributedText trimAttributedWhitespace(const AttributedText& text);

} // namespace davu
