/*
 * Wraps a glyph canvas in a hover button and paints the tile by its state. Both constructors hand
 * the button an empty text and the click closure, then share setUp, which ends with a first
 * refreshLook. Since setSelectedTile only stores the flag, a change of selection shows once
 * refreshLook runs again.
 */
#include "inspector/InspectorGlyphTile.h"

#include "design/Theme.h"

#include <QHBoxLayout>
#include <cmath>

namespace davu {

InspectorGlyphTile::InspectorGlyphTile(const QString& iconID, const QString& tooltip, qreal height, Handler onClick,
                                       QWidget* parent)
    : ChromeHoverButton(QString(), std::move(onClick), parent), m_glyph(new GlyphCanvas(iconID, {}))
{
    setUp(tooltip, height, QMargins(3, 3, 3, 3));
}

InspectorGlyphTile::InspectorGlyphTile(GlyphCanvas::Drawer drawer, const QString& tooltip, qreal height,
                                       Handler onClick, QWidget* parent)
    : ChromeHoverButton(QString(), std::move(onClick), parent), m_glyph(new GlyphCanvas(std::nullopt, std::move(drawer)))
{
    setUp(tooltip, height, QMargins(4, 3, 4, 3));
}

// The glyph canvas is created without a parent; adding it to the tile's layout is what makes the
// tile its owner.
void InspectorGlyphTile::setUp(const QString& tooltip, qreal height, const QMargins& inset)
{
    setIcon(QIcon());
    setToolTip(tooltip);
    setAccessibleName(tooltip);
    layer().setCornerRadius(8);
    auto* lay = new QHBoxLayout(this);
    lay->setContentsMargins(inset);
    lay->setSpacing(0);
    lay->addWidget(m_glyph);
    setFixedHeight(int(std::lround(height)));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setMinimumWidth(0);
    collapseHitTesting();
    refreshLook();
}

// Selection wins over hovering, so a selected tile keeps its accent fill under the pointer. The
// border colour is set in either state but shows only at the selected width of 1.5.
void InspectorGlyphTile::refreshLook()
{
    const DSColor& fill = m_selected ? DSPalette::accentSoft()
                          : isHovering() ? DSPalette::hover()
                                         : DSPalette::subtleBackground();
    layer().setBackgroundColor(resolvedCGColor(this, fill));
    layer().setBorderWidth(m_selected ? 1.5 : 0);
    layer().setBorderColor(resolvedCGColor(this, DSPalette::accent()));
    if (m_glyph)
        m_glyph->setColor(m_selected ? DSPalette::accent() : DSPalette::textPrimary());
    setAccessibleDescription(QString::number(accessibilityValue()));
}

} // namespace davu
