#pragma once

#include "platform/audio/AudioInput.h"

#include <QtGlobal>

#include <memory>

class QIODevice;

namespace davu {

// Sound played from a device of samples (16-bit, the rate and channels it
// was opened with) on the default output.
class SoundOutput {
public:
    virtual ~SoundOutput() = default;
    // Starts pulling from `source`; false when the output would not start.
    virtual bool start(QIODevice* source) = 0;
    virtual void stop() = 0;
    // Idle: everything handed in has been played. Stopped: not running.
    virtual bool isIdle() const = 0;
    virtual bool isStopped() const = 0;
    virtual qint64 processedUSecs() const = 0;
};

// What the sound device module implements (Qt Multimedia, loaded the first
// time a voice note is recorded or played).
class SoundDevices {
public:
    static constexpr const char* module = "davu_sound";
    static constexpr const char* entry = "davuSoundDevices";

    // The module's devices; null when it cannot be loaded.
    static SoundDevices* get();

    virtual ~SoundDevices() = default;
    // The default input device; none when the system has none.
    virtual std::unique_ptr<AudioInput> defaultInput() = 0;
    // The default output for 16-bit samples; none when there is no device.
    virtual std::unique_ptr<SoundOutput> defaultOutput(int sampleRate, int channels) = 0;
};

} // namespace davu
