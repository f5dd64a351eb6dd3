#pragma once
// The document's own links, read once per page and kept for the page view.
// linkAt reads a page's links now when they are not known yet; cachedLinkAt
// only answers from what was read, and reads the page in the background
// otherwise, so that hovering never waits for the document.
#include "platform/pdf/PdfDocument.h"
#include "platform/pdf/PdfLink.h"

#include <QList>
#include <QObject>
#include <QPointF>
#include <memory>
#include <optional>
#include <unordered_map>

namespace davu {

class PageLinkCache : public QObject {
    Q_OBJECT
public:
    explicit PageLinkCache(QObject* parent = nullptr);

    // Forgets every page's links; reads still under way for the old
    // document are dropped when they arrive.
    void clear();
    std::optional<PdfLink> linkAt(const PdfDocument& document, int page, QPointF pagePoint);
    std::optional<PdfLink> cachedLinkAt(const PdfDocument& document, int page, QPointF pagePoint);

private:
    const QList<PdfLink>* knownLinks(int page) const;

    std::unordered_map<int, std::shared_ptr<const QList<PdfLink>>> m_links;
    std::unordered_map<int, bool> m_pending;
    quint64 m_generation = 0;
};

} // namespace davu
