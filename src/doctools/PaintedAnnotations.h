#pragma once
// The editor's drawing of annotation models for pages drawn into new ones
// (a flattened copy, a print): each page's models painted as the canvas
// paints them, as vectors (text stays text), onto pages of one recorded PDF
// whose fonts and pictures are written once for all, to be placed over the
// new pages. A recorded page paints normally, so models that blend with the
// page otherwise (a highlight that multiplies) are recorded apart, in runs
// kept in drawing order, each placed with its blend mode.
#include "model/AnyAnnotation.h"
#include "model/BlendMode.h"
#include "platform/pdf/PdfDocument.h"

#include <QTransform>

#include <map>
#include <vector>

namespace davu {

class PdfPage;

class PaintedAnnotations {
public:
    PaintedAnnotations() = default; // nothing painted

    // The models of `annotations` on pages of `document` (the rest left
    // out), each page's in their order, blending as `blendModes` say
    // (normal for a model they do not name). Fails when the recording
    // cannot be read back.
    static PdfResult<PaintedAnnotations> paint(const PdfDocument& document,
                                               const std::vector<AnyAnnotation>& annotations,
                                               const BlendModes& blendModes = {});

    // Places the painted annotations of the document's page `index` over
    // what `target` holds: `displayedToTarget` maps the page as it is shown
    // (its crop box turned by its rotation, lower-left corner at the origin,
    // y up) into `target`'s page space. A page with none succeeds.
    PdfStatus placeOver(PdfPage& target, int index, const QTransform& displayedToTarget) const;

private:
    struct Run {
        int recordedPage = 0;
        BlendMode mode = BlendMode::normal;
    };
    struct PaintedPage {
        QTransform recordedToDisplayed;
        std::vector<Run> runs;
    };
    PdfDocument m_recording;
    std::map<int, PaintedPage> m_pages; // by page of the document
};

} // namespace davu
