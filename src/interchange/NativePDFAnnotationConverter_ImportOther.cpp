#include "interchange/NativePDFAnnotationConverter_Import.h"

#include <QSaveFile>
#include <QUuid>

#include "interchange/AppearanceProbes.h"
#include "interchange/NormalAppearance.h"
#include "interchange/PrivateKeys.h"
#include "model/AnnotationCoding.h"
#include "model/ImageStorageService.h"
#include "model/ModelHelpers.h"
#include "platform/pdf/PdfObject.h"
#include "platform/pdf/PdfPage.h"

namespace davu::NativePDFAnnotationConverter {

StickyNoteAnnotation importStickyNote(const PdfAnnotation& annotation, int pageIndex, const PdfPage& page)
{
    const QRectF b = annotation.bounds();
    StickyNoteAnnotation note;
    static_cast<AnnotationBase&>(note) = AnnotationBase::fresh(pageIndex, b);
    note.text = annotation.contents();
    note.iconType = noteIconFromKey(annotation).value_or(NoteIconType::comment);
    note.color = colorHex(annotation, QStringLiteral("#FFD700"));
    // Icons are drawn upright as the page shows, reaching right and down
    // from the rectangle's top-left corner in the page's space, where readers
    // pin a note's icon (on a turned page too), at 40 points or the
    // rectangle's size when larger. Without a drawing of its own, readers
    // draw their icon 24 points wide from that corner, whatever the
    // rectangle's size.
    const bool drawn = !normalAppearance(annotation).isNull();
    const QSizeF side = !drawn ? QSizeF(24, 24) : b.width() >= 40 && b.height() >= 40 ? b.size() : QSizeF(40, 40);
    note.bounds = QRectF(b.left(), b.bottom() - side.height(), side.width(), side.height());
    const QTransform shown = page.isNull() ? QTransform() : page.displayTransform(PdfBox::Crop);
    if (shown.isInvertible()) {
        const QPointF corner = shown.map(QPointF(b.left(), b.bottom()));
        note.bounds = shown.inverted().mapRect(QRectF(QPointF(corner.x(), corner.y() - side.height()), side));
    }

    if (const auto ca = numberValue(annotation, u"CA"); ca && *ca < 0.999) {
        note.opacity = *ca;
        return note;
    }
    if (!page.isNull())
        if (const auto appearance = AppearanceRotationReader::read(annotation, page); appearance && appearance->minAlpha) {
            note.opacity = *appearance->minAlpha < 0.98 ? *appearance->minAlpha : 1.0;
            return note;
        }
    const std::optional<double> mode = renderedModeAlpha(annotation);
    note.opacity = mode && *mode < 0.98 ? *mode : 1.0;
    return note;
}

LinkAnnotation importLink(const PdfAnnotation& annotation, int pageIndex, const PdfDocument& document)
{
    LinkAnnotation link;
    static_cast<AnnotationBase&>(link) = AnnotationBase::fresh(pageIndex, annotation.bounds());
    link.color = colorHex(annotation, QStringLiteral("#0A7AFF"));
    link.opacity = 1;
    if (const auto url = annotation.url()) {
        link.linkType = LinkType::url;
        link.urlString = url->toString(QUrl::FullyEncoded);
    } else if (const auto destination = annotation.destination()) {
        link.linkType = LinkType::page;
        if (!document.isNull() && destination->pageIndex >= 0)
            link.targetPageIndex = destination->pageIndex;
    } else {
        link.linkType = LinkType::url;
    }
    return link;
}

std::optional<ImageAnnotation> importAsImage(const PdfAnnotation& annotation, int pageIndex,
                                             ImageStorageService* imageService)
{
    const QRectF b = annotation.bounds();
    if (!imageService || !(b.width() > 1) || !(b.height() > 1))
        return std::nullopt;
    PdfResult<QImage> rendered = annotation.renderAppearance(2.0);
    if (!rendered.ok() || rendered.value().isNull())
        return std::nullopt;
    const QUuid id = QUuid::createUuid();
    const QString fileName = id.toString(QUuid::WithoutBraces).toUpper() + QStringLiteral(".png");
    const std::optional<QString> target = imageService->pathForName(fileName);
    const std::optional<QByteArray> png = pngData(rendered.value());
    if (!target || !png)
        return std::nullopt;
    QSaveFile file(*target);
    if (!file.open(QIODevice::WriteOnly) || file.write(*png) != png->size() || !file.commit())
        return std::nullopt;
    imageService->cacheImage(fileName, rendered.value());

    ImageAnnotation image;
    static_cast<AnnotationBase&>(image) = AnnotationBase::fresh(pageIndex, b);
    image.id = id;
    image.imageFileName = fileName;
    image.originalSize = b.size();
    image.color = QStringLiteral("#000000");
    image.opacity = 1;
    return image;
}

std::optional<ChartAnnotation> importChartStamp(const PdfAnnotation& annotation, int pageIndex,
                                                ImageStorageService* imageService)
{
    const std::optional<QString> text = textValue(annotation, QString(PrivateKeys::chartSpec));
    if (!text)
        return std::nullopt;
    const Json json = Json::parse(text->toStdString(), nullptr, false);
    if (json.is_discarded())
        return std::nullopt;
    const std::optional<ChartSpec> spec = ChartSpec::fromJson(json);
    if (!spec)
        return std::nullopt;
    const std::optional<ImageAnnotation> image = importAsImage(annotation, pageIndex, imageService);
    if (!image)
        return std::nullopt;
    ChartAnnotation chart;
    static_cast<AnnotationBase&>(chart) = AnnotationBase::fresh(pageIndex, image->bounds);
    chart.id = image->id;
    chart.spec = *spec;
    chart.imageFileName = image->imageFileName;
    chart.originalSize = image->originalSize;
    chart.opacity = image->opacity;
    chart.color = QStringLiteral("#000000");
    return chart;
}

} // namespace davu::NativePDFAnnotationConverter
