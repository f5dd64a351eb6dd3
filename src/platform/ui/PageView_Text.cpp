// What the page view does for reading: the text selection, the document's
// own links and the reading keys.
#include "platform/ui/PageView.h"

#include "platform/pdf/PdfPage.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>
#include <QThreadPool>

namespace davu {

// ---- text selection ------------------------------------------------------------

void PageView::setTextSelection(const PdfSelection& selection)
{
    std::vector<PageSelectionRect> rects;
    for (const PdfSelection& line : selection.selectionsByLine()) {
        for (const PdfPage& page : line.pages()) {
            const QRectF box = line.bounds(page);
            if (!box.isEmpty())
                rects.push_back({page.index(), box});
        }
    }
    const bool changed = !(rects == m_textSelectionRects) || selection.string() != m_textSelection.string();
    m_textSelection = selection;
    m_textSelectionRects = std::move(rects);
    viewport()->update();
    if (changed)
        emit textSelectionChanged();
}

void PageView::clearTextSelection()
{
    if (m_textSelection.parts().isEmpty() && m_textSelectionRects.empty())
        return;
    setTextSelection({});
}

void PageView::paintTextSelection(QPainter& p)
{
    if (m_textSelectionRects.empty())
        return;
    QColor c = palette().color(QPalette::Active, QPalette::Highlight);
    c.setAlphaF(0.35f);
    const QPointF shift = -viewportOffset();
    for (const PageSelectionRect& s : m_textSelectionRects)
        if (s.pageIndex >= 0 && s.pageIndex < pageCount())
            p.fillRect(convertRectFromPage(s.pageIndex, s.rect).translated(shift), c);
}

void PageView::forgetPageText()
{
    m_links.clear();
    m_linksPending.clear();
    if (!m_textSelection.parts().isEmpty() || !m_textSelectionRects.empty()) {
        m_textSelection = {};
        m_textSelectionRects.clear();
        emit textSelectionChanged();
    }
}

// ---- links -----------------------------------------------------------------------

namespace {
std::optional<PdfLink> hit(const QList<PdfLink>& links, QPointF point)
{
    // The last one drawn lies on top.
    for (auto it = links.crbegin(); it != links.crend(); ++it)
        if (it->bounds.contains(point))
            return *it;
    return std::nullopt;
}
} // namespace

const QList<PdfLink>* PageView::knownLinks(int page) const
{
    const auto it = m_links.find(page);
    return it == m_links.end() ? nullptr : it->second.get();
}

std::optional<PdfLink> PageView::linkAt(int page, QPointF pagePoint)
{
    if (page < 0 || page >= pageCount() || m_document.isNull())
        return std::nullopt;
    if (!knownLinks(page))
        m_links[page] = std::make_shared<const QList<PdfLink>>(m_document.page(page).links());
    return hit(*knownLinks(page), pagePoint);
}

std::optional<PdfLink> PageView::cachedLinkAt(int page, QPointF pagePoint)
{
    if (page < 0 || page >= pageCount() || m_document.isNull())
        return std::nullopt;
    if (const QList<PdfLink>* links = knownLinks(page))
        return hit(*links, pagePoint);
    if (m_linksPending[page])
        return std::nullopt;
    m_linksPending[page] = true;
    QPointer<PageView> self(this);
    const PdfPage pdfPage = m_document.page(page);
    const quint64 generation = m_sourceGeneration;
    QThreadPool::globalInstance()->start([self, pdfPage, page, generation] {
        auto links = std::make_shared<const QList<PdfLink>>(pdfPage.links());
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, page, generation, links] {
                if (self && generation == self->m_sourceGeneration && !self->knownLinks(page))
                    self->m_links[page] = links;
            },
            Qt::QueuedConnection);
    });
    return std::nullopt;
}

void PageView::goToLink(const PdfLink& link)
{
    if (!link.isInternal() || link.targetPage >= pageCount())
        return;
    if (link.targetPoint)
        goToDestination(PageDestination{link.targetPage, *link.targetPoint});
    else
        goToPage(link.targetPage);
}

// ---- keys ------------------------------------------------------------------------

bool PageView::handleNavigationKey(int key, Qt::KeyboardModifiers modifiers)
{
    const Qt::KeyboardModifiers held = modifiers & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier
                                                    | Qt::MetaModifier);
    const bool vertical = m_direction == PageDisplayDirection::Vertical;
    const QPointF origin = scrollOrigin();
    // A screenful less a little, so that a line at the edge is seen twice.
    const QSizeF view = QSizeF(viewport()->size());
    const double page = std::max(1.0, (vertical ? view.height() : view.width()) * 0.9);
    // As the user's own scrolling, so that the current page follows.
    auto along = [&](double delta) {
        const QPointF o = constrainScrollOrigin(vertical ? QPointF(origin.x(), origin.y() + delta)
                                                         : QPointF(origin.x() + delta, origin.y()));
        horizontalScrollBar()->setValue(int(o.x()));
        verticalScrollBar()->setValue(int(o.y()));
    };
    switch (key) {
    case Qt::Key_Home:
        if (held & ~Qt::ControlModifier)
            return false;
        along(-(vertical ? documentSize().height() : documentSize().width()) - page);
        return true;
    case Qt::Key_End:
        if (held & ~Qt::ControlModifier)
            return false;
        along((vertical ? documentSize().height() : documentSize().width()) + page);
        return true;
    case Qt::Key_Space:
        if (held != Qt::NoModifier && held != Qt::ShiftModifier)
            return false;
        along(held == Qt::ShiftModifier ? -page : page);
        return true;
    case Qt::Key_PageDown:
    case Qt::Key_PageUp:
        if (held != Qt::NoModifier)
            return false;
        along(key == Qt::Key_PageUp ? -page : page);
        return true;
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Left:
    case Qt::Key_Right: {
        if (held != Qt::NoModifier)
            return false;
        QScrollBar* bar = key == Qt::Key_Up || key == Qt::Key_Down ? verticalScrollBar() : horizontalScrollBar();
        const bool back = key == Qt::Key_Up || key == Qt::Key_Left;
        bar->triggerAction(back ? QAbstractSlider::SliderSingleStepSub : QAbstractSlider::SliderSingleStepAdd);
        return true;
    }
    default: return false;
    }
}

void PageView::keyPressEvent(QKeyEvent* event)
{
    if (handleNavigationKey(event->key(), event->modifiers())) {
        event->accept();
        return;
    }
    QAbstractScrollArea::keyPressEvent(event);
}

} // namespace davu
