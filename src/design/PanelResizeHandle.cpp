/*
 * Turns a horizontal drag into width requests and draws an accent line while hovered or dragged. A
 * left press records the pointer and the current width, moves pass a new width to onResize, and
 * the release calls onResizeEnded. The handle resizes nothing and applies no limits itself; that
 * is up to its owner. Two free functions read the stored panel state with defaults.
 */
#include "design/PanelResizeHandle.h"

#include "design/DesignIcons.h"
#include "design/DesignSettings.h"
#include "design/Theme.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>

namespace davu {

PanelResizeHandle::PanelResizeHandle(Edge edge, QWidget* parent) : QWidget(parent), m_edge(edge)
{
    setCursor(Qt::SizeHorCursor);
    setAttribute(Qt::WA_MouseTracking, false);
    redrawOnAppearanceChange(this);
}

void PanelResizeHandle::enterEvent(QEnterEvent*)
{
    m_hovering = true;
    update();
}

void PanelResizeHandle::leaveEvent(QEvent*)
{
    m_hovering = false;
    update();
}

void PanelResizeHandle::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // Taken relative to the window, since the handle moves along with the panel edge and its own
    // coordinates would shift during the drag.
    m_dragStartX = event->scenePosition().x();
    m_dragStartWidth = currentWidth ? currentWidth() : 0.0;
    m_dragging = true;
    update();
    // The resize cursor stays for the whole drag, also outside the handle.
    QApplication::setOverrideCursor(Qt::SizeHorCursor);
    event->accept();
}

void PanelResizeHandle::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    if (onReset)
        onReset();
    // Qt delivers the second press of a double click here and not to mousePressEvent(), so no drag
    // begins and the release after it is ignored. The end of the change has to be reported here.
    if (onResizeEnded)
        onResizeEnded();
    event->accept();
}

void PanelResizeHandle::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_dragging)
        return;
    if (onResize) {
        const qreal offset = event->scenePosition().x() - m_dragStartX;
        // The width is counted from the start of the drag, so small steps do not add up errors.
        // From 240, a move of 30 to the right asks for 270 on a left panel and 210 otherwise.
        onResize(m_edge == Edge::leftPanel ? m_dragStartWidth + offset : m_dragStartWidth - offset);
    }
    event->accept();
}

void PanelResizeHandle::mouseReleaseEvent(QMouseEvent* event)
{
    if (!m_dragging)
        return;
    m_dragging = false;
    update();
    // Override cursors stack, so the one set on the press needs exactly one restore.
    QApplication::restoreOverrideCursor();
    if (onResizeEnded)
        onResizeEnded();
    event->accept();
}

QRectF PanelResizeHandle::lineRect() const
{
    if (!m_hovering && !m_dragging)
        return {};
    // In a handle 8 wide the line starts at 6 for a left panel and at 0 otherwise.
    const qreal x = m_edge == Edge::leftPanel ? width() - 2 : 0;
    return QRectF(x, 0, 2, height());
}

qreal PanelResizeHandle::lineAlpha() const
{
    // Dragging is tested first, because the pointer may leave the handle during a drag and the
    // line should stay at full strength.
    if (m_dragging)
        return 1.0;
    return m_hovering ? 0.7 : 0.0;
}

void PanelResizeHandle::paintEvent(QPaintEvent*)
{
    const QRectF r = lineRect();
    if (r.isEmpty())
        return;
    QPainter p(this);
    QColor c = resolvedCGColor(this, DSPalette::accent());
    c.setAlphaF(float(lineAlpha()));
    p.fillRect(r, c);
}

bool storedInspectorVisible()
{
    // A missing value, or one that is not a boolean, counts as visible.
    return designsettings::readBoolean(QStringLiteral("editor.inspectorVisible")).value_or(true);
}

// The limits apply to a stored value but not to the default, which is returned as given. With
// limits of 200 and 400, a stored 150 gives 200 and a stored 500 gives 400.
qreal storedPanelWidth(const QString& key, qreal defaultWidth, qreal minWidth, qreal maxWidth)
{
    const std::optional<double> stored = designsettings::readNumber(key);
    if (!stored)
        return defaultWidth;
    qreal w = *stored;
    if (w <= minWidth)
        w = minWidth;
    if (w > maxWidth)
        w = maxWidth;
    return w;
}

} // namespace davu
