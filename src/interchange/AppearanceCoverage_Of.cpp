#include "interchange/AppearanceCoverage.h"

#include <cmath>

#include "interchange/AppearanceLookupScope.h"
#include "interchange/AppearanceNumbers.h"
#include "interchange/AppearancePaintScan.h"
#include "interchange/AppearanceRotationReader.h"
#include "interchange/AppearanceShapeEntries.h"
#include "platform/pdf/PdfAnnotation.h"
#include "platform/pdf/PdfObject.h"
#include "platform/pdf/PdfPage.h"

namespace davu {
namespace {

using AppearanceNumbers::nice;

// Whether the renderer draws this annotation's own /AP /N as it stands.
bool drawnAsStored(const PdfAnnotation& annotation, const PdfObject& dictionary, const PdfObject& normal)
{
    if (annotation.hasPendingDrawing() || !normal.isStream())
        return false;
    // Invisible, hidden or not for the screen: nothing is drawn.
    if (dictionary.get(u"F").toInteger().value_or(0) & (1 | 2 | 32))
        return false;
    // Optional content, an opacity of the whole annotation, or a group the
    // appearance is painted as: drawn otherwise than its operators say.
    if (dictionary.contains(u"OC") || dictionary.contains(u"CA") || dictionary.contains(u"ca")
        || normal.contains(u"Group") || normal.contains(u"OC"))
        return false;
    return true;
}

// Whether the page's transformation is made of nice numbers.
bool exactPage(const PdfPage& page)
{
    if (page.isNull())
        return false;
    const QRectF media = page.mediaBox(), crop = page.cropBox();
    return nice(media.topLeft()) && nice(media.bottomRight()) && nice(crop.topLeft()) && nice(crop.bottomRight())
           && !PdfObject::pageDictionary(page).contains(u"UserUnit");
}

} // namespace

std::optional<AppearanceCoverage> AppearanceCoverage::of(const PdfAnnotation& annotation)
{
    // The probe drawing's geometry (probeRendering).
    const QRectF bounds = annotation.bounds();
    const double w = bounds.width(), h = bounds.height();
    if (!(w > 1) || !(h > 1) || !std::isfinite(w) || !std::isfinite(h))
        return std::nullopt;
    const double scale = std::min(1200.0 / std::max(w, h), 2.0);
    const int width = std::max(1, int(std::round(w * scale))), height = std::max(1, int(std::round(h * scale)));

    const PdfObject dictionary = PdfObject::annotationDictionary(annotation);
    const PdfObject normal = dictionary.get(u"AP").get(u"N");
    std::optional<QRectF> box;
    std::optional<QTransform> matrix;
    PdfObject resources;
    std::shared_ptr<const AppearanceLookupScope::Parsed> content;
    if (!normal.isStream()) {
        // A plain shape saved without an appearance: the one the renderer
        // makes from its entries, in page space over /Rect.
        std::optional<QByteArray> made = AppearanceShapeEntries::content(annotation);
        if (!made)
            return std::nullopt;
        auto operations = ContentOperation::parse(*made);
        if (!operations.ok())
            return std::nullopt;
        content = std::make_shared<const AppearanceLookupScope::Parsed>(
            AppearanceLookupScope::Parsed{*made, std::move(operations).value()});
        box = bounds;
        matrix = QTransform();
    } else {
        if (!drawnAsStored(annotation, dictionary, normal))
            return std::nullopt;
        box = normal.get(u"BBox").toRect();
        const PdfObject matrixEntry = normal.get(u"Matrix");
        matrix = matrixEntry.isNull() ? QTransform() : matrixEntry.toMatrix();
        resources = normal.get(u"Resources");
        if (!box || !matrix || (!resources.isNull() && !resources.isDictionary()))
            return std::nullopt;
        content = AppearanceLookupScope::parsed(normal, AppearanceRotationReader::maxStreamBytes);
        if (!content || !content->operations)
            return std::nullopt;
    }
    // The form's box, through its matrix, is fitted onto /Rect; then the
    // drawing's pixels, y down from the top left corner.
    const QRectF fitted = matrix->mapRect(*box);
    if (!(fitted.width() > 0) || !(fitted.height() > 0))
        return std::nullopt;
    const double sx = w / fitted.width(), sy = h / fitted.height();
    const QTransform toRect(sx, 0, 0, sy, bounds.left() - fitted.left() * sx, bounds.top() - fitted.top() * sy);
    const QTransform toPixels(scale, 0, 0, -scale, -bounds.left() * scale, bounds.bottom() * scale);
    const QTransform formToPixels = *matrix * toRect * toPixels;

    // The renderer goes through the page's own transformation and back.
    const bool exactFrame = exactPage(annotation.page()) && nice(bounds.topLeft()) && nice(bounds.bottomRight())
                            && nice(box->topLeft()) && nice(box->bottomRight()) && nice(*matrix) && nice(toRect)
                            && nice(toPixels);
    AppearancePaintScan scan(resources, toRect * toPixels, *matrix, exactFrame);
    const std::optional<std::vector<Polygon>> painted = scan.run(*content->operations);
    if (!painted)
        return std::nullopt;
    std::vector<Deferred> deferred = scan.takeDeferred();
    const Polygon clip{{formToPixels.map(box->topLeft()), formToPixels.map(box->topRight()),
                        formToPixels.map(box->bottomRight()), formToPixels.map(box->bottomLeft())},
                       exactFrame};
    // Content that is only part of the drawing says nothing of where the
    // rest paints.
    const bool part = !normal.isStream() && AppearanceShapeEntries::givesPart(annotation);
    return AppearanceCoverage(width, height, *painted, clip, std::move(deferred),
                              part ? std::nullopt : scan.inked());
}

} // namespace davu
