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

} // namespace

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

    // Points read relative to the bounds' origin do not lie on the annotation.
    const QRectF bounds = annotation.bounds();
    double minX = INFINITY, minY = INFINITY, maxX = -INFINITY, maxY = -INFINITY;
    for (const auto& stroke : strokes)
        for (const QPointF& p : stroke) {
            minX = std::min(minX, p.x());
            minY = std::min(minY, p.y());
            maxX = std::max(maxX, p.x());
            maxY = std::max(maxY, p.y());
        }
    const QRectF spanned(minX, minY, maxX - minX, maxY - minY);
    const QRectF grown = bounds.adjusted(-1, -1, 1, 1);
    const bool inside = spanned.left() >= grown.left() && spanned.right() <= grown.right()
                        && spanned.top() >= grown.top() && spanned.bottom() <= grown.bottom();
    if (!inside)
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
