/*
 * Hands out the two recording colours as function-local statics, built on the first call and
 * shared by reference from then on.
 */
#include "editor/sheets/VoiceColors.h"

namespace davu::VoiceColors {

const DSColor& recordColor()
{
    static const DSColor color = DSColor::fixed(QColor::fromRgbF(0.898f, 0.282f, 0.302f));
    return color;
}

const DSColor& recordingBadgeBackground()
{
    static const DSColor color(QColor::fromRgbF(0.996f, 0.886f, 0.886f), QColor::fromRgbF(0.33f, 0.13f, 0.14f));
    return color;
}

} // namespace davu::VoiceColors
