#pragma once

#include "design/DSPalette.h"

#include <QWidget>
#include <functional>
#include <optional>

class QPainter;

namespace davu {

// The view inside a glyph tile: an icon image shown as it is, or a glyph drawn by its
// owner's drawer in the canvas colour. Drawers receive a painter whose y axis grows
// upwards over the canvas bounds. It never takes a click.
class GlyphCanvas : public QWidget {
public:
    using Drawer = std::function<void(QPainter&, const QRectF&, const QColor&)>;

    GlyphCanvas(std::optional<QString> iconID, Drawer drawer, QWidget* parent = nullptr);

    const std::optional<QString>& iconID() const { return m_iconID; }
    const Drawer& drawer() const { return m_drawer; }
    const DSColor& color() const { return m_color; }
    void setColor(const DSColor& color);

    // Paints the glyph into a painter over rect (y down); what paintEvent does.
    void drawGlyph(QPainter& painter, const QRectF& rect) const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::optional<QString> m_iconID;
    Drawer m_drawer;
    DSColor m_color;
};

// Runs work with the painter's y axis turned upwards over rect (rect maps onto itself).
void withUpwardY(QPainter& painter, const QRectF& rect, const std::function<void()>& work);

} // namespace davu
