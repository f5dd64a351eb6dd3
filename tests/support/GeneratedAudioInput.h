#pragma once
// A stand-in for the microphone: a sine tone (or silence) pushed on demand,
// so recordings are tested without a sound server or a device.
#include "platform/audio/AudioInput.h"

#include <cmath>
#include <vector>

namespace davu::test {

class GeneratedAudioInput : public AudioInput {
public:
    explicit GeneratedAudioInput(PcmFormat format = {}, double frequency = 440, double amplitude = 0.5)
        : m_format(format), m_frequency(frequency), m_amplitude(amplitude)
    {
    }

    // When set, start() fails with this text (a device that will not open).
    std::optional<QString> startError;
    int starts = 0, pauses = 0, resumes = 0, stops = 0;
    bool running = false, paused = false;

    PcmFormat format() const override { return m_format; }
    Status<QString> start() override
    {
        ++starts;
        if (startError)
            return Status<QString>::failure(*startError);
        running = true;
        return {};
    }
    void pause() override { ++pauses; paused = true; }
    void resume() override { ++resumes; paused = false; }
    void stop() override { ++stops; running = false; }

    // Delivers `seconds` of tone, as a running device would; nothing while
    // stopped or paused.
    void push(double seconds)
    {
        if (!running || paused || !onSamples)
            return;
        const qsizetype frames = qsizetype(std::llround(seconds * m_format.sampleRate));
        std::vector<int16_t> samples(size_t(frames * m_format.channels));
        for (qsizetype i = 0; i < frames; ++i) {
            const double t = double(m_next + i) / m_format.sampleRate;
            const auto v = int16_t(std::lround(m_amplitude * 32767 * std::sin(2 * M_PI * m_frequency * t)));
            for (int c = 0; c < m_format.channels; ++c)
                samples[size_t(i * m_format.channels + c)] = v;
        }
        m_next += frames;
        onSamples(samples.data(), frames);
    }

private:
    PcmFormat m_format;
    double m_frequency;
    double m_amplitude;
    qsizetype m_next = 0;
};

} // namespace davu::test
