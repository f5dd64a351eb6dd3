#include "doctools/PagePlacement.h"

#include "platform/pdf/PdfPage.h"
#include "strings/Strings.h"

#include <QTransform>

// The placements that draw one page into another: apart from the rest of the
// page helpers, so a program that only copies and writes pages links no
// drawing code.

namespace davu {

ToolStatus placePageUpright(PdfPage& target, const PdfPage& source, QPointF origin, double scale, bool annotations)
{
    const QTransform toCell = source.displayTransform(PdfBox::Media) * QTransform::fromScale(scale, scale)
                              * QTransform::fromTranslate(origin.x(), origin.y());
    const PdfStatus placed = target.placePage(source, toCell, source.mediaBox(), annotations);
    if (!placed.ok())
        return toolFailure(ToolEngineError::message(Strings::toolsErrRender()));
    return {};
}

ToolStatus placeDisplayedPage(PdfPage& target, const PdfPage& source, QPointF origin, double scale, bool annotations)
{
    const QTransform toCell = source.displayTransform(PdfBox::Crop) * QTransform::fromScale(scale, scale)
                              * QTransform::fromTranslate(origin.x(), origin.y());
    if (!target.placePage(source, toCell, source.cropBox(), annotations).ok())
        return toolFailure(ToolEngineError::message(Strings::toolsErrRender()));
    return {};
}

} // namespace davu
