/*
 * Writes and reads a signature's own members. Strokes and line width are required on reading,
 * while the rest are written only when set.
 */
#include "model/SignatureAnnotation.h"

namespace davu {

void SignatureAnnotation::writeOwn(Json& o) const
{
    using namespace stored;
    // Qualified because the member strokes hides the function of that name; the same holds for
    // text below.
    o["strokes"] = stored::strokes(strokes);
    o["lineWidth"] = number(lineWidth);
    // Tests presence, not content: an empty list is still written, so it stays distinct from an
    // absent one.
    if (pointWidths)
        o["pointWidths"] = numberLists(*pointWidths);
    if (kind)
        o["kind"] = enumValue(*kind);
    if (text)
        o["text"] = stored::text(*text);
    if (fontId)
        o["fontId"] = stored::text(*fontId);
    if (imageFileName)
        o["imageFileName"] = stored::text(*imageFileName);
}

SignatureAnnotation SignatureAnnotation::readOwn(const stored::Reader& in, AnnotationBase base)
{
    using namespace stored;
    SignatureAnnotation a;
    static_cast<AnnotationBase&>(a) = std::move(base);
    a.strokes = in.req("strokes", toStrokes);
    a.lineWidth = in.req("lineWidth", toDouble);
    a.pointWidths = in.opt("pointWidths", toNumberLists);
    a.kind = in.opt("kind", toEnum<SignatureKind>);
    a.text = in.opt("text", toText);
    a.fontId = in.opt("fontId", toText);
    a.imageFileName = in.opt("imageFileName", toText);
    return a;
}

} // namespace davu
