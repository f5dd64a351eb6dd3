#pragma once

#include <QPointF>
#include <QRectF>
#include <QString>

#include <optional>

namespace davu {

// A link of a page, as the file defines it: a link annotation's GoTo, named
// destination, URI or other action, resolved against its document.
struct PdfLink {
    QRectF bounds; // the area that reacts to a click, page space
    // Inside the document: the target page, -1 for an external link.
    int targetPage = -1;
    // The point of the target page (page space) that the destination brings
    // to the top left, when it names one; else the target page's top.
    std::optional<QPointF> targetPoint;
    // Outside the document: the address as the file gives it; empty inside.
    QString uri;

    bool isInternal() const { return targetPage >= 0; }
    bool operator==(const PdfLink&) const = default;
};

} // namespace davu
