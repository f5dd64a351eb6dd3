/*
 * Stores a stamp as the asset name of its picture, a member that readOwn requires; the picture
 * itself is not written.
 */
#include "model/StampAnnotation.h"

namespace davu {

void StampAnnotation::writeOwn(Json& o) const
{
    using namespace stored;
    o["imageAssetName"] = text(imageAssetName);
}

StampAnnotation StampAnnotation::readOwn(const stored::Reader& in, AnnotationBase base)
{
    using namespace stored;
    StampAnnotation a;
    static_cast<AnnotationBase&>(a) = std::move(base);
    a.imageAssetName = in.req("imageAssetName", toText);
    return a;
}

} // namespace davu
