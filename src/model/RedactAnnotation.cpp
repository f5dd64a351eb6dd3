/*
 * Stores nothing of its own: writeOwn leaves the object untouched, and readOwn wraps the given
 * base without reading a member.
 */
#include "model/RedactAnnotation.h"

namespace davu {

void RedactAnnotation::writeOwn(Json& o) const
{
    using namespace stored;
    Q_UNUSED(o);
}

RedactAnnotation RedactAnnotation::readOwn(const stored::Reader& in, AnnotationBase base)
{
    using namespace stored;
    RedactAnnotation a;
    static_cast<AnnotationBase&>(a) = std::move(base);
    Q_UNUSED(in);
    return a;
}

} // namespace davu
