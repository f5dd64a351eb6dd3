/*
 * Lets the user pick one of six page positions from tiles, each with a small drawing of a page and
 * a bar. The constructor makes the tiles in index order and lays them out in two rows; a click
 * goes through select, which stores the index and remarks the whole set. The drawing takes its
 * coordinates from a separate geometry function, so the same numbers can be had without painting.
 */
#include "doctools_ui/ToolPositionGrid.h"

#include "inspector/InspectorGlyphTile.h"
#include "strings/Strings.h"

#include <QPainter>
#include <QPainterPath>
#include <QPointer>

#include <algorithm>

namespace davu {

QString ToolPositionGrid::positionName(int index)
{
    const QString row = index / 3 == 0 ? Strings::toolsPosTop() : Strings::toolsPosBottom();
    const QString column = index % 3 == 0   ? Strings::toolsPosLeft()
                           : index % 3 == 1 ? Strings::toolsPosCenter()
                                            : Strings::toolsPosRight();
    return row + QStringLiteral(" \u00B7 ") + column;
}

ToolPositionGrid::ToolPositionGrid(int selected, QWidget* parent)
    : DSStackView(Orientation::vertical, parent), m_selectedIndex(std::clamp(selected, 0, positionCount - 1))
{
    setSpacing(6);
    setAlignment(Alignment::fill);
    QPointer<ToolPositionGrid> weak(this);
    for (int i = 0; i < positionCount; ++i) {
        auto* tile = new InspectorGlyphTile(
            [i](QPainter& painter, const QRectF& rect, const QColor& color) { drawPositionGlyph(painter, i, color, rect); },
            positionName(i), 46, [weak, i] {
                if (weak)
                    weak->select(i);
            });
        m_tiles.push_back(tile);
    }
    for (int row = 0; row < 2; ++row) {
        auto* line = new DSStackView(Orientation::horizontal);
        line->setSpacing(6);
        line->setAlignment(Alignment::fill);
        for (int column = 0; column < 3; ++column) {
            InspectorGlyphTile* tile = m_tiles[size_t(row * 3 + column)];
            line->addArrangedSubview(tile);
            line->boxLayout()->setStretchFactor(tile, 1); // equal widths
        }
        addSpanningArrangedSubview(line);
    }
    // Needs the tiles in place, since it marks the initial one.
    select(m_selectedIndex);
}

void ToolPositionGrid::select(int index)
{
    // Stored unclamped: an index outside 0 … 5 leaves no tile marked.
    m_selectedIndex = index;
    for (int i = 0; i < int(m_tiles.size()); ++i) {
        m_tiles[size_t(i)]->setSelectedTile(i == index);
        m_tiles[size_t(i)]->refreshLook();
    }
}

PositionGlyphGeometry positionGlyphGeometry(int position, const QRectF& rect)
{
    // For a rect 24 high the page is 20 high and 14.8 wide, and the bar about 5.3 wide.
    const qreal h = rect.height() - 4;
    const qreal w = h * 0.74;
    const QRectF outline(rect.center().x() - w / 2, rect.center().y() - h / 2, w, h);
    const qreal b = w * 0.36;
    // Adding 3 keeps the column in 0 … 2 for a negative position too: -1 gives 2.
    const int column = ((position % 3) + 3) % 3;
    const qreal x = column == 0 ? outline.left() + 4 : column == 1 ? outline.center().x() - b / 2 : outline.right() - 4 - b;
    // y grows upwards: the outline's top edge is its larger y.
    const qreal y = position < 3 ? outline.bottom() - 6 : outline.top() + 3;
    // The bar is 3 high, so starting 6 below the top edge leaves the same gap of 3 as at the
    // bottom edge.
    return {outline, QRectF(x, y, b, 3)};
}

void drawPositionGlyph(QPainter& painter, int position, const QColor& color, const QRectF& rect)
{
    const PositionGlyphGeometry g = positionGlyphGeometry(position, rect);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QColor faint = color;
    // Scaled by the colour's own alpha, so the outline stays fainter than the bar for a
    // translucent colour too.
    faint.setAlphaF(0.55f * color.alphaF());
    painter.setPen(QPen(faint, 1.2));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(g.outline, 3, 3);
    QPainterPath bar;
    bar.addRoundedRect(g.bar, 1.5, 1.5);
    painter.fillPath(bar, color);
    painter.restore();
}

} // namespace davu
