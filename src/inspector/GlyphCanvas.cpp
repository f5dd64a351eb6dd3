/*
 * Draws a glyph in a widget from an icon image or a drawing callback. paintEvent hands the whole
 * widget area to drawGlyph, which tries the icon first and falls back to the drawer when there is
 * no id or the lookup gives a null image. Without either, nothing is painted.
 */
#include "inspector/GlyphCanvas.h"

#include "design/DesignIcons.h"
#include "design/LayerHelpers.h"
#include "design/Theme.h"
#include "design/ViewLayer.h"
#include "inspector/InspectorAssets.h"

#include <QPainter>

namespace davu {

void withUpwardY(QPainter& painter, const QRectF& rect, const std::function<void()>& work)
{
    painter.save();
    // Together with the scale this maps y to top + bottom - y: with top 10 and bottom 30, y 10
    // becomes 30 and y 30 becomes 10.
    painter.translate(0, rect.top() + rect.bottom());
    painter.scale(1, -1);
    work();
    painter.restore();
}

GlyphCanvas::GlyphCanvas(std::optional<QString> iconID, Drawer drawer, QWidget* parent)
    : QWidget(parent), m_iconID(std::move(iconID)), m_drawer(std::move(drawer)), m_color(DSPalette::textPrimary())
{
    registerInspectorAssets();
    makePassThrough(this);
    redrawOnAppearanceChange(this);
}

void GlyphCanvas::setColor(const DSColor& color)
{
    m_color = color;
    update();
}

void GlyphCanvas::drawGlyph(QPainter& painter, const QRectF& r) const
{
    if (m_iconID) {
        const IconImage image = iconImageForID(*m_iconID);
        if (!image.isNull()) {
            // Centres the largest fitting square: a 40 by 24 area gives a side of 24, starting 8
            // from the left.
            const qreal side = std::min(r.width(), r.height());
            image.draw(painter, QRectF(r.center().x() - side / 2, r.center().y() - side / 2, side, side));
            return;
        }
    }
    if (!m_drawer)
        return;
    const QColor c = resolvedCGColor(this, m_color);
    withUpwardY(painter, r, [&] { m_drawer(painter, r, c); });
}

void GlyphCanvas::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    drawGlyph(p, QRectF(rect()));
}

} // namespace davu
