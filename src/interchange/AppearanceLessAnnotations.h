#pragma once
// The annotations a document's pages show that carry no appearance of their
// own, as other programs sometimes save them: readers draw them from their
// entries, and the editor's canvas from the models the import reads of them,
// in readers' look (ReadersLook).
// An output that draws pages into new ones (a print, a flattened copy)
// takes the pages' appearances along and paints these over them as the
// canvas paints them.
#include "model/AnyAnnotation.h"
#include "model/BlendMode.h"
#include "platform/pdf/PdfShownAnnotations.h"

#include <vector>

namespace davu {

class PdfAnnotation;
class PdfDocument;

struct AppearanceLessAnnotations {
    // In page order and, within a page, in the order the page lists them;
    // as readers draw them.
    std::vector<AnyAnnotation> models;
    // Those that do not draw normally, by model id (a highlight multiplies).
    BlendModes blendModes;

    // Those of `document` a page shows where `shown` says (on screen, or
    // on paper, as their flags choose), not a link's area or a popup, and
    // without a normal appearance.
    static AppearanceLessAnnotations read(const PdfDocument& document,
                                          PdfShownAnnotations shown = PdfShownAnnotations::onScreen);
    static bool isShownWithoutAppearance(const PdfAnnotation& annotation, PdfShownAnnotations shown);
    // Whether the flags of `annotation` let it show where `shown` says.
    static bool isShownByItsFlags(const PdfAnnotation& annotation, PdfShownAnnotations shown);
};

} // namespace davu
