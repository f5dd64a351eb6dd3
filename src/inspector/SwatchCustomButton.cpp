/*
 * Paints a round button in one of two states: a filled disc with a ring when it holds a readable
 * custom colour, otherwise a dashed circle with a plus. setCustomHex() switches between them, and
 * showsCustomColor() decides which one paintButton() draws. A press only calls onClick and leaves
 * the stored colour alone.
 */
#include "inspector/SwatchCustomButton.h"

#include "design/DSPalette.h"
#include "design/DesignIcons.h"
#include "design/Theme.h"
#include "inspector/InspectorGlyphs.h"
#include "inspector/SwatchButton.h"
#include "model/ModelHelpers.h"
#include "strings/Strings.h"

#include <QMouseEvent>
#include <QPainter>

namespace davu {

SwatchCustomButton::SwatchCustomButton(QWidget* parent) : QWidget(parent)
{
    resize(24, 24);
    setFixedHeight(24);
    setToolTip(Strings::inspectorCustomColorTip());
    setAccessibleName(Strings::inspectorCustomColorTip());
    setCursor(Qt::PointingHandCursor);
    redrawOnAppearanceChange(this);
}

// Passing an empty optional brings back the dashed plus.
void SwatchCustomButton::setCustomHex(const std::optional<QString>& hex)
{
    m_customHex = hex;
    update();
}

bool SwatchCustomButton::accessibilityPerformPress()
{
    if (onClick)
        onClick();
    return true;
}

// Text that does not parse as a colour counts as none. paintButton() depends on this check when it
// dereferences the parsed colour.
bool SwatchCustomButton::showsCustomColor() const
{
    return m_customHex && colorFromHex(*m_customHex).has_value();
}

void SwatchCustomButton::paintButton(QPainter& p, const QRectF& bounds) const
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF square = swatchSquare(bounds);
    const QRectF disc = square.adjusted(3, 3, -3, -3);
    if (showsCustomColor()) {
        p.setPen(Qt::NoPen);
        p.setBrush(*colorFromHex(*m_customHex));
        p.drawEllipse(disc);
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(resolvedCGColor(this, DSPalette::accent()), 2));
        // The ring has the same inset, width and accent colour as that of a selected SwatchButton,
        // and it needs no flag here: a custom colour on show is drawn as the chosen one.
        p.drawEllipse(square.adjusted(0.75, 0.75, -0.75, -0.75));
    } else {
        p.setBrush(Qt::NoBrush);
        p.setPen(glyphPen(resolvedCGColor(this, DSPalette::textTertiary()), 1.3, {2.4, 2.0}, Qt::FlatCap));
        p.drawEllipse(disc.adjusted(0.5, 0.5, -0.5, -0.5));
        p.setPen(QPen(resolvedCGColor(this, DSPalette::textSecondary()), 1.5, Qt::SolidLine, Qt::RoundCap));
        // The plus has arms of 4 from the disc's centre, so its size does not follow the bounds.
        const QPointF c = disc.center();
        p.drawLine(QPointF(c.x() - 4, c.y()), QPointF(c.x() + 4, c.y()));
        p.drawLine(QPointF(c.x(), c.y() - 4), QPointF(c.x(), c.y() + 4));
    }
    p.restore();
}

void SwatchCustomButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    paintButton(p, QRectF(rect()));
}

void SwatchCustomButton::mousePressEvent(QMouseEvent* event)
{
    event->accept();
    if (onClick)
        onClick();
}

} // namespace davu
