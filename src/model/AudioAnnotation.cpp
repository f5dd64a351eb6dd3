/*
 * Writes the file name and duration of an audio annotation to JSON and reads them back; both
 * functions must use the same keys.
 */
#include "model/AudioAnnotation.h"

namespace davu {

void AudioAnnotation::writeOwn(Json& o) const
{
    using namespace stored;
    o["audioFileName"] = text(audioFileName);
    o["duration"] = number(duration);
}

AudioAnnotation AudioAnnotation::readOwn(const stored::Reader& in, AnnotationBase base)
{
    using namespace stored;
    AudioAnnotation a;
    static_cast<AnnotationBase&>(a) = std::move(base);
    a.audioFileName = in.req("audioFileName", toText);
    a.duration = in.req("duration", toDouble);
    return a;
}

} // namespace davu
