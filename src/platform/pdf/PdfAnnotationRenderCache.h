#pragma once
// Internal to src/platform/pdf: the page a PdfAnnotationRenderScope keeps.
#include "base/MuContext.h"

#include <memory>
#include <string>
#include <unordered_map>

namespace davu {
struct PdfDocumentState;
}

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
    // Kept by a PdfAnnotationRenderScope::Batch: a scope set over it does
    // not hand it back on its end, since the batch may have ended by then.
    bool ofBatch = false;
};

// The cache an appearance of `doc` is drawn under (the document's mutex
// held): the scope's; else, while a PdfAnnotationRenderScope::Batch stands
// on this thread, one made for the batch; else none.
AnnotationRenderCache* renderCacheFor(const std::shared_ptr<PdfDocumentState>& doc);

// Lets go of the kept page (the document's mutex held).
void dropRenderedPage(AnnotationRenderCache* cache);
// Lets go of the kept page and the fonts (the document's mutex held).
void dropRenderCache(AnnotationRenderCache* cache);

} // namespace davu::detail
