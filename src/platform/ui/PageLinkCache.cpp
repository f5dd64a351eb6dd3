/*
 * Finds the link under a page point and keeps each page's links after their first read. One lookup
 * reads a missing page on the spot; the other starts a background read and reports no link until
 * the result has been queued back and stored. Entries are keyed by page number alone, so clear()
 * must run before another document is passed in.
 */
#include "platform/ui/PageLinkCache.h"

#include "platform/core/Dispatch.h"
#include "platform/pdf/PdfPage.h"

#include <QCoreApplication>
#include <QPointer>

namespace davu {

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

PageLinkCache::PageLinkCache(QObject* parent)
    : QObject(parent)
{
}

void PageLinkCache::clear()
{
    m_links.clear();
    m_pending.clear();
    ++m_generation;
}

const QList<PdfLink>* PageLinkCache::knownLinks(int page) const
{
    const auto it = m_links.find(page);
    return it == m_links.end() ? nullptr : it->second.get();
}

std::optional<PdfLink> PageLinkCache::linkAt(const PdfDocument& document, int page, QPointF pagePoint)
{
    if (!knownLinks(page))
        m_links[page] = std::make_shared<const QList<PdfLink>>(document.page(page).links());
    return hit(*knownLinks(page), pagePoint);
}

std::optional<PdfLink> PageLinkCache::cachedLinkAt(const PdfDocument& document, int page, QPointF pagePoint)
{
    if (const QList<PdfLink>* links = knownLinks(page))
        return hit(*links, pagePoint);
    // operator[] adds a false entry for an unknown page, so the first miss starts a read and later
    // ones do not.
    if (m_pending[page])
        return std::nullopt;
    m_pending[page] = true;
    QPointer<PageLinkCache> self(this);
    const PdfPage pdfPage = document.page(page);
    const quint64 generation = m_generation;
    Dispatch::render([self, pdfPage, page, generation] {
        auto links = std::make_shared<const QList<PdfLink>>(pdfPage.links());
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, page, generation, links] {
                // A result from before a clear() carries an old generation, say 4 against 5, and
                // is dropped; a list that linkAt stored meanwhile is kept.
                if (self && generation == self->m_generation && !self->knownLinks(page))
                    self->m_links[page] = links;
            },
            Qt::QueuedConnection);
    });
    return std::nullopt;
}

} // namespace davu
