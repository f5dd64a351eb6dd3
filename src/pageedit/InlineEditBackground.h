#pragma once

#include <QColor>
#include <QImage>
#include <QList>
#include <QRectF>
#include <QTransform>
#include <optional>

namespace davu {

class PdfPage;

// The colour of the page behind lines of text (page space), so an edit can
// hide the old text under a patch of the same colour. Glyph pixels (within 80
// of the text colour) are left out; white whenever the page cannot be judged:
// no lines, too small, too few samples or a background that is not uniform
// (a photograph), or one that is white already. Renders the page once, at
// most 2 pixels per point and 1600 pixels on the longer side.
QColor sampleBackgroundColor(const QList<QRectF>& lineRects, const PdfPage& page,
                             const std::optional<QColor>& textColor);

// The sampling itself, over a rendered page: `pageToPixel` maps page space to
// the image's pixels.
QColor sampleBackgroundColor(const QList<QRectF>& lineRects, const QImage& rendered, const QTransform& pageToPixel,
                             const std::optional<QColor>& textColor);

} // namespace davu
