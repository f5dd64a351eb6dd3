// Images, charts, stamps, stickers and measurements as native annotations.
#include "interchange/NativePDFAnnotationConverter.h"

#include "interchange/ImageStampAnnotation.h"
#include "interchange/NativeAnnotationFamily.h"
#include "interchange/PrivateKeys.h"
#include "model/ImageStorageService.h"
#include "platform/core/NamedImage.h"
#include "platform/pdf/PdfPage.h"

namespace davu::NativePDFAnnotationConverter {

namespace {

// Shared last step of the image, chart and asset stamp exports. A caller passes either a decoded
// image with an empty asset name, or an asset name with a null image. A null annotation from the
// stamp is turned into nullopt, so callers have one failure case to test.
std::optional<PdfAnnotation> pictureStamp(const AnnotationBase& model, const QImage& image, const QString& assetName)
{
    ImageStampAnnotation stamp;
    stamp.image = image;
    stamp.assetName = assetName;
    stamp.imageOpacity = model.opacity;
    // The stamp receives the unturned bounds and the angle separately, while the annotation's own
    // rectangle comes from rotatedBoundingRect. Passing an already turned box here would apply the
    // rotation twice.
    stamp.contentRect = model.bounds;
    stamp.rotationDegrees = model.rotation;
    PdfAnnotation a = stamp.annotation(rotatedBoundingRect(model.bounds, model.rotation));
    if (a.isNull())
        return std::nullopt;
    return a;
}

// A missing service, a failed load and a null image all end as nullopt, so a caller that gets a
// value can use the picture without checking isNull again.
std::optional<QImage> storedImage(const QString& fileName, ImageStorageService* imageService)
{
    if (!imageService)
        return std::nullopt;
    std::optional<QImage> image = imageService->loadImage(fileName);
    if (!image || image->isNull())
        return std::nullopt;
    return image;
}

} // namespace

std::optional<PdfAnnotation> exportImage(const ImageAnnotation& image, ImageStorageService* imageService)
{
    const std::optional<QImage> picture = storedImage(image.imageFileName, imageService);
    if (!picture)
        return std::nullopt;
    return pictureStamp(image, *picture, QString());
}

// A chart is exported as its stored picture, with the spec added as data beside it. Without the
// picture nothing is exported, even if the spec could be encoded.
std::optional<PdfAnnotation> exportChart(const ChartAnnotation& chart, ImageStorageService* imageService)
{
    const std::optional<QImage> picture = storedImage(chart.imageFileName, imageService);
    if (!picture)
        return std::nullopt;
    std::optional<PdfAnnotation> a = pictureStamp(chart, *picture, QString());
    if (!a)
        return a;
    // Compact JSON with the field names as keys; left out when it cannot be encoded.
    if (const std::optional<Json> spec = chart.spec.toJson())
        a->setValue(PrivateKeys::chartSpec, QString::fromStdString(spec->dump()));
    return a;
}

// The name is checked first because pictureStamp gets a null image here, which leaves the name as
// the stamp's only source of content.
std::optional<PdfAnnotation> exportAssetStamp(const AnnotationBase& model, const QString& imageAssetName)
{
    if (!NamedImage::exists(imageAssetName))
        return std::nullopt;
    return pictureStamp(model, QImage(), imageAssetName);
}

std::optional<PdfAnnotation> exportMeasure(const MeasureAnnotation& measure, const PdfDocument& document)
{
    // Stays 0 when the document is null, the page index is out of range or the page cannot be had;
    // the measurement is still exported in those cases.
    int pageRotation = 0;
    if (!document.isNull() && measure.pageIndex >= 0 && measure.pageIndex < document.pageCount()) {
        const PdfPage page = document.page(int(measure.pageIndex));
        if (!page.isNull())
            pageRotation = page.rotation();
    }
    // An area or an angle needs three points and the other kinds two, so an angle with two
    // vertices gives nullopt while a kind outside those two passes with the same two.
    const bool needsThree = measure.kind == MeasureKind::area || measure.kind == MeasureKind::angle;
    if (measure.vertices.size() < (needsThree ? 3u : 2u))
        return std::nullopt;
    return makeMeasureVectorAnnotation(measure, pageRotation);
}

} // namespace davu::NativePDFAnnotationConverter
