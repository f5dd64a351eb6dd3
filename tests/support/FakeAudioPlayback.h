#pragma once
// A player that plays nothing aloud: its position is moved by the test, so
// sheets that play recordings are tested without a sound output.
#include "platform/audio/AudioPlayback.h"

#include <algorithm>
#include <memory>

namespace davu::test {

struct FakePlaybackState {
    double duration = 3;
    double position = 0;
    bool playing = false;
    bool outputWorks = true; // false: play() fails, as without a sound output
    bool failed = false;     // decoding failed after play began: playback has ended
    int opened = 0;
    int plays = 0;
};

class FakeAudioPlayback : public AudioPlayback {
public:
    explicit FakeAudioPlayback(std::shared_ptr<FakePlaybackState> state) : m_state(std::move(state)) {}
    ~FakeAudioPlayback() override { m_state->playing = false; }

    bool play() override
    {
        ++m_state->plays;
        m_state->playing = m_state->outputWorks;
        return m_state->playing;
    }
    void pause() override { m_state->playing = false; }
    bool isPlaying() const override { return m_state->playing; }
    double currentTime() const override { return m_state->position; }
    void setCurrentTime(double seconds) override { m_state->position = std::clamp(seconds, 0.0, m_state->duration); }
    double duration() const override { return m_state->duration; }
    bool failed() const override { return m_state->failed; }

    // Decoding fails while playing, as a real player's does: it stops.
    static void failDecoding(FakePlaybackState& state)
    {
        state.failed = true;
        state.playing = false;
    }

    // Moves playback on; at the end it stops as a real player does.
    static void advance(FakePlaybackState& state, double seconds)
    {
        state.position = std::min(state.position + seconds, state.duration);
        if (state.position >= state.duration)
            state.playing = false;
    }

private:
    std::shared_ptr<FakePlaybackState> m_state;
};

} // namespace davu::test
