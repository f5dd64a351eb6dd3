#include "interchange/NativePDFAnnotationConverter_Import.h"

#include <QTransform>
#include <QUuid>

#include <cmath>

#include "interchange/AppearanceProbes.h"
#include "interchange/DeferredPictures.h"
#include "interchange/NormalAppearance.h"
#include "interchange/PrivateKeys.h"
#include "interchange/ShownPlacement.h"
#include "model/AnnotationCoding.h"
#include "model/ImageStorageService.h"
#include "model/ModelHelpers.h"
#include "model/PendingPictures.h"
#include "platform/pdf/PdfObject.h"
#include "platform/pdf/PdfPage.h"

namespace davu::NativePDFAnnotationConverter {
namespace {

// The appearance as the page shows it: a turned page turns the drawing
// with it, unless it stays upright, from its corner.
std::optional<QImage> shownPicture(const PdfAnnotation& annotation, int turn)
{
    PdfResult<QImage> rendered = annotation.renderAppearance(2.0);
    if (!rendered.ok() || rendered.value().isNull())
        return std::nullopt;
    return turn != 0 ? rendered.value().transformed(QTransform().rotate(turn)) : rendered.value();
}

// Whether a picture of `bounds` at twice their size is within what a
// drawing may take.
bool drawable(const QRectF& bounds)
{
    const double w = std::round(bounds.width() * 2), h = std::round(bounds.height() * 2);
    return w <= PdfPage::maxRenderSide && h <= PdfPage::maxRenderSide
           && std::max(1.0, w) * std::max(1.0, h) <= double(PdfPage::maxRenderPixels);
}

} // namespace

StickyNoteAnnotation importStickyNote(const PdfAnnotation& annotation, int pageIndex, const PdfPage& page)
{
    const QRectF b = annotation.bounds();
    StickyNoteAnnotation note;
    static_cast<AnnotationBase&>(note) = AnnotationBase::fresh(pageIndex, b);
    note.text = annotation.contents();
    note.iconType = noteIconFromKey(annotation).value_or(NoteIconType::comment);
    note.color = colorHex(annotation, QStringLiteral("#FFD700"));
    const bool drawn = !normalAppearance(annotation).isNull();
    if (drawn && b.width() >= 4 && b.height() >= 4) {
        // A note that brings its own drawing shows at that drawing's size,
        // where readers show it: turned with the page, or upright from its
        // corner when it stays upright.
        note.bounds = ShownPlacement::placedRect(annotation, page);
    } else if (drawn || !(b.width() >= 40 && b.height() >= 40)) {
        // The editor's 40-point icon, upright as the page shows, reaching
        // right and down from the rectangle's top-left corner in the page's
        // space, where readers pin a note's icon (on a turned page too).
        // Readers draw their own, smaller icon for a note without a drawing;
        // the canvas shows that one (ReadersLook) while the model keeps the
        // editor's size.
        note.bounds = ShownPlacement::uprightFromCorner(b, QSizeF(40, 40), page);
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
    const PdfPage page = annotation.page();
    const int turn = ShownPlacement::turnOf(annotation, page);
    const QRectF placed = ShownPlacement::placedRect(annotation, page);
    const QUuid id = QUuid::createUuid();
    const QString fileName = id.toString(QUuid::WithoutBraces).toUpper() + QStringLiteral(".png");
    if (DeferredPictures::standing()) {
        // Drawn when a page, a save or an export first wants it, from this
        // copy of the document, which the promise keeps.
        if (!drawable(b) || !imageService->pathForName(fileName))
            return std::nullopt;
        PendingPictures::promise(fileName, [annotation, turn] { return shownPicture(annotation, turn); });
    } else {
        const std::optional<QImage> picture = shownPicture(annotation, turn);
        if (!picture)
            return std::nullopt;
        const std::optional<QString> target = imageService->pathForName(fileName);
        if (!target || !PendingPictures::writeQuickPng(*picture, *target))
            return std::nullopt;
        imageService->cacheImage(fileName, *picture);
    }

    ImageAnnotation image;
    static_cast<AnnotationBase&>(image) = AnnotationBase::fresh(pageIndex, placed);
    image.id = id;
    image.imageFileName = fileName;
    image.originalSize = turn == 90 || turn == 270 ? b.size().transposed() : b.size();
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
