/*
 * Writes and reads what a file attachment adds to the annotation base: two names as text and the
 * size as an integer, all three required when reading.
 */
#include "model/FileAttachAnnotation.h"

namespace davu {

void FileAttachAnnotation::writeOwn(Json& o) const
{
    using namespace stored;
    o["fileName"] = text(fileName);
    o["displayName"] = text(displayName);
    o["fileSize"] = fileSize;
}

FileAttachAnnotation FileAttachAnnotation::readOwn(const stored::Reader& in, AnnotationBase base)
{
    using namespace stored;
    FileAttachAnnotation a;
    static_cast<AnnotationBase&>(a) = std::move(base);
    a.fileName = in.req("fileName", toText);
    a.displayName = in.req("displayName", toText);
    a.fileSize = in.req("fileSize", toInteger);
    return a;
}

} // namespace davu
