/*
 * Writes and reads the image file name and original size an image annotation adds to the base; the
 * JSON carries the file's name, not its pixels.
 */
#include "model/ImageAnnotation.h"

namespace davu {

void ImageAnnotation::writeOwn(Json& o) const
{
    using namespace stored;
    o["imageFileName"] = text(imageFileName);
    o["originalSize"] = size(originalSize);
}

ImageAnnotation ImageAnnotation::readOwn(const stored::Reader& in, AnnotationBase base)
{
    using namespace stored;
    ImageAnnotation a;
    static_cast<AnnotationBase&>(a) = std::move(base);
    a.imageFileName = in.req("imageFileName", toText);
    a.originalSize = in.req("originalSize", toSize);
    return a;
}

} // namespace davu
