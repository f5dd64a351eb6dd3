/*
 * Writes and reads a note's own members: text and icon are required on reading, the popup's
 * rectangle and open state optional.
 */
#include "model/StickyNoteAnnotation.h"

namespace davu {

void StickyNoteAnnotation::writeOwn(Json& o) const
{
    using namespace stored;
    // Qualified because the member text hides the function of that name.
    o["text"] = stored::text(text);
    o["iconType"] = enumValue(iconType);
    if (popupRect)
        o["popupRect"] = rect(*popupRect);
    // Tests whether a state is set, not its value: a popup known to be closed is written as false.
    if (popupOpen)
        o["popupOpen"] = *popupOpen;
}

StickyNoteAnnotation StickyNoteAnnotation::readOwn(const stored::Reader& in, AnnotationBase base)
{
    using namespace stored;
    StickyNoteAnnotation a;
    static_cast<AnnotationBase&>(a) = std::move(base);
    a.text = in.req("text", toText);
    a.iconType = in.req("iconType", toEnum<NoteIconType>);
    a.popupRect = in.opt("popupRect", toRect);
    a.popupOpen = in.opt("popupOpen", toBool);
    return a;
}

} // namespace davu
