#pragma once

#include "platform/gui/PageGeometry.h"

#include <QImage>
#include <QRect>
#include <vector>

namespace davu {

class PdfRenderCookie;

// What came of one render.
enum class PageRenderStatus {
    Drawn,
    // Stopped by a limit (time, memory): asked again, it may draw.
    Stopped,
    // The page cannot be read: asking again gives the same.
    Unreadable,
    // The page cannot be read now, its file no longer holding what it held
    // when opened (another program cut it short): shown as unreadable, and
    // asked for again when the view next moves, which draws it once the
    // bytes are back.
    UnreadableForNow,
    // Aborted, or nothing worth remembering.
    Failed,
};

struct PageRenderResult {
    QImage image;
    PageRenderStatus status = PageRenderStatus::Drawn;
};

// What the page view draws from. The view reads the page count and the
// first page's geometry on the UI thread, the rest of the geometry and the
// renders on a worker; an implementation makes those calls safe against
// each other (a document is used by one thread at a time).
class PageSource {
public:
    virtual ~PageSource() = default;

    virtual int pageCount() const = 0;
    // An empty box for a page the source cannot read: the view lays it out
    // as the page before it and never asks to render it.
    virtual PageGeometry geometry(int page) const = 0;
    // Every page's geometry in order. Sources that can read it in one pass
    // do so; this one asks page by page.
    virtual std::vector<PageGeometry> allGeometry() const
    {
        std::vector<PageGeometry> all;
        const int n = pageCount();
        all.reserve(n > 0 ? n : 0);
        for (int i = 0; i < n; ++i)
            all.push_back(geometry(i));
        return all;
    }
    // Renders `region` (device pixels of the displayed page at `scale`, origin
    // at its top left) into an image of exactly that size. Called on a worker
    // thread; another thread may abort `cookie` to stop it early. `retry`
    // counts the times this page was stopped before: a source with a time
    // limit allows a page asked for again longer.
    virtual PageRenderResult render(int page, double scale, const QRect& region, const PdfRenderCookie& cookie,
                                    int retry) = 0;
};

} // namespace davu
