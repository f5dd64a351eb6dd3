#pragma once
// What the page manager hands back to the editor when the user applies it:
// a new document with the pages in their new order and the annotations
// moved along with them, and what those read from the document were read
// from, copied into the new document with their pages.
#include "interchange/NativeOriginals.h"
#include "model/AnyAnnotation.h"
#include "platform/pdf/PdfDocument.h"

#include <QList>

#include <vector>

namespace davu {

struct PageManagerResult {
    PdfDocument document;
    std::vector<AnyAnnotation> annotations;
    // Keyed by the models' ids; each source is an annotation of `document`
    // on no page, as an open document's are once read into models.
    NativeOriginals originals;
    // Per page of `document`: the index of the page it is in the document
    // the manager was opened on, or -1 for a page made there (added or a
    // duplicate), so that the view can stay on the page it showed.
    QList<int> sourcePages;
};

} // namespace davu
