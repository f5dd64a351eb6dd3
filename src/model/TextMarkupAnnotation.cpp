#include "model/TextMarkupAnnotation.h"

namespace davu {

void TextMarkupAnnotation::writeOwn(Json& o) const
{
    using namespace stored;
    o["markupType"] = enumValue(markupType);
    o["quads"] = rects(quads);
}

TextMarkupAnnotation TextMarkupAnnotation::readOwn(const stored::Reader& in, AnnotationBase base)
{
    using namespace stored;
    TextMarkupAnnotation a;
    static_cast<AnnotationBase&>(a) = std::move(base);
    a.markupType = in.req("markupType", toEnum<TextMarkupType>);
    a.quads = in.req("quads", toRects);
    return a;
}

} // namespace davu
