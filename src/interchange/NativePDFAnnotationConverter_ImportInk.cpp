#include "interchange/NativePDFAnnotationConverter_Import.h"

#include <cmath>

#include "interchange/AppearanceProbes.h"
#include "interchange/PrivateKeys.h"
#include "platform/core/Log.h"
#include "platform/pdf/PdfObject.h"

namespace davu::NativePDFAnnotationConverter {
namespace {

// /InkList read as stored (page space). Leniently, elements that are not
// numbers are passed over, as the platform reads paths; strictly, such a
// stroke is dropped whole.
std::vector<std::vector<QPointF>> strokesFromInkList(const PdfAnnotation& annotation, bool lenient)
{
    std::vector<std::vector<QPointF>> strokes;
    const PdfObject list = PdfObject::annotationDictionary(annotation).get(u"InkList");
    if (!list.isArray())
        return strokes;
    for (int i = 0; i < list.size(); ++i) {
        std::optional<QList<double>> n = list.at(i).toNumbers();
        if (!n && lenient && list.at(i).isArray()) {
            n.emplace();
            for (int k = 0; k < list.at(i).size(); ++k)
                if (auto v = list.at(i).at(k).toNumber())
                    n->append(*v);
        }
        if (!n || n->size() < 2)
            continue;
        std::vector<QPointF> stroke;
        for (qsizetype k = 0; k + 1 < n->size(); k += 2)
            stroke.emplace_back((*n)[k], (*n)[k + 1]);
        if (!stroke.empty())
            strokes.push_back(std::move(stroke));
    }
    return strokes;
}

QRectF spannedBy(const std::vector<std::vector<QPointF>>& strokes)
{
    double minX = INFINITY, minY = INFINITY, maxX = -INFINITY, maxY = -INFINITY;
    for (const auto& stroke : strokes)
        for (const QPointF& p : stroke) {
            minX = std::min(minX, p.x());
            minY = std::min(minY, p.y());
            maxX = std::max(maxX, p.x());
            maxY = std::max(maxY, p.y());
        }
    return QRectF(QPointF(minX, minY), QPointF(maxX, maxY));
}

bool within(const QRectF& inner, const QRectF& outer)
{
    return inner.left() >= outer.left() && inner.right() <= outer.right() && inner.top() >= outer.top()
           && inner.bottom() <= outer.bottom();
}

// The appearance draws in page coordinates: its box, through its matrix,
// lies where the annotation lies (and not at the origin). Its points are
// then page coordinates too, wherever they fall.
bool appearanceInPageSpace(const PdfAnnotation& annotation, const QRectF& bounds)
{
    const PdfObject normal = PdfObject::annotationDictionary(annotation).get(u"AP").get(u"N");
    if (!normal.isStream())
        return false;
    const std::optional<QRectF> box = normal.get(u"BBox").toRect();
    if (!box)
        return false;
    const QRectF drawn = normal.get(u"Matrix").toMatrix().value_or(QTransform()).mapRect(*box);
    const double tolerance = std::max(2.0, 0.25 * std::max(bounds.width(), bounds.height()));
    const bool awayFromOrigin = std::abs(bounds.left()) > tolerance || std::abs(bounds.top()) > tolerance;
    return awayFromOrigin && std::abs(drawn.left() - bounds.left()) <= tolerance
           && std::abs(drawn.top() - bounds.top()) <= tolerance;
}

} // namespace

bool pointsAreRelative(const std::vector<std::vector<QPointF>>& strokes, const QRectF& bounds, double lineWidth)
{
    const QRectF spanned = spannedBy(strokes);
    // A stroke's width, and a tenth of the annotation, of slack on each side.
    const double slack = std::max({1.0, lineWidth, 0.1 * std::max(bounds.width(), bounds.height())});
    if (within(spanned, bounds.adjusted(-slack, -slack, slack, slack)))
        return false;
    const QRectF relative(QPointF(0, 0), bounds.size());
    return within(spanned, relative.adjusted(-slack, -slack, slack, slack));
}

std::optional<InkAnnotation> importInk(const PdfAnnotation& annotation, int pageIndex)
{
    // The paths as drawn, in page space; a path without points gives no stroke.
    std::vector<std::vector<QPointF>> strokes = strokesFromInkList(annotation, true);
    if (strokes.empty())
        strokes = strokesFromInkList(annotation, false);
    if (strokes.empty()) {
        davuLog("[PDFAnnotation]", "Ink annotation has no extractable strokes");
        return std::nullopt;
    }

    // /InkList is page space. Only points that cannot be on the annotation
    // but would be once moved by the bounds' origin were written relative
    // to it; points a little outside their /Rect (a stroke's width, a
    // producer's rounding) are page coordinates all the same.
    const QRectF bounds = annotation.bounds();
    if (!appearanceInPageSpace(annotation, bounds) && pointsAreRelative(strokes, bounds, lineWidthOrDefault(annotation)))
        for (auto& stroke : strokes)
            for (QPointF& p : stroke)
                p += bounds.topLeft();

    InkAnnotation ink;
    static_cast<AnnotationBase&>(ink) = AnnotationBase::fresh(pageIndex, bounds);
    ink.strokes = strokes;
    ink.lineWidth = lineWidthOrDefault(annotation);
    ink.color = colorHex(annotation, QStringLiteral("#FF0000"));
    ink.opacity = renderedMaxAlpha(annotation).value_or(colorAlpha(annotation));

    double widest = ink.lineWidth;
    if (const auto text = textValue(annotation, QString(PrivateKeys::brushWidth))) {
        const std::vector<std::vector<double>> groups = parseBrushWidths(*text);
        bool matches = groups.size() == strokes.size();
        for (size_t i = 0; matches && i < groups.size(); ++i)
            matches = groups[i].size() == strokes[i].size();
        if (matches) {
            ink.pointWidths = groups;
            bool any = false;
            double largest = 0;
            for (const auto& g : groups)
                for (double w : g) {
                    largest = any ? std::max(largest, w) : w;
                    any = true;
                }
            if (any)
                widest = largest;
        }
    }
    ink.bounds = InkAnnotation::strokeBounds(ink.strokes, widest);
    return ink;
}

} // namespace davu::NativePDFAnnotationConverter
