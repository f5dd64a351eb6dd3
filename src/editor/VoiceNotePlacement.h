#pragma once
// A new voice note: a 40-point marker centred on the page box, in the voice
// notes' violet, holding its stored recording's name and length.
#include "model/AnyAnnotation.h"

#include <QRectF>
#include <QString>

namespace davu::VoiceNotePlacement {

QRectF frame(const QRectF& pageBox);
// The duration is made safe (see VoiceNoteMath::saneDuration).
AnyAnnotation make(const QString& audioFileName, double duration, int pageIndex, const QRectF& pageBox);

} // namespace davu::VoiceNotePlacement
