/*
 * Makes a voice note annotation whose square marker, computed by frame(), sits in the middle of
 * the page box.
 */
#include "editor/VoiceNotePlacement.h"

#include "editor/sheets/VoiceNoteMath.h"
#include "model/AudioAnnotation.h"

namespace davu::VoiceNotePlacement {

QRectF frame(const QRectF& pageBox)
{
    const QPointF centre = pageBox.center();
    return QRectF(centre.x() - 20, centre.y() - 20, 40, 40);
}

AnyAnnotation make(const QString& audioFileName, double duration, int pageIndex, const QRectF& pageBox)
{
    AudioAnnotation note;
    // This replaces the whole base part, so colour and opacity must be set after it or they would
    // be overwritten.
    static_cast<AnnotationBase&>(note) = AnnotationBase::fresh(pageIndex, frame(pageBox));
    note.color = QStringLiteral("#5E5CE6");
    note.opacity = 1;
    note.audioFileName = audioFileName;
    note.duration = VoiceNoteMath::saneDuration(duration);
    return AnyAnnotation(std::move(note));
}

} // namespace davu::VoiceNotePlacement
