#pragma once
// Six tiles in two rows of three that pick where on the page something goes:
// index = row × 3 + column, rows top and bottom, columns left, centre, right.

#include "design/DSStackView.h"

#include <QColor>
#include <QRectF>

#include <vector>

class QPainter;

namespace davu {

class InspectorGlyphTile;

class ToolPositionGrid : public DSStackView {
public:
    static constexpr int positionCount = 6;

    // `selected` is clamped to 0 … 5.
    explicit ToolPositionGrid(int selected, QWidget* parent = nullptr);

    int selectedIndex() const { return m_selectedIndex; }
    void select(int index);
    const std::vector<InspectorGlyphTile*>& tiles() const { return m_tiles; }

    // "Top · Left" … "Bottom · Right": the tile's tool tip and accessible name.
    static QString positionName(int index);

private:
    int m_selectedIndex = 0;
    std::vector<InspectorGlyphTile*> m_tiles;
};

// The small page of one tile with its bar where the position puts it. The
// painter's y axis grows upwards over `rect`.
void drawPositionGlyph(QPainter& painter, int position, const QColor& color, const QRectF& rect);

// Where drawPositionGlyph puts the page outline and the bar (y up), for tests.
struct PositionGlyphGeometry {
    QRectF outline;
    QRectF bar;
};
PositionGlyphGeometry positionGlyphGeometry(int position, const QRectF& rect);

} // namespace davu
