/*
 * Paints one round colour choice and reports its hex text when pressed. A mouse press and
 * accessibilityPerformPress() run the same handler, and neither changes the selection; the ring
 * appears only after setSelected(). paintSwatch() builds everything on the square from
 * swatchSquare(), so the disc stays round in a stretched widget.
 */
#include "inspector/SwatchButton.h"

#include "design/DSPalette.h"
#include "design/DesignIcons.h"
#include "design/Theme.h"
#include "model/ModelHelpers.h"
#include "strings/Strings.h"

#include <QMouseEvent>
#include <QPainter>

namespace davu {

// In bounds 40 wide and 24 high the square has side 24 and starts 8 from the left.
QRectF swatchSquare(const QRectF& bounds)
{
    const qreal side = std::min(bounds.width(), bounds.height());
    return QRectF(bounds.center().x() - side / 2, bounds.center().y() - side / 2, side, side);
}

SwatchButton::SwatchButton(std::optional<QString> hex, Handler onClick, QWidget* parent)
    : QWidget(parent), m_hex(std::move(hex)), m_onClick(std::move(onClick))
{
    resize(24, 24);
    setFixedHeight(24);
    const QString tip = m_hex ? *m_hex : Strings::inspectorNoColorTip();
    setToolTip(tip);
    setAccessibleName(tip);
    setCursor(Qt::PointingHandCursor);
    redrawOnAppearanceChange(this);
}

void SwatchButton::setSelected(bool selected)
{
    m_selected = selected;
    update();
}

// Returns true even when no handler is set.
bool SwatchButton::accessibilityPerformPress()
{
    if (m_onClick)
        m_onClick(m_hex);
    return true;
}

// A hex text that does not parse counts as no colour, just like a missing one, although the tool
// tip still shows that text.
bool SwatchButton::showsColor() const
{
    return m_hex && colorFromHex(*m_hex).has_value();
}

void SwatchButton::paintSwatch(QPainter& p, const QRectF& bounds) const
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF square = swatchSquare(bounds);
    const QRectF disc = square.adjusted(3, 3, -3, -3);
    const std::optional<QColor> colour = m_hex ? colorFromHex(*m_hex) : std::nullopt;
    p.setPen(Qt::NoPen);
    p.setBrush(colour ? *colour : QColor(Qt::white));
    p.drawEllipse(disc);
    if (!colour) {
        // Lower left to upper right on the screen.
        p.setPen(QPen(QColor(0xFF, 0x3B, 0x30), 1.5));
        p.drawLine(QPointF(disc.left() + 3, disc.bottom() - 3), QPointF(disc.right() - 3, disc.top() + 3));
    }
    // A faint dark edge vanishes on a dark card, and the black swatch with
    // it: there the edge is light.
    const bool dark = viewAppearance(this) == Appearance::dark;
    p.setPen(QPen(dark ? QColor(255, 255, 255, 102) : QColor(0, 0, 0, 31), 1));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(disc);
    if (m_selected) {
        p.setPen(QPen(resolvedCGColor(this, DSPalette::accent()), 2));
        // The ring reaches 1.75 in from the square's edge and the disc begins at 3, so a gap
        // remains between them.
        p.drawEllipse(square.adjusted(0.75, 0.75, -0.75, -0.75));
    }
    p.restore();
}

void SwatchButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    paintSwatch(p, QRectF(rect()));
}

void SwatchButton::mousePressEvent(QMouseEvent* event)
{
    // Accepting the press keeps it from travelling on to the parent widget.
    event->accept();
    if (m_onClick)
        m_onClick(m_hex);
}

} // namespace davu
