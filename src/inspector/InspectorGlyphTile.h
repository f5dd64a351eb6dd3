#pragma once

#include "design/ChromeHoverButton.h"
#include "inspector/GlyphCanvas.h"

namespace davu {

// A selectable rounded tile showing one glyph (a border style, a pattern, a font …).
// The owner decides which tile is selected and then refreshes its look; a click runs
// the tile's closure and never changes the selection by itself.
class InspectorGlyphTile : public ChromeHoverButton {
public:
    // A tile showing the icon image named by iconID, inset 3 on every side.
    InspectorGlyphTile(const QString& iconID, const QString& tooltip, qreal height, Handler onClick,
                       QWidget* parent = nullptr);
    // A tile whose glyph is drawn, inset 4 left and right and 3 top and bottom.
    InspectorGlyphTile(GlyphCanvas::Drawer drawer, const QString& tooltip, qreal height, Handler onClick,
                       QWidget* parent = nullptr);

    GlyphCanvas* glyph() const { return m_glyph; }
    bool isSelectedTile() const { return m_selected; }
    void setSelectedTile(bool selected) { m_selected = selected; }
    int accessibilityValue() const { return m_selected ? 1 : 0; }

    void refreshLook() override;

private:
    void setUp(const QString& tooltip, qreal height, const QMargins& inset);

    GlyphCanvas* m_glyph;
    bool m_selected = false;
};

} // namespace davu
