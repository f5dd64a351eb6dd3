#pragma once

#include "platform/audio/AacFileWriter.h"
#include "platform/core/Result.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

namespace davu {

// A source of recorded sound: the microphone, or generated sound in tests.
// Samples arrive through onSamples on the UI thread while it runs.
class AudioInput {
public:
    virtual ~AudioInput() = default;

    // The format of the samples handed to onSamples.
    virtual PcmFormat format() const = 0;
    // Starts delivering; the error says why the device would not start.
    virtual Status<QString> start() = 0;
    virtual void pause() = 0;
    virtual void resume() = 0;
    virtual void stop() = 0;

    std::function<void(const int16_t* samples, qsizetype frames)> onSamples;
};

// The default input device; none when the system has none (Linux asks no
// permission for it: without a device there is nothing to record from).
std::unique_ptr<AudioInput> openSystemInput();

} // namespace davu
