/*
 * Centres a line one pixel wide in a widget of fixed size, so a margin of 4 gives a width of 9
 * with the line at x = 4.
 */
#include "design/ChromeDivider.h"

#include "design/LayerHelpers.h"
#include "design/Theme.h"

#include <cmath>

namespace davu {

ChromeDivider::ChromeDivider(qreal height, qreal margin, QWidget* parent) : QWidget(parent), m_line(new DSLayerView(this))
{
    ThemeCenter::shared().registerView(m_line, QStringLiteral("bg"), [](QWidget* v) { applyDividerColor(v); });
    setFixedSize(int(std::lround(2 * margin + 1)), int(std::lround(height)));
}

void ChromeDivider::resizeEvent(QResizeEvent*)
{
    m_line->setGeometry((width() - 1) / 2, 0, 1, height());
}

} // namespace davu
