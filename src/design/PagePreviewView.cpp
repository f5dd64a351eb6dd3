/*
 * Paints a small sheet with four lines, resolving its three palette colours for the view's
 * appearance at each paint. A change of appearance therefore needs just a repaint, which the
 * constructor registers for.
 */
#include "design/PagePreviewView.h"

#include "design/DesignIcons.h"
#include "design/Theme.h"
#include "design/ViewLayer.h"

#include <QPainter>

namespace davu {

PagePreviewView::PagePreviewView(const DSColor& pageColor, const DSColor& lineColor, QWidget* parent)
    : QWidget(parent), m_pageColor(pageColor), m_lineColor(lineColor), m_borderColor(DSPalette::border())
{
    makePassThrough(this);
    redrawOnAppearanceChange(this);
}

void PagePreviewView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const Appearance a = viewAppearance(this);
    // Half of the 1.5 wide border falls outside its path, so the inset of 0.75 keeps it within the
    // widget.
    const QRectF sheet = QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75);
    p.setPen(QPen(m_borderColor.resolve(a), 1.5));
    p.setBrush(m_pageColor.resolve(a));
    p.drawRoundedRect(sheet, 4, 4);
    QPen line(m_lineColor.resolve(a), 2.2);
    line.setCapStyle(Qt::RoundCap);
    p.setPen(line);
    const qreal f[4] = {0.6, 0.72, 0.72, 0.45};
    const qreal inner = sheet.width() - 12;
    for (int i = 0; i < 4; ++i) {
        const qreal y = sheet.top() + 9 + 6 * i;
        // Dividing by 0.72, the largest factor, lets the longest lines fill the inner width. In a
        // view 30 wide the sheet is 28.5 and inner is 16.5, so the lines are 13.75, 16.5, 16.5 and
        // about 10.3 long.
        p.drawLine(QPointF(sheet.left() + 6, y), QPointF(sheet.left() + 6 + inner * f[i] / 0.72, y));
    }
}

} // namespace davu
