/*
 * Builds a fixed-size circular button with one centred symbol and recolours it from the hover and
 * enabled state. The constructor sets the shape once; refreshLook handles what changes with state
 * or appearance.
 */
#include "design/RoundIconButton.h"

#include "design/DesignIcons.h"
#include "design/Theme.h"

#include <cmath>

namespace davu {

RoundIconButton::RoundIconButton(const QString& symbolName, const QString& labelText, Handler handler, qreal diameter, QWidget* parent)
    : ChromeHoverButton(QString(), std::move(handler), parent), m_iconView(new VexaIconView)
{
    setToolTip(labelText);
    setAccessibleName(labelText);
    layer().setCornerRadius(diameter * 0.5);
    layer().setBorderWidth(1);
    m_iconView->setImage(systemSymbolImage(symbolName, 11, SystemIcons::Weight::semibold, labelText));
    m_iconView->setParent(this);
    const int d = int(std::lround(diameter));
    setFixedSize(d, d);
    // Centres the 12 by 12 icon: a diameter of 28 puts it at (8, 8).
    m_iconView->setGeometry((d - 12) / 2, (d - 12) / 2, 12, 12);
    // Needs the icon view created above, since refreshLook tints it without a null check.
    refreshLook();
    collapseHitTesting();
}

void RoundIconButton::refreshLook()
{
    layer().setBackgroundColor(
        resolvedCGColor(this, isHovering() && isEnabled() ? DSPalette::hover() : DSPalette::surface()));
    layer().setBorderColor(resolvedCGColor(this, DSPalette::border()));
    m_iconView->setTintColor(DSPalette::textPrimary());
    m_iconView->update();
    setViewAlpha(this, isEnabled() ? 1.0 : 0.4);
}

} // namespace davu
