/*
 * Keeps a filled rounded rectangle behind a control, larger by the outset, so that the part beyond
 * the control's edges reads as a ring. An event filter on the control calls follow() when it
 * moves, resizes, shows, hides or changes parent, and setRing() calls it after storing the colour
 * and the flag. follow() then matches parent, geometry, visibility and stacking.
 */
#include "design/FocusRingOverlay.h"

#include <QEvent>
#include <QPainter>
#include <cmath>

namespace davu {

FocusRingOverlay::FocusRingOverlay(QWidget* control, qreal outset, qreal cornerRadius)
    : m_control(control), m_outset(outset), m_radius(cornerRadius)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    control->installEventFilter(this);
    // The overlay belongs to the control's parent, not to the control, so it has to arrange its
    // own deletion.
    connect(control, &QObject::destroyed, this, &QObject::deleteLater);
    hide();
    follow();
}

QRectF FocusRingOverlay::ringRect() const
{
    if (!m_control)
        return {};
    return QRectF(m_control->rect()).adjusted(-m_outset, -m_outset, m_outset, m_outset);
}

void FocusRingOverlay::setRing(const QColor& color, bool shown)
{
    m_color = color;
    m_shown = shown;
    follow();
    update();
}

void FocusRingOverlay::follow()
{
    if (!m_control)
        return;
    QWidget* host = m_control->parentWidget();
    // setParent() hides a widget, so this has to come before setVisible() below.
    if (parentWidget() != host) {
        setParent(host);
    }
    const int o = int(std::ceil(m_outset));
    // Widget geometry is whole numbers, so the outset is rounded up: 2.5 leaves 3 on each side.
    setGeometry(m_control->geometry().adjusted(-o, -o, o, o));
    // Without a host the overlay would be a window of its own, so it stays hidden.
    const bool visible = m_shown && host && m_control->isVisible();
    setVisible(visible);
    if (visible)
        stackUnder(m_control);
}

bool FocusRingOverlay::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_control) {
        switch (event->type()) {
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Show:
        case QEvent::Hide:
        case QEvent::ParentChange: follow(); break;
        default: break;
        }
    }
    // The control still handles its own events.
    return false;
}

void FocusRingOverlay::paintEvent(QPaintEvent*)
{
    if (!m_shown || !m_control)
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(m_color);
    const int o = int(std::ceil(m_outset));
    // The control's origin lies at (o, o) in the overlay. With an outset of 2.5 the ring starts at
    // 3 - 2.5 = 0.5.
    const QRectF r = ringRect().translated(o, o);
    p.drawRoundedRect(r, m_radius, m_radius);
}

} // namespace davu
