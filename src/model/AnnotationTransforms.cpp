/*
 * Moves annotations, tells whether a vertex may go, and compares annotations by their encoded
 * content. A move works on a copy: the common bounds are shifted first, then the variant is
 * visited so that each kind with points of its own shifts those too. Comparison goes through
 * comparisonEncoder, so it sees what would be encoded, not the fields in memory.
 */
#include "model/AnnotationTransforms.h"

#include "model/AnnotationCoding.h"

namespace davu {

namespace {
void shift(std::vector<QPointF>& points, const QPointF& d)
{
    for (QPointF& p : points)
        p += d;
}
} // namespace

AnyAnnotation translatedAnnotation(const AnyAnnotation& annotation, double dx, double dy)
{
    AnyAnnotation out = annotation;
    const QPointF d(dx, dy);
    // For kinds without a branch below this is the whole move. Text markups and polygons replace
    // these bounds with ones computed from their moved geometry.
    out.base().bounds.translate(d);
    std::visit(
        [&d](auto& a) {
            using K = std::decay_t<decltype(a)>;
            if constexpr (std::is_same_v<K, TextMarkupAnnotation>) {
                // The bounds follow the moved quads (zero without quads).
                QRectF united;
                for (QRectF& q : a.quads) {
                    q.translate(d);
                    // The first quad replaces the null rectangle. Quads (0,0,10,5) and
                    // (0,10,20,5), as x, y, width and height, moved by dx 5 give bounds
                    // (5,0,20,15).
                    united = united.isNull() ? q : united.united(q);
                }
                a.bounds = united;
            } else if constexpr (std::is_same_v<K, InkAnnotation> || std::is_same_v<K, SignatureAnnotation>) {
                for (auto& stroke : a.strokes)
                    shift(stroke, d);
            } else if constexpr (std::is_same_v<K, PolyShapeAnnotation>) {
                shift(a.vertices, d);
                a.bounds = PolyShapeAnnotation::boundingRect(a.vertices, a.lineWidth);
            } else if constexpr (std::is_same_v<K, MeasureAnnotation>) {
                shift(a.vertices, d);
            } else if constexpr (std::is_same_v<K, ShapeAnnotation>) {
                a.startPoint += d;
                a.endPoint += d;
            }
        },
        out.value());
    return out;
}

// The count must be above the minimum before the deletion: with a minimum of 3, four vertices may
// lose one and three may not.
bool canDeleteVertex(const AnyAnnotation& annotation)
{
    if (const auto* p = annotation.as<PolyShapeAnnotation>())
        return qint64(p->vertices.size()) > p->minimumVertexCount();
    if (const auto* m = annotation.as<MeasureAnnotation>())
        return (m->kind == MeasureKind::perimeter || m->kind == MeasureKind::area) &&
               qint64(m->vertices.size()) > m->minimumVertexCount();
    return false;
}

std::optional<std::string> comparisonEncoder(const AnyAnnotation& annotation)
{
    const auto record = encodeAnnotation(annotation);
    if (!record)
        return std::nullopt;
    // The unordered json type keeps members sorted by key, at every depth, so the order
    // in which a kind writes its members never counts.
    return nlohmann::json(*record).dump();
}

bool isSameAnnotationContent(const AnyAnnotation& a, const AnyAnnotation& b)
{
    if (a.id() != b.id() || a.annotationType() != b.annotationType())
        return false;
    AnyAnnotation copy = b;
    // The time is made equal on a copy, so a differing modifiedAt alone cannot make the contents
    // differ.
    copy.base().modifiedAt = a.modifiedAt();
    const auto ea = comparisonEncoder(a);
    const auto eb = comparisonEncoder(copy);
    // If either side cannot be encoded the answer is false, even for an annotation compared with
    // itself.
    return ea && eb && *ea == *eb;
}

} // namespace davu
