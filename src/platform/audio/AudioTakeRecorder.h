#pragma once

#include "platform/audio/AacFileWriter.h"
#include "platform/audio/AudioInput.h"

#include <QString>

#include <memory>

namespace davu {

// One take: sound from an input encoded into an .m4a file as it arrives.
// Its clock is the sound actually captured, so a device that delivers
// nothing records nothing, and paused time never counts.
class AudioTakeRecorder {
public:
    // Creates the file and starts the input. On failure nothing is left
    // running and the file is removed; the error says what failed.
    static Result<std::unique_ptr<AudioTakeRecorder>, QString> start(std::unique_ptr<AudioInput> input,
                                                                      const QString& path);
    ~AudioTakeRecorder();

    void pause();
    void resume();
    // Ends the take and completes the file. Fails when the device or the
    // encoder failed on the way (the file is then unusable).
    Status<QString> stop();

    bool isPaused() const { return m_paused; }
    bool isStopped() const { return m_stopped; }
    QString path() const { return m_path; }
    // Seconds of sound captured so far.
    double seconds() const;
    // The mean power of the sound since the last call, in decibels of full
    // scale (-160 for silence or nothing captured).
    double takeAveragePower();

    // The mean power of samples in decibels of full scale, -160 for none.
    static double averagePower(double sumOfSquares, qsizetype count);

private:
    AudioTakeRecorder(std::unique_ptr<AudioInput> input, std::unique_ptr<AacFileWriter> writer, QString path);
    void receive(const int16_t* samples, qsizetype frames);

    std::unique_ptr<AudioInput> m_input;
    std::unique_ptr<AacFileWriter> m_writer;
    QString m_path;
    bool m_paused = false;
    bool m_stopped = false;
    std::optional<QString> m_error;
    double m_sumOfSquares = 0;
    qsizetype m_meterCount = 0;
};

} // namespace davu
