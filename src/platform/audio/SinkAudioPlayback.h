#pragma once

#include "platform/audio/AudioPlayback.h"

#include <QBuffer>
#include <QByteArray>

#include <memory>

class QAudioSink;

namespace davu {

// A recording decoded whole into 16-bit mono samples and played through a
// Qt Multimedia sink on the default output device.
class SinkAudioPlayback : public AudioPlayback {
public:
    static constexpr int sampleRate = 44100;

    // None when the file has no decodable audio.
    static std::unique_ptr<SinkAudioPlayback> open(const QString& path);
    ~SinkAudioPlayback() override;

    bool play() override;
    void pause() override;
    bool isPlaying() const override;
    double currentTime() const override;
    void setCurrentTime(double seconds) override;
    double duration() const override;

private:
    explicit SinkAudioPlayback(QByteArray samples);
    bool startAt(double seconds);
    qint64 byteOffset(double seconds) const;

    QByteArray m_samples; // machine byte order
    QBuffer m_buffer;
    std::unique_ptr<QAudioSink> m_sink;
    double m_base = 0;     // position where the sink last started
    double m_position = 0; // position while not playing
    bool m_playing = false;
};

} // namespace davu
