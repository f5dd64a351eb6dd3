#pragma once

#include "platform/audio/AudioPlayback.h"

#include <QBuffer>
#include <QByteArray>
#include <QObject>

#include <memory>
#include <optional>

namespace davu {

class SoundOutput;

// A recording decoded into 16-bit mono samples and played on the default
// output device. Decoding runs off the UI
// thread: until it is done the player reports the container's length, and a
// play asked for meanwhile starts once the samples are there.
class SinkAudioPlayback : public QObject, public AudioPlayback {
public:
    static constexpr int sampleRate = 44100;

    // None when the file has no audio track it can decode.
    static std::unique_ptr<SinkAudioPlayback> open(const QString& path);
    ~SinkAudioPlayback() override;

    bool play() override;
    void pause() override;
    bool isPlaying() const override;
    double currentTime() const override;
    void setCurrentTime(double seconds) override;
    double duration() const override;
    bool failed() const override { return m_failed; }

    // False while the samples are still being decoded.
    bool isDecoded() const { return m_decoded; }
    // Runs the event loop until decoding ends (tests and benchmarks).
    bool waitUntilDecoded(int milliseconds);

private:
    SinkAudioPlayback(const QString& path, double declaredDuration);
    void decoded(std::optional<QByteArray> samples);
    bool startAt(double seconds);
    qint64 byteOffset(double seconds) const;

    QByteArray m_samples; // machine byte order
    QBuffer m_buffer;
    std::unique_ptr<SoundOutput> m_sink;
    double m_declaredDuration;
    bool m_decoded = false;
    bool m_failed = false;
    double m_base = 0;     // position where the sink last started
    double m_position = 0; // position while not playing
    bool m_playing = false;
};

} // namespace davu
