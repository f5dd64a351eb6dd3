#pragma once

#include "platform/ui/PageGeometry.h"

#include <QImage>
#include <QRect>

namespace davu {

// What the page view draws from. The view reads the page count and geometry
// once per document on the UI thread and renders on a worker; an
// implementation makes those calls safe against each other (a document is
// used by one thread at a time).
class PageSource {
public:
    virtual ~PageSource() = default;

    virtual int pageCount() const = 0;
    virtual PageGeometry geometry(int page) const = 0;
    // Renders `region` (device pixels of the displayed page at `scale`, origin
    // at its top left) into an image of exactly that size; a null image on
    // failure. Called on a worker thread.
    virtual QImage render(int page, double scale, const QRect& region) = 0;
};

} // namespace davu
