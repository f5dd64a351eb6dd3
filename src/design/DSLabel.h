#pragma once

#include "design/DSPalette.h"

#include <QLabel>

namespace davu {

// A non-editable text label in a palette colour that follows the appearance.
// One-line labels truncate (tail or middle) or clip; wrapping labels may be
// limited to a number of lines.
class DSLabel : public QLabel {
public:
    enum class LineBreak { clip, truncateTail, truncateMiddle, wrap };

    explicit DSLabel(const QString& text = {}, QWidget* parent = nullptr);

    void setTextColor(const DSColor& color);
    DSColor textColor() const { return m_color; }
    QColor resolvedTextColor() const { return m_resolved; }
    void setLineBreak(LineBreak mode);
    LineBreak lineBreak() const { return m_lineBreak; }
    void setMaximumLines(int lines);
    // The width of the whole text on one line (the label's natural width).
    int naturalWidth() const;
    // Whether a one-line label may be narrower than its text (default true).
    void setCompressible(bool compressible);
    // A label truncated at its tail keeps its last `characters` whole (a
    // count after a title): the text before them gives way.
    void setKeptTail(int characters);
    // The text as drawn at the label's width, truncated where it must be.
    QString shownText() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void applyColor();

    DSColor m_color;
    QColor m_resolved;
    LineBreak m_lineBreak = LineBreak::truncateTail;
    int m_maxLines = 0;
    bool m_compressible = true;
    int m_keptTail = 0;
};

// A one-line label in the interface font, truncated at the tail.
DSLabel* makeTextLabel(const QString& text, qreal points, QFont::Weight weight, const DSColor& color);

} // namespace davu
