#pragma once
// The two fixed colours of recording, shared by the voice-note views.
#include "design/DSPalette.h"

namespace davu::VoiceColors {

// The red of recording, the same in both appearances.
const DSColor& recordColor();
// The pale red of the recording badge (a deep red in the dark).
const DSColor& recordingBadgeBackground();

} // namespace davu::VoiceColors
