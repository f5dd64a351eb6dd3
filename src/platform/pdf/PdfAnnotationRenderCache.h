#pragma once
// Internal to src/platform/pdf: the page a PdfAnnotationRenderScope keeps.
#include "base/MuContext.h"

#include <unordered_map>

namespace davu::detail {

struct AnnotationRenderCache {
    int pageObjectNumber = 0;
    pdf_page* page = nullptr;
    std::unordered_map<int, pdf_annot*> annotations; // by object number
};

// Lets go of the kept page (the document's mutex held).
void dropRenderedPage(AnnotationRenderCache* cache);

} // namespace davu::detail
