/*
 * Reaches the sound device module and opens the default input through it, giving null without the
 * module.
 */
#include "platform/audio/SoundDevices.h"

#include "platform/core/PlatformModule.h"

namespace davu {

SoundDevices* SoundDevices::get() { return PlatformModule::api<SoundDevices>(module, entry); }

std::unique_ptr<AudioInput> openSystemInput()
{
    SoundDevices* devices = SoundDevices::get();
    return devices ? devices->defaultInput() : nullptr;
}

} // namespace davu
