/*
 * Paints an S-shaped sample stroke on a rounded tile, in accent colours when selected. Mouse and
 * accessibility presses both run onClick, and neither changes the selection, which is left to the
 * owner.
 */
#include "signatures/SigWidthTile.h"

#include "design/DSPalette.h"
#include "design/DesignAccessibility.h"
#include "design/DesignIcons.h"
#include "design/Theme.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace davu {

SigWidthTile::SigWidthTile(const QString& label, double base, QWidget* parent) : QWidget(parent), m_base(base)
{
    setFixedSize(40, 28);
    setToolTip(label);
    setAccessibleName(label);
    setAccessibleRole(this, QAccessible::RadioButton);
    setCursor(Qt::PointingHandCursor);
    redrawOnAppearanceChange(this);
}

void SigWidthTile::setSelected(bool selected)
{
    m_selected = selected;
    update();
}

bool SigWidthTile::accessibilityPerformPress()
{
    if (onClick)
        onClick();
    return true;
}

void SigWidthTile::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing, true);
    const double W = width(), H = height();
    // The inset is half the 1.5 border, so the border's outer edge meets the widget's edge.
    const QRectF frame = QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75);
    p.setBrush(resolvedCGColor(this, m_selected ? DSPalette::accentSoft() : DSPalette::subtleBackground()));
    p.setPen(m_selected ? QPen(resolvedCGColor(this, DSPalette::accent()), 1.5) : QPen(Qt::NoPen));
    p.drawRoundedRect(frame, 8, 8);
    // At 40 × 28 the curve runs from (8.8, 17.36) to (31.2, 11.2). One control point lies above
    // both ends and the other below, which gives the double bend.
    QPainterPath sample(QPointF(0.22 * W, 0.62 * H));
    sample.cubicTo(QPointF(0.42 * W, 0.18 * H), QPointF(0.56 * W, 0.86 * H), QPointF(0.78 * W, 0.40 * H));
    // The tile's brush is still set; without this the open curve would be filled as well as
    // stroked.
    p.setBrush(Qt::NoBrush);
    // The sample is drawn 1.3 times as thick as the pen width it stands for: 2 gives 2.6.
    p.setPen(QPen(resolvedCGColor(this, m_selected ? DSPalette::accent() : DSPalette::textPrimary()), m_base * 1.3,
                  Qt::SolidLine, Qt::RoundCap));
    p.drawPath(sample);
}

void SigWidthTile::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        accessibilityPerformPress();
}

} // namespace davu
