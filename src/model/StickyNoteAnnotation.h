/*
 * A note with its text, icon and optional popup. popupOpen has three states: open, closed and not
 * stated; the last is left out of the stored form.
 */
#pragma once

#include "model/AnnotationBase.h"

namespace davu {

struct StickyNoteAnnotation : AnnotationBase {
    static constexpr AnnotationType annotationType = AnnotationType::stickyNote;
    QString text;
    NoteIconType iconType = NoteIconType::comment;
    std::optional<QRectF> popupRect;
    std::optional<bool> popupOpen;
    bool operator==(const StickyNoteAnnotation&) const = default;

    void writeOwn(Json& out) const;
    static StickyNoteAnnotation readOwn(const stored::Reader& in, AnnotationBase base);
};

} // namespace davu
