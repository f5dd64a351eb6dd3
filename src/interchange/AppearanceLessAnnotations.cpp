/*
 * Selects the annotations that their flags let show but that have no normal appearance, and turns
 * them into models to paint. The import is given the type, flag and appearance tests as its
 * filter, so they run on the source annotations. The models it returns then pass through one
 * shared set of originals, which supplies both the readers' look and the blend modes.
 */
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
constexpr qint64 printFlag = 4;
constexpr qint64 noViewFlag = 32;

} // namespace

bool AppearanceLessAnnotations::isShownByItsFlags(const PdfAnnotation& annotation, PdfShownAnnotations shown)
{
    // A missing or non-integer F counts as 0, which shows on screen but does not print, because
    // printing needs its bit set.
    const qint64 flags = PdfObject::annotationDictionary(annotation).get(u"F").toInteger().value_or(0);
    switch (shown) {
    case PdfShownAnnotations::none:
        return false;
    case PdfShownAnnotations::onScreen:
    case PdfShownAnnotations::besideLive:
        return (flags & (hiddenFlag | noViewFlag)) == 0;
    case PdfShownAnnotations::printed:
        // Masking both bits and comparing with the print bit alone demands print without hidden: 4
        // passes, 6 and 0 fail. The no-view bit plays no part on paper, so 36 passes too.
        return (flags & (printFlag | hiddenFlag)) == printFlag;
    }
    return false;
}

bool AppearanceLessAnnotations::isShownWithoutAppearance(const PdfAnnotation& annotation, PdfShownAnnotations shown)
{
    // A link shows no more than its border, a popup belongs to its parent.
    const QString type = annotation.type();
    if (type == QLatin1String("Link") || type == QLatin1String("Popup"))
        return false;
    // Beside a live copy, which draws itself.
    if (shown == PdfShownAnnotations::besideLive && type == QLatin1String("FileAttachment"))
        return false;
    // The flags come first, so the appearance is looked up only for annotations that could show.
    return isShownByItsFlags(annotation, shown) && normalAppearance(annotation).isNull();
}

AppearanceLessAnnotations AppearanceLessAnnotations::read(const PdfDocument& document, PdfShownAnnotations shown)
{
    AppearanceLessAnnotations read;
    // Without appearances nothing is pictured, so no image is stored.
    const std::vector<NativePDFAnnotationConverter::ExtractedAnnotation> extracted =
        NativePDFAnnotationConverter::extractWithSources(
        document, nullptr, {}, [shown](const PdfAnnotation& annotation) {
            return isShownWithoutAppearance(annotation, shown);
        });
    NativeOriginals originals;
    read.models.reserve(extracted.size());
    for (const NativePDFAnnotationConverter::ExtractedAnnotation& found : extracted) {
        originals.add({found.model, found.source, found.folded});
        // Drawn as readers draw them.
        const NativeOriginal* original = originals.find(found.model.id());
        // The imported model stands when no original is found or it has no look of its own.
        read.models.push_back(original && original->readersLook ? *original->readersLook : found.model);
    }
    read.blendModes = originals.blendModes();
    return read;
}

} // namespace davu
