// Where the save meets services that are built beside it. Each is one small
// function so that the real service replaces it in one place.
#include "interchange/NativePDFAnnotationConverter.h"
#include "interchange/MeasureVectorAnnotation.h"
#include "signatures/core/SignatureFonts.h"


namespace davu::NativePDFAnnotationConverter {

std::optional<PdfAnnotation> makeMeasureVectorAnnotation(const MeasureAnnotation& measure, int pageRotation)
{
    return MeasureVectorAnnotation(measure, pageRotation).annotation();
}

std::optional<QPainterPath> typedSignaturePath(const QString& text, const std::optional<QString>& fontId)
{
    return SignatureFonts::glyphPath(text, fontId);
}

} // namespace davu::NativePDFAnnotationConverter
