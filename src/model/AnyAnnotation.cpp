#include "model/AnyAnnotation.h"

namespace davu {

std::vector<QPointF> AnyAnnotation::editableVertices() const
{
    if (const auto* s = as<ShapeAnnotation>())
        return s->editableVertices();
    if (const auto* p = as<PolyShapeAnnotation>())
        return p->editableVertices();
    return {};
}

} // namespace davu
