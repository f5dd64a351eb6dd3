#pragma once

#include "platform/ui/PageRenderCache.h"
#include "platform/ui/PageSource.h"

#include <QObject>
#include <QRect>
#include <memory>
#include <vector>

namespace davu {

class PdfRenderCookie;

struct PageRenderRequest {
    int page = 0;
    double scale = 0;
    QRect region;
    int retry = 0; // times the page was stopped before (PageSource::render)

    bool operator==(const PageRenderRequest&) const = default;
};

// Runs page renders on the render pool, one at a time per source
// (a document is used by one thread at a time; an aborted render may still
// be winding down while the next starts), and hands finished tiles back
// on the UI thread. Work that stops being wanted is dropped: queued requests
// are replaced wholesale, a render under way for a page and scale nobody
// wants any more (or for a source left behind) is aborted, and its result,
// or one arriving for another source, is thrown away.
class PageRenderer : public QObject {
    Q_OBJECT
public:
    explicit PageRenderer(QObject* parent = nullptr);
    ~PageRenderer() override;

    void setSource(std::shared_ptr<PageSource> source);
    // Replaces the queue with `requests`, most urgent first.
    void setWanted(std::vector<PageRenderRequest> requests);
    bool busy() const { return m_inFlight; }

signals:
    void rendered(const davu::PageTile& tile);
    // The source drew nothing of this page: `status` says why (Stopped or
    // Unreadable).
    void refused(int page, davu::PageRenderStatus status);
    // A render for the current source ended, whatever came of it.
    void finished();

private:
    void startNext();
    void finish(quint64 generation, PageTile tile, PageRenderStatus status);
    void abortCurrent();

    std::shared_ptr<PageSource> m_source;
    quint64 m_generation = 0;
    std::vector<PageRenderRequest> m_wanted;
    bool m_inFlight = false;
    PageRenderRequest m_current;
    std::shared_ptr<PdfRenderCookie> m_cookie; // of the render under way
};

} // namespace davu
