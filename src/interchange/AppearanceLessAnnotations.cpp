#include "interchange/AppearanceLessAnnotations.h"

#include "interchange/NativeOriginals.h"
#include "interchange/NativePDFAnnotationConverter_Import.h"
#include "interchange/NormalAppearance.h"
#include "platform/pdf/PdfAnnotation.h"
#include "platform/pdf/PdfDocument.h"
#include "platform/pdf/PdfObject.h"

namespace davu {

namespace {

constexpr qint64 hiddenFlag = 2;
constexpr qint64 noViewFlag = 32;

} // namespace

bool AppearanceLessAnnotations::isShownWithoutAppearance(const PdfAnnotation& annotation)
{
    // A link shows no more than its border, a popup belongs to its parent.
    const QString type = annotation.type();
    if (type == QLatin1String("Link") || type == QLatin1String("Popup"))
        return false;
    const qint64 flags = PdfObject::annotationDictionary(annotation).get(u"F").toInteger().value_or(0);
    if (flags & (hiddenFlag | noViewFlag))
        return false;
    return normalAppearance(annotation).isNull();
}

AppearanceLessAnnotations AppearanceLessAnnotations::read(const PdfDocument& document)
{
    AppearanceLessAnnotations read;
    // Without appearances nothing is pictured, so no image is stored.
    const std::vector<NativePDFAnnotationConverter::ExtractedAnnotation> extracted =
        NativePDFAnnotationConverter::extractWithSources(document, nullptr, {}, &isShownWithoutAppearance);
    NativeOriginals originals;
    read.models.reserve(extracted.size());
    for (const NativePDFAnnotationConverter::ExtractedAnnotation& found : extracted) {
        read.models.push_back(found.model);
        originals.add({found.model, found.source, found.folded});
    }
    read.blendModes = originals.blendModes();
    return read;
}

} // namespace davu
