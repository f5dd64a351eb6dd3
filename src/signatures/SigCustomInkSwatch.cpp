/*
 * Paints a small round button whose rim shows the hue circle and whose centre shows the chosen
 * ink, and calls onClick when pressed. Mouse and accessibility presses share one method, and the
 * setters only store state and ask for a repaint.
 */
#include "signatures/SigCustomInkSwatch.h"

#include "design/DSPalette.h"
#include "design/DesignAccessibility.h"
#include "design/DesignIcons.h"
#include "design/Theme.h"
#include "model/ModelHelpers.h"
#include "strings/Strings.h"

#include <QConicalGradient>
#include <QMouseEvent>
#include <QPainter>

#include <cmath>

namespace davu {

SigCustomInkSwatch::SigCustomInkSwatch(QWidget* parent) : QWidget(parent)
{
    setFixedSize(24, 24);
    setToolTip(Strings::signatureInkCustom());
    setAccessibleName(Strings::signatureInkCustom());
    setAccessibleRole(this, QAccessible::Button);
    setCursor(Qt::PointingHandCursor);
    redrawOnAppearanceChange(this);
}

void SigCustomInkSwatch::setHex(const std::optional<QString>& hex)
{
    m_hex = hex;
    // Without a hex the description is cleared, so no earlier colour is announced.
    setAccessibleDescription(hex.value_or(QString()));
    update();
}

void SigCustomInkSwatch::setSelected(bool selected)
{
    m_selected = selected;
    update();
}

bool SigCustomInkSwatch::accessibilityPerformPress()
{
    if (onClick)
        onClick();
    // Reports the press as handled even when no onClick is set.
    return true;
}

void SigCustomInkSwatch::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing, true);
    const QRectF B(width() / 2.0 - 12, height() / 2.0 - 12, 24, 24);
    // The hue ring, drawn rather than shipped as artwork.
    QConicalGradient hue(B.center(), 90);
    // Seven stops, 60 degrees of hue apart. The last wraps from 1.0 to 0, the same red as the
    // first, so the circle closes without a seam.
    for (int i = 0; i <= 6; ++i)
        hue.setColorAt(i / 6.0, QColor::fromHsvF(std::fmod(i / 6.0, 1.0), 0.85, 0.95));
    p.setPen(Qt::NoPen);
    p.setBrush(hue);
    p.drawEllipse(B.adjusted(3, 3, -3, -3));
    // A missing or unreadable hex falls back to the surface colour.
    const std::optional<QColor> custom = m_hex ? colorFromHex(*m_hex) : std::nullopt;
    p.setBrush(custom ? *custom : resolvedCGColor(this, DSPalette::surface()));
    // The disc is 9 points wide on an 18-point circle, leaving a hue band of 4.5.
    p.drawEllipse(QRectF(B.center().x() - 4.5, B.center().y() - 4.5, 9, 9));
    if (m_selected) {
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(resolvedCGColor(this, DSPalette::accent()), 2));
        // The 2-point line reaches 1.75 points inwards, leaving a gap before the hue circle at 3.
        p.drawEllipse(B.adjusted(0.75, 0.75, -0.75, -0.75));
    }
}

void SigCustomInkSwatch::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        accessibilityPerformPress();
}

} // namespace davu
