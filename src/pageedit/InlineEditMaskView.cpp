/*
 * Fills its whole rectangle with one colour and lets mouse events through; setColor stores the
 * colour and schedules the repaint that shows it.
 */
#include "pageedit/InlineEditMaskView.h"

#include <QPainter>

namespace davu {

InlineEditMaskView::InlineEditMaskView(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void InlineEditMaskView::setColor(const QColor& color)
{
    m_color = color;
    update();
}

void InlineEditMaskView::paintEvent(QPaintEvent*)
{
    QPainter(this).fillRect(rect(), m_color);
}

} // namespace davu
