#pragma once

#include <QString>

#include <memory>

namespace davu {

// Plays one recording from a position. Times are seconds.
class AudioPlayback {
public:
    virtual ~AudioPlayback() = default;

    // Starts or continues from the current position; false when the sound
    // output could not start.
    virtual bool play() = 0;
    virtual void pause() = 0;
    // False once paused or at the end.
    virtual bool isPlaying() const = 0;
    virtual double currentTime() const = 0;
    // Clamped into 0 ... duration.
    virtual void setCurrentTime(double seconds) = 0;
    virtual double duration() const = 0;
    // True once the recording turned out unplayable (it could not be
    // decoded); playback has then ended.
    virtual bool failed() const { return false; }
};

// Opens a recording for playback on the default sound output; none when the
// file cannot be decoded.
std::unique_ptr<AudioPlayback> openSystemPlayback(const QString& path);

} // namespace davu
