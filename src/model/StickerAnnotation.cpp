/*
 * Stores a sticker as the asset name of its picture, a member that readOwn requires; the picture
 * itself is not written here.
 */
#include "model/StickerAnnotation.h"

namespace davu {

void StickerAnnotation::writeOwn(Json& o) const
{
    using namespace stored;
    o["imageAssetName"] = text(imageAssetName);
}

StickerAnnotation StickerAnnotation::readOwn(const stored::Reader& in, AnnotationBase base)
{
    using namespace stored;
    StickerAnnotation a;
    static_cast<AnnotationBase&>(a) = std::move(base);
    a.imageAssetName = in.req("imageAssetName", toText);
    return a;
}

} // namespace davu
