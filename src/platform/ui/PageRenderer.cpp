#include "platform/ui/PageRenderer.h"

#include "platform/ui/PageSource.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThreadPool>

#include <algorithm>

namespace davu {

PageRenderer::PageRenderer(QObject* parent) : QObject(parent) {}

PageRenderer::~PageRenderer() = default;

void PageRenderer::setSource(std::shared_ptr<PageSource> source)
{
    m_source = std::move(source);
    ++m_generation;
    m_wanted.clear();
    // A render still running for the old source finishes on its own copy of
    // the source pointer; its result is refused by the generation check.
    m_inFlight = false;
}

void PageRenderer::setWanted(std::vector<PageRenderRequest> requests)
{
    if (m_inFlight) {
        // A render under way stays useful while its page is wanted at its
        // scale (a scroll at high zoom shifts the region a little); it is not
        // asked for twice.
        m_currentWanted = std::any_of(requests.begin(), requests.end(), [this](const PageRenderRequest& r) {
            return r.page == m_current.page && r.scale == m_current.scale;
        });
        std::erase(requests, m_current);
    }
    m_wanted = std::move(requests);
    startNext();
}

void PageRenderer::startNext()
{
    if (m_inFlight || m_wanted.empty() || !m_source)
        return;
    m_current = m_wanted.front();
    m_wanted.erase(m_wanted.begin());
    m_inFlight = true;
    m_currentWanted = true;

    QPointer<PageRenderer> self(this);
    std::shared_ptr<PageSource> source = m_source;
    const quint64 generation = m_generation;
    const PageRenderRequest req = m_current;
    QThreadPool::globalInstance()->start([self, source, generation, req]() mutable {
        PageTile tile{req.page, req.scale, req.region, source->render(req.page, req.scale, req.region)};
        source.reset();
        // Posted to the application object, which outlives every view; the
        // guard is read only there, on the UI thread.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, generation, tile = std::move(tile)]() mutable {
                if (self)
                    self->finish(generation, std::move(tile));
            },
            Qt::QueuedConnection);
    });
}

void PageRenderer::finish(quint64 generation, PageTile tile)
{
    if (generation != m_generation)
        return;
    m_inFlight = false;
    // A page scrolled away or a scale left behind: the tile is not kept.
    if (m_currentWanted && !tile.image.isNull())
        emit rendered(tile);
    startNext();
}

} // namespace davu
