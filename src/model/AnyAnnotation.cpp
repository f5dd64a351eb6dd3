/*
 * Gives the annotation holder its defaulted copy, move, compare and destroy members, and reaches
 * the common fields or vertices of whichever kind it holds.
 */
#include "model/AnyAnnotation.h"

namespace davu {

AnyAnnotation::AnyAnnotation(const AnyAnnotation&) = default;
AnyAnnotation::AnyAnnotation(AnyAnnotation&&) noexcept = default;
AnyAnnotation& AnyAnnotation::operator=(const AnyAnnotation&) = default;
AnyAnnotation& AnyAnnotation::operator=(AnyAnnotation&&) noexcept = default;
AnyAnnotation::~AnyAnnotation() = default;
bool AnyAnnotation::operator==(const AnyAnnotation&) const = default;

AnnotationBase& AnyAnnotation::base()
{
    // The stated return type is needed: std::visit wants one type from all kinds, and plain
    // deduction would give each kind's own.
    return std::visit([](auto& a) -> AnnotationBase& { return a; }, m_value);
}

const AnnotationBase& AnyAnnotation::base() const
{
    return std::visit([](const auto& a) -> const AnnotationBase& { return a; }, m_value);
}

std::vector<QPointF> AnyAnnotation::editableVertices() const
{
    if (const auto* s = as<ShapeAnnotation>())
        return s->editableVertices();
    if (const auto* p = as<PolyShapeAnnotation>())
        return p->editableVertices();
    return {};
}

} // namespace davu
