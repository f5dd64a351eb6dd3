/*
 * Gets the codec through PlatformModule, using the module and entry names declared in AudioCodec.
 */
#include "platform/audio/AudioCodec.h"

#include "platform/core/PlatformModule.h"

namespace davu {

AudioCodec* AudioCodec::get(QString* error) { return PlatformModule::api<AudioCodec>(module, entry, error); }

} // namespace davu
