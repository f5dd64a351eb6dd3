/*
 * Writes and reads the fields a chart adds to the shared annotation base: the nested chart
 * description, an image file name and a size, all three required when reading.
 */
#include "model/ChartAnnotation.h"

namespace davu {

void ChartAnnotation::writeOwn(Json& o) const
{
    using namespace stored;
    o["spec"] = spec.encode();
    o["imageFileName"] = text(imageFileName);
    o["originalSize"] = size(originalSize);
}

ChartAnnotation ChartAnnotation::readOwn(const stored::Reader& in, AnnotationBase base)
{
    using namespace stored;
    ChartAnnotation a;
    static_cast<AnnotationBase&>(a) = std::move(base);
    a.spec = ChartSpec::decode(in.require("spec"));
    a.imageFileName = in.req("imageFileName", toText);
    a.originalSize = in.req("originalSize", toSize);
    return a;
}

} // namespace davu
