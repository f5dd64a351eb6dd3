#pragma once
// What the page manager hands back to the editor when the user applies it:
// a new document with the pages in their new order and the annotations
// moved along with them.
#include "model/AnyAnnotation.h"
#include "platform/pdf/PdfDocument.h"

#include <vector>

namespace davu {

struct PageManagerResult {
    PdfDocument document;
    std::vector<AnyAnnotation> annotations;
};

} // namespace davu
