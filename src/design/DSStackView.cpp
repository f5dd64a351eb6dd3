/*
 * Wraps a QBoxLayout and keeps its own ordered list of members beside it. Adding goes through
 * insertArrangedSubview, except for spanning members, which skip the alignment. List and layout
 * must hold the same widgets in the same order, because one index serves both; adding through
 * boxLayout directly would break that.
 */
#include "design/DSStackView.h"

namespace davu {

DSStackView::DSStackView(Orientation orientation, QWidget* parent)
    : QWidget(parent), m_orientation(orientation)
{
    m_layout = new QBoxLayout(orientation == Orientation::horizontal ? QBoxLayout::LeftToRight
                                                                     : QBoxLayout::TopToBottom,
                              this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    if (orientation == Orientation::vertical)
        m_alignment = Alignment::leading;
}

// Read once per insertion, so setAlignment affects only members added afterwards.
Qt::Alignment DSStackView::itemAlignment() const
{
    const bool h = m_orientation == Orientation::horizontal;
    switch (m_alignment) {
    case Alignment::center: return h ? Qt::AlignVCenter : Qt::AlignHCenter;
    case Alignment::leading: return h ? Qt::AlignTop : Qt::AlignLeft;
    case Alignment::fill: return {};
    }
    return {};
}

void DSStackView::addArrangedSubview(QWidget* view)
{
    insertArrangedSubview(view, int(m_members.size()));
}

void DSStackView::addSpanningArrangedSubview(QWidget* view)
{
    m_members.append(view);
    // An empty alignment lets the widget fill its cell across the stack, whatever m_alignment
    // says.
    m_layout->addWidget(view, 0, {});
}

void DSStackView::insertArrangedSubview(QWidget* view, int index)
{
    if (!view)
        return;
    // With three members, -1 becomes 0 and 9 becomes 3, the end.
    index = std::clamp(index, 0, int(m_members.size()));
    m_members.insert(index, view);
    // Only a member whose size policy expands along the stack gets a stretch factor, and so a
    // claim on spare room.
    const bool grows = m_orientation == Orientation::horizontal
                           ? view->sizePolicy().horizontalPolicy() & QSizePolicy::ExpandFlag
                           : view->sizePolicy().verticalPolicy() & QSizePolicy::ExpandFlag;
    m_layout->insertWidget(index, view, grows ? 1 : 0, itemAlignment());
}

void DSStackView::removeArrangedSubview(QWidget* view)
{
    if (!m_members.removeOne(view))
        return;
    // Takes the widget out of the layout only; it keeps its parent and is not deleted.
    m_layout->removeWidget(view);
}

QList<QWidget*> DSStackView::arrangedSubviews() const
{
    return m_members;
}

void DSStackView::setSpacing(int spacing)
{
    m_layout->setSpacing(spacing);
}

int DSStackView::spacing() const
{
    return m_layout->spacing();
}

void DSStackView::setEdgeInsets(const QMargins& insets)
{
    m_layout->setContentsMargins(insets);
}

QMargins DSStackView::edgeInsets() const
{
    return m_layout->contentsMargins();
}

QWidget* makeSpacer()
{
    auto* spacer = new QWidget;
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    spacer->setMinimumSize(0, 0);
    return spacer;
}

} // namespace davu
