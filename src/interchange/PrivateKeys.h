#pragma once
// Private keys of our own native annotations. They carry what a standard
// annotation cannot, so that a saved annotation comes back editable. The
// spellings are stored data in users' PDFs: never change them.
#include <QLatin1StringView>

namespace davu::PrivateKeys {

inline constexpr QLatin1StringView brushWidth{"/VexaBrushW"};
inline constexpr QLatin1StringView noteIcon{"/VexaNoteIcon"};
inline constexpr QLatin1StringView link{"/VexaLink"};
inline constexpr QLatin1StringView chartSpec{"/ZezoRirudIver"};
inline constexpr QLatin1StringView opacity{"/VexaCA"};
inline constexpr QLatin1StringView measure{"/VexaMeasure"};
inline constexpr QLatin1StringView file{"/VexaFile"};
inline constexpr QLatin1StringView fileColor{"/VexaFileColor"};
inline constexpr QLatin1StringView audio{"/VexaAudio"};
inline constexpr QLatin1StringView audioDuration{"/VexaAudioDur"};
inline constexpr QLatin1StringView audioColor{"/VexaAudioColor"};
// The id of the model a written annotation belongs to, so that a file opened
// with its sidecar finds again what each model was read from.
inline constexpr QLatin1StringView modelId{"/VexaId"};

} // namespace davu::PrivateKeys
