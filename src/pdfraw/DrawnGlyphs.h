#pragma once

#include <QRawFont>
#include <QString>
#include <compare>
#include <map>
#include <optional>
#include <vector>

class QTextDocument;

namespace davu {

// The glyphs a laid-out text document paints, in the order its
// drawContents paints them, and the text each glyph stands for: shaping
// may put one glyph in for several letters (a ligature), or a glyph the
// font's character map has for no character (a contextual form).
class DrawnGlyphs {
public:
    struct Glyph {
        int font = 0; // index into fonts()
        quint32 index = 0;
        auto operator<=>(const Glyph&) const = default;
    };

    // The document as it is laid out now, on its own paint device.
    explicit DrawnGlyphs(const QTextDocument& document);

    const std::vector<QRawFont>& fonts() const { return m_fonts; }
    const std::vector<Glyph>& sequence() const { return m_sequence; }

    // The characters the glyph is drawn for, the same wherever it is drawn
    // alone for them (invisible formatting characters left out); none for a
    // glyph drawn for different text in places, or only ever as one of
    // several glyphs for the same characters (a base and its mark).
    std::optional<QString> text(const Glyph& glyph) const;

private:
    int fontIndex(const QRawFont& font);

    std::vector<QRawFont> m_fonts;
    std::vector<Glyph> m_sequence;
    std::map<Glyph, std::optional<QString>> m_text;
};

} // namespace davu
