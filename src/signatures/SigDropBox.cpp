/*
 * Paints a dashed rounded box that changes colours while an acceptable image is dragged over it,
 * and passes a dropped one to the callbacks. The highlight flag goes up when a drag enters and
 * down on leave or drop, each time with a repaint.
 */
#include "signatures/SigDropBox.h"

#include "design/DSPalette.h"
#include "design/DesignIcons.h"
#include "design/Theme.h"
#include "signatures/SignatureImageDrag.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QPainter>

namespace davu {

SigDropBox::SigDropBox(QWidget* parent) : QWidget(parent)
{
    setAcceptDrops(true);
    redrawOnAppearanceChange(this);
}

void SigDropBox::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing, true);
    // Inset by half the 1.5-point pen, so the stroke is not cut off at the widget's edge.
    const QRectF box = QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75);
    p.setBrush(resolvedCGColor(this, m_targeted ? DSPalette::accentSoft() : DSPalette::surface()));
    QPen pen(resolvedCGColor(this, m_targeted ? DSPalette::accent() : DSPalette::textTertiary()), 1.5);
    // Qt dash lengths are in units of the pen width: 6 on, 4 off in points.
    pen.setDashPattern({6 / 1.5, 4 / 1.5});
    pen.setDashOffset(0);
    p.setPen(pen);
    p.drawRoundedRect(box, 12, 12);
}

void SigDropBox::dragEnterEvent(QDragEnterEvent* event)
{
    if (canAcceptImageDrag(event->mimeData())) {
        // Set only for drags that can be accepted, so others cause no highlight.
        m_targeted = true;
        update();
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else {
        event->ignore();
    }
}

void SigDropBox::dragLeaveEvent(QDragLeaveEvent*)
{
    m_targeted = false;
    update();
}

void SigDropBox::dropEvent(QDropEvent* event)
{
    // A drop is not followed by a leave event, so the highlight has to be cleared here, whether or
    // not the data is accepted.
    m_targeted = false;
    update();
    if (acceptImageDrop(event->mimeData(), onDropURL, onDropImage)) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else {
        event->ignore();
    }
}

} // namespace davu
