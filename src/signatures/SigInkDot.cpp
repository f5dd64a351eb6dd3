/*
 * Paints a round ink sample, with a ring around it when selected, and hands its hex text to the
 * stored closure when pressed. Mouse clicks and accessibility presses share one path. A press does
 * not change the selection; the owner does that through setSelected.
 */
#include "signatures/SigInkDot.h"

#include "design/DSPalette.h"
#include "design/DesignAccessibility.h"
#include "design/DesignIcons.h"
#include "design/Theme.h"
#include "signatures/SignatureInkPalette.h"

#include <QMouseEvent>
#include <QPainter>

namespace davu {

SigInkDot::SigInkDot(const QString& hex, const QString& name, std::function<void(const QString&)> onClick,
                     QWidget* parent)
    : QWidget(parent), m_hex(hex), m_onClick(std::move(onClick))
{
    setFixedSize(24, 24);
    setToolTip(name);
    setAccessibleName(name);
    setAccessibleRole(this, QAccessible::RadioButton);
    setCursor(Qt::PointingHandCursor);
    redrawOnAppearanceChange(this);
}

void SigInkDot::setSelected(bool selected)
{
    m_selected = selected;
    update();
}

bool SigInkDot::accessibilityPerformPress()
{
    // Calling an empty std::function throws, so a dot without a closure skips the call and still
    // reports the press as done.
    if (m_onClick)
        m_onClick(m_hex);
    return true;
}

void SigInkDot::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing, true);
    const QRectF B(width() / 2.0 - 12, height() / 2.0 - 12, 24, 24);
    // The inset of 3 leaves an 18-wide dot. With its outline it begins 2.5 from the box edge,
    // while the ring below ends at 1.75, so a thin gap separates them.
    const QRectF dot = B.adjusted(3, 3, -3, -3);
    p.setBrush(inkColorOrBlack(m_hex));
    const bool dark = viewAppearance(this) == Appearance::dark;
    p.setPen(QPen(dark ? QColor(255, 255, 255, int(0.28 * 255)) : QColor(0, 0, 0, int(0.12 * 255)), 1));
    p.drawEllipse(dot);
    if (m_selected) {
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(resolvedCGColor(this, DSPalette::accent()), 2));
        p.drawEllipse(B.adjusted(0.75, 0.75, -0.75, -0.75));
    }
}

void SigInkDot::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    accessibilityPerformPress();
}

} // namespace davu
