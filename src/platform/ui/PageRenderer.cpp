#include "platform/ui/PageRenderer.h"

#include "platform/core/Dispatch.h"
#include "platform/pdf/PdfPage.h"
#include "platform/ui/PageSource.h"

#include <QCoreApplication>
#include <QPointer>

#include <algorithm>

namespace davu {

PageRenderer::PageRenderer(QObject* parent) : QObject(parent) {}

PageRenderer::~PageRenderer()
{
    abortCurrent();
}

// The render under way stops as soon as it can, and the next may start at
// once: an aborted render gives the document back within moments, and its
// result is refused by the generation check.
void PageRenderer::abortCurrent()
{
    if (!m_inFlight)
        return;
    if (m_cookie)
        m_cookie->abort();
    m_cookie.reset();
    ++m_generation;
    m_inFlight = false;
}

void PageRenderer::setSource(std::shared_ptr<PageSource> source)
{
    // A render of the document being left (or closed) stops at once rather
    // than holding it, and a worker, until it is done. It finishes on its
    // own copy of the source pointer.
    abortCurrent();
    m_source = std::move(source);
    ++m_generation;
    m_wanted.clear();
}

void PageRenderer::setWanted(std::vector<PageRenderRequest> requests)
{
    // A render under way stays useful while its page is wanted at its scale
    // (a scroll at high zoom shifts the region a little); it is not asked for
    // twice. Once unwanted it is aborted, and asked for again like any other
    // if it is wanted later.
    if (m_inFlight) {
        const bool wanted = std::any_of(requests.begin(), requests.end(), [this](const PageRenderRequest& r) {
            return r.page == m_current.page && r.scale == m_current.scale;
        });
        if (wanted)
            std::erase(requests, m_current);
        else
            abortCurrent();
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

    QPointer<PageRenderer> self(this);
    std::shared_ptr<PageSource> source = m_source;
    const quint64 generation = m_generation;
    const PageRenderRequest req = m_current;
    m_cookie = std::make_shared<PdfRenderCookie>();
    Dispatch::render([self, source, generation, req, cookie = m_cookie]() mutable {
        PageRenderResult result = source->render(req.page, req.scale, req.region, *cookie, req.retry);
        PageTile tile{req.page, req.scale, req.region, std::move(result.image)};
        const PageRenderStatus status = result.status;
        source.reset();
        // Posted to the application object, which outlives every view; the
        // guard is read only there, on the UI thread.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, generation, status, tile = std::move(tile)]() mutable {
                if (self)
                    self->finish(generation, std::move(tile), status);
            },
            Qt::QueuedConnection);
    });
}

void PageRenderer::finish(quint64 generation, PageTile tile, PageRenderStatus status)
{
    if (generation != m_generation)
        return;
    m_inFlight = false;
    m_cookie.reset();
    if (!tile.image.isNull())
        emit rendered(tile);
    else if (status == PageRenderStatus::Stopped || status == PageRenderStatus::Unreadable
             || status == PageRenderStatus::UnreadableForNow)
        emit refused(tile.page, status);
    emit finished();
    startNext();
}

} // namespace davu
