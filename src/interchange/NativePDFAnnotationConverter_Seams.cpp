// Where the save meets services that are built beside it. Each is one small
// function so that the real service replaces it in one place.
#include "interchange/NativePDFAnnotationConverter.h"
#include "signatures/core/SignatureFonts.h"


namespace davu::NativePDFAnnotationConverter {

std::optional<PdfAnnotation> makeMeasureVectorAnnotation(const MeasureAnnotation&, int)
{
    // The measurement annotation is not built yet: measurements stay in the
    // sidecar only.
    return std::nullopt;
}

std::optional<QByteArray> repairPopups(const QByteArray&)
{
    // Our platform layer links popups and parents by object itself; the
    // popup repair of written bytes plugs in here when it exists.
    return std::nullopt;
}

std::optional<QPainterPath> typedSignaturePath(const QString& text, const std::optional<QString>& fontId)
{
    return SignatureFonts::glyphPath(text, fontId);
}

} // namespace davu::NativePDFAnnotationConverter
