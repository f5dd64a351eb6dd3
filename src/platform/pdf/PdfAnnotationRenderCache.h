#pragma once
// Internal to src/platform/pdf: the page a PdfAnnotationRenderScope keeps.
#include "base/MuContext.h"

#include <string>
#include <unordered_map>

namespace davu::detail {

struct AnnotationRenderCache {
    int pageObjectNumber = 0;
    pdf_page* page = nullptr;
    std::unordered_map<int, pdf_annot*> annotations; // by object number
    // Fonts loaded for the drawings made under the scope, by the whole text
    // of their dictionaries (only those that refer to no other object): many
    // programs give each appearance a font dictionary of its own, and
    // loading the same font again for each cost most of a text box's drawing.
    std::unordered_map<std::string, pdf_font_desc*> fonts;
};

// Lets go of the kept page (the document's mutex held).
void dropRenderedPage(AnnotationRenderCache* cache);
// Lets go of the kept page and the fonts (the document's mutex held).
void dropRenderCache(AnnotationRenderCache* cache);

} // namespace davu::detail
