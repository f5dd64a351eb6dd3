// What the page view does for reading: the text selection, the document's
// own links and the reading keys.
#include "platform/ui/PageView.h"

#include "platform/ui/PageLinkCache.h"
#include "platform/ui/PageReadingKeys.h"

#include <QKeyEvent>
#include <QPainter>

namespace davu {

// ---- text selection ------------------------------------------------------------

void PageView::setTextSelection(const PdfSelection& selection)
{
    // The repaint is asked for either way, the signal sent only when the selection really differs.
    const bool changed = m_textSelection.set(selection);
    viewport()->update();
    if (changed)
        emit textSelectionChanged();
}

void PageView::clearTextSelection()
{
    if (m_textSelection.isEmpty())
        return;
    // Goes through setTextSelection, so clearing repaints and signals like any other change.
    setTextSelection({});
}

void PageView::paintTextSelection(QPainter& p)
{
    if (m_textSelection.rects().empty())
        return;
    QColor c = palette().color(QPalette::Active, QPalette::Highlight);
    // Painted over the finished pages, so it must stay translucent for the words to show through.
    c.setAlphaF(0.35f);
    const QPointF shift = -viewportOffset();
    for (const PageSelectionRect& s : m_textSelection.rects())
        if (s.pageIndex >= 0 && s.pageIndex < pageCount())
            p.fillRect(convertRectFromPage(s.pageIndex, s.rect).translated(shift), c);
}

void PageView::forgetPageText()
{
    // Links and selection both belong to the text being dropped. Unlike setTextSelection, this
    // asks for no repaint.
    m_links->clear();
    if (m_textSelection.reset())
        emit textSelectionChanged();
}

// ---- links -----------------------------------------------------------------------

std::optional<PdfLink> PageView::linkAt(int page, QPointF pagePoint)
{
    // Both lookups turn away a page out of range or a null document here, before m_links is asked.
    if (page < 0 || page >= pageCount() || m_document.isNull())
        return std::nullopt;
    return m_links->linkAt(m_document, page, pagePoint);
}

std::optional<PdfLink> PageView::cachedLinkAt(int page, QPointF pagePoint)
{
    if (page < 0 || page >= pageCount() || m_document.isNull())
        return std::nullopt;
    return m_links->cachedLinkAt(m_document, page, pagePoint);
}

// ---- keys ------------------------------------------------------------------------

bool PageView::handleNavigationKey(int key, Qt::KeyboardModifiers modifiers)
{
    return PageReadingKeys::handle(*this, key, modifiers);
}

void PageView::keyPressEvent(QKeyEvent* event)
{
    // A key the reading keys take stops here; the rest fall through to QAbstractScrollArea, which
    // has its own scrolling for the arrow and page keys.
    if (handleNavigationKey(event->key(), event->modifiers())) {
        event->accept();
        return;
    }
    QAbstractScrollArea::keyPressEvent(event);
}

} // namespace davu
