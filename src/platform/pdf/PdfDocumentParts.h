#pragma once
// What a document carries besides the drawing of its pages, carried over to
// a document whose pages were drawn from its pages (a flattened copy).

#include <QList>
#include <QTransform>

#include "base/PdfError.h"
#include "PdfPage.h"

namespace davu {

class PdfDocument;

namespace PdfDocumentParts {

// A page of the source and the page it was drawn onto.
struct DrawnPage {
    PdfPage source;
    PdfPage target;
    QTransform toTarget; // source page space onto target page space
};

// What of the drawn pages' annotations stays live on their drawings.
enum class LiveAnnotations {
    LinksAndFiles, // links and file attachments, placed through `toTarget`
    None,          // none: the drawing holds all there is of them
};

// Copies from `source` into `target`: the document information and the XMP
// metadata, page labels, the outline, named destinations and the name trees
// (the attached files among them), the open action and the viewer settings;
// and per drawn page the annotations `live` names. Destinations lead to the
// drawn pages, their points placed the same way; one on a page not drawn
// leads nowhere. What `target` already held of these is replaced. Both
// documents are unlocked.
PdfStatus carry(const PdfDocument& source, PdfDocument& target, const QList<DrawnPage>& pages,
                LiveAnnotations live = LiveAnnotations::LinksAndFiles);

// Copies from `source` into `target` what the document holds that leads to
// no page: the document information, the XMP metadata, the language and
// the attached files; for pages drawn so that no page of `target` stands
// for one page of `source` (several on one sheet). What `target` already
// held of these is replaced. Both documents are unlocked.
PdfStatus carryDocument(const PdfDocument& source, PdfDocument& target);

} // namespace PdfDocumentParts

} // namespace davu
