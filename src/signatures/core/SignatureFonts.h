#pragma once

#include <QFont>
#include <QPainterPath>
#include <QString>

#include <optional>
#include <vector>

namespace davu {

// The six handwriting fonts of typed signatures and the conversion of a typed
// name into a filled outline. A typed signature is always drawn from that
// outline (canvas, native export, thumbnails), so it looks the same in every
// reader. Static data and functions only.
class SignatureFonts {
public:
    SignatureFonts() = delete;

    struct Font {
        // Stable key kept in settings, saved signatures and annotations.
        QString id;
        // Shown to the user: the family that is actually drawn.
        QString name;
        // The installed face looked up for this entry.
        QString postScriptName;
        QString family;
        QString style;
        bool operator==(const Font&) const = default;
    };

    // The catalogue in preview order; the first entry is the default.
    static const std::vector<Font>& all();
    // The entry with exactly this id; the default for an absent or unknown id.
    static const Font& font(const std::optional<QString>& id);
    // Whether the entry's face is installed (else the italic fallback is used).
    static bool isInstalled(const Font& font);
    // The entry's face (the italic interface font when it is not installed),
    // size in points where one point is one logical pixel.
    static QFont nsFont(const std::optional<QString>& id, qreal pointSize);
    // The face a text is drawn in for the entry: its own face (as nsFont)
    // when that holds every letter of the text; else the first of the
    // entry's stand-ins (plainer faces of a like cut) that is installed and
    // does, so that a name never mixes the handwriting with letters of
    // another face; failing those, its own face.
    static QFont textFont(const QString& text, const std::optional<QString>& id, qreal pointSize);
    // What the sheet calls the face textFont draws the text in: the entry's
    // name, or the stand-in's family.
    static QString textFontName(const QString& text, const std::optional<QString>& id);
    // Whether the face has a glyph for every letter of the text (spaces and
    // invisible marks aside); a letter may also be made of its base letter
    // and accents.
    static bool covers(const QFont& face, const QString& text);

    // The outline of the trimmed text in the face textFont chooses, at a font
    // size of 100 points, y growing upwards, moved so that its bounding box
    // starts at (0, 0). Nothing for blank text or an outline 0.5 point or
    // less wide or high. Any thread; results are cached (at most 65 entries,
    // emptied whole when full).
    static std::optional<QPainterPath> glyphPath(const QString& text, const std::optional<QString>& fontId);

    // The cache key of a text and a font id.
    static QString glyphCacheKey(const QString& trimmedText, const std::optional<QString>& fontId);
    static int glyphCacheCount();
    static void emptyGlyphCache();

private:
    static std::optional<QPainterPath> buildOutline(const QString& text, const std::optional<QString>& fontId);
};

} // namespace davu
