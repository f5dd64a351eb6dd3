/*
 * Draws a round button with QPainter and calls onClick on a left press, Space or Return. The
 * setters and hover events store state and request a repaint; paintEvent then derives all shapes
 * from the diameter and the widget's centre. Colours are resolved during painting, so a repaint is
 * enough to pick up a new appearance.
 */
#include "editor/sheets/DSCircleButton.h"

#include "design/DesignAccessibility.h"
#include "design/DesignIcons.h"
#include "design/Theme.h"
#include "editor/sheets/VoiceColors.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace davu {

DSCircleButton::DSCircleButton(Glyph glyph, qreal diameter, const std::optional<DSColor>& fill, bool halo,
                               QWidget* parent)
    : QWidget(parent), m_glyph(glyph), m_diameter(diameter), m_fill(fill), m_halo(halo)
{
    // The extra 10 leaves 5 on each side for the ring drawn in paintEvent. Rounding up keeps a
    // fractional diameter from being clipped: 45.5 without a halo gives a side of 46.
    const int side = int(std::ceil(halo ? diameter + 10 : diameter));
    setFixedSize(side, side);
    setAttribute(Qt::WA_Hover);
    setFocusPolicy(Qt::TabFocus);
    setAccessibleRole(this, QAccessible::Button);
    redrawOnAppearanceChange(this);
}

void DSCircleButton::setGlyph(Glyph glyph)
{
    m_glyph = glyph;
    update();
}

void DSCircleButton::setToolTipText(const QString& text)
{
    setToolTip(text);
    setAccessibleName(text);
}

bool DSCircleButton::accessibilityPerformPress()
{
    if (onClick)
        onClick();
    return true;
}

void DSCircleButton::mousePressEvent(QMouseEvent* event)
{
    // Accepted before the checks, so a right click or a press while disabled does not travel on to
    // the parent widget.
    event->accept();
    if (event->button() == Qt::LeftButton && m_enabled && onClick)
        onClick();
}

void DSCircleButton::keyPressEvent(QKeyEvent* event)
{
    if ((event->key() == Qt::Key_Space || event->key() == Qt::Key_Return) && m_enabled && onClick) {
        onClick();
        return;
    }
    // Also reached by Space and Return when presses are off or no handler is set; the base class
    // leaves the key for the parent.
    QWidget::keyPressEvent(event);
}

void DSCircleButton::enterEvent(QEnterEvent*)
{
    m_hovering = true;
    update();
}

void DSCircleButton::leaveEvent(QEvent*)
{
    m_hovering = false;
    update();
}

void DSCircleButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal d = m_diameter;
    const QPointF c = QRectF(rect()).center();
    const QRectF circle(c.x() - d / 2, c.y() - d / 2, d, d);

    QColor glyphColor;
    if (m_fill) {
        const QColor fill = resolvedCGColor(this, *m_fill);
        if (m_halo) {
            QColor ring = fill;
            ring.setAlphaF(0.18f);
            p.setPen(Qt::NoPen);
            p.setBrush(ring);
            p.drawEllipse(circle.adjusted(-5, -5, 5, 5));
        }
        QColor body = fill;
        if (m_hovering) // 12 % towards black
            body = QColor::fromRgbF(fill.redF() * 0.88f, fill.greenF() * 0.88f, fill.blueF() * 0.88f, fill.alphaF());
        p.setPen(Qt::NoPen);
        p.setBrush(body);
        // The inset of half a unit matches the outlined variant, where it keeps the 1-wide stroke
        // inside the circle.
        p.drawEllipse(circle.adjusted(0.5, 0.5, -0.5, -0.5));
        glyphColor = Qt::white;
    } else {
        p.setPen(QPen(resolvedCGColor(this, DSPalette::border()), 1));
        p.setBrush(resolvedCGColor(this, m_hovering ? DSPalette::hover() : DSPalette::surface()));
        p.drawEllipse(circle.adjusted(0.5, 0.5, -0.5, -0.5));
        glyphColor = resolvedCGColor(this, m_glyph == Glyph::record ? VoiceColors::recordColor()
                                                                     : DSPalette::textPrimary());
    }

    p.setPen(Qt::NoPen);
    p.setBrush(glyphColor);
    switch (m_glyph) {
    case Glyph::record: {
        const qreal dot = (m_fill ? 0.34 : 0.32) * d;
        p.drawEllipse(QRectF(c.x() - dot / 2, c.y() - dot / 2, dot, dot));
        break;
    }
    case Glyph::stop: {
        const qreal side = 0.31 * d;
        p.drawRoundedRect(QRectF(c.x() - side / 2, c.y() - side / 2, side, side), 4, 4);
        break;
    }
    case Glyph::play: {
        const qreal s = 0.36 * d;
        QPainterPath path;
        // The triangle is 0.88 s wide, with 38 % left of the centre and 62 % right, because
        // centring its box would make it look shifted left. For d = 100, s is 36 and the points
        // lie about 12 left and 19.6 right.
        path.moveTo(c.x() - 0.88 * s * 0.38, c.y() - s / 2);
        path.lineTo(c.x() + 0.88 * s * 0.62, c.y());
        path.lineTo(c.x() - 0.88 * s * 0.38, c.y() + s / 2);
        path.closeSubpath();
        p.setPen(QPen(glyphColor, 1, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPath(path);
        break;
    }
    case Glyph::pause: {
        // Bars keep a width of at least 3, which takes effect below a diameter of about 35. Their
        // centres are 2.2 w apart, leaving a gap of 1.2 w: for d = 60 the bars are 5.1 wide and
        // the gap is 6.12.
        const qreal w = std::max(0.085 * d, 3.0);
        const qreal h = 0.32 * d;
        for (const qreal centre : {c.x() - 1.1 * w, c.x() + 1.1 * w})
            p.drawRoundedRect(QRectF(centre - w / 2, c.y() - h / 2, w, h), 1.2, 1.2);
        break;
    }
    }
}

} // namespace davu
