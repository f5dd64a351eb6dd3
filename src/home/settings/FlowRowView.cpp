/*
 * Places child widgets in wrapping rows and reports the height that a given width needs.
 * computeLayout() does the arithmetic without touching the children, so heightForWidth() can probe
 * widths and resizeEvent() can apply the same result.
 */
#include "home/settings/FlowRowView.h"

#include <cmath>

namespace davu {

FlowRowView::FlowRowView(std::vector<QWidget*> views, qreal hSpacing, qreal vSpacing, QWidget* parent)
    : QWidget(parent), m_views(std::move(views)), m_hSpacing(hSpacing), m_vSpacing(vSpacing)
{
    // The row becomes the parent of the views and so owns them.
    for (QWidget* view : m_views)
        view->setParent(this);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

FlowRowView::Layout FlowRowView::computeLayout(qreal width) const
{
    Layout layout;
    qreal x = 0, y = 0, rowHeight = 0;
    for (QWidget* view : m_views) {
        const QSizeF size = view->sizeHint().expandedTo(view->minimumSize());
        // With width 100, spacing 20 and three views 40 wide, the second ends at exactly 100 and
        // stays; the third would start at 120 and wraps. The x > 0 test keeps an overwide view
        // from wrapping off an empty row.
        if (x > 0 && x + size.width() > width) {
            y += rowHeight + m_vSpacing;
            x = 0;
            rowHeight = 0;
        }
        layout.frames.push_back(QRectF(QPointF(x, y), size));
        x += size.width() + m_hSpacing;
        rowHeight = std::max(rowHeight, size.height());
    }
    layout.height = m_views.empty() ? 0 : y + rowHeight;
    return layout;
}

int FlowRowView::heightForWidth(int width) const
{
    // Without a usable width yet, 10000 stands in, which in practice gives the height of a single
    // row.
    return int(std::ceil(computeLayout(width > 0 ? width : 10000).height));
}

QSize FlowRowView::sizeHint() const { return QSize(0, heightForWidth(width())); }

void FlowRowView::resizeEvent(QResizeEvent*)
{
    const Layout layout = computeLayout(width());
    for (size_t i = 0; i < m_views.size(); ++i)
        m_views[i]->setGeometry(layout.frames[i].toRect());
    // Asking for a new layout only when the height changed stops resizes from triggering each
    // other. The initial -1 matches no real height, so the first resize always reports.
    if (layout.height != m_lastHeight) {
        m_lastHeight = layout.height;
        updateGeometry();
    }
}

} // namespace davu
