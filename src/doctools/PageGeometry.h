#pragma once
// Page sizes and placements shared by the engines that lay pages out.

#include "doctools/ToolEngineError.h"

#include <QRectF>
#include <QSizeF>

namespace davu {

class PdfDocument;
class PdfPage;
class ToolRun;

// Degrees reduced to 0 … 359 (a negative remainder plus 360).
int normalizedRotation(int degrees);

// The media box size, width and height exchanged for a page turned 90 or 270.
QSizeF rotatedMediaSize(const PdfPage& page);

// The size a viewer shows: the crop box, width and height exchanged for a
// page turned 90 or 270.
QSizeF displayedSize(const PdfPage& page);

// Finite and larger than zero both ways: a box that a scale can divide by.
bool isUsableSize(const QSizeF& size);

// Draws `source` upright (its rotation applied) as vectors into `target`,
// scaled by `scale` with the displayed media box's lower-left corner at
// `origin` (target page space, y up). Annotation appearances come along when
// `annotations` is set.
ToolStatus placePageUpright(PdfPage& target, const PdfPage& source, QPointF origin, double scale,
                            bool annotations);

// Draws `source` as a viewer shows it (its crop box, turned by its
// rotation) as vectors into `target`, scaled by `scale` with the shown box's
// lower-left corner at `origin` (target page space, y up); what lies outside
// the crop box stays hidden. Annotation appearances come along when
// `annotations` is set.
ToolStatus placeDisplayedPage(PdfPage& target, const PdfPage& source, QPointF origin, double scale, bool annotations);

// Writes `document` as the run's output base.pdf with the protection it
// carries ("Tools ErrWrite" when the writer fails).
ToolStatus writeStagedDocument(ToolRun& run, const PdfDocument& document, const QString& baseName);

} // namespace davu
