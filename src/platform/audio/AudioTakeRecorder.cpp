/*
 * Records one take by connecting an audio input to an AAC writer. start opens the writer in the
 * input's format, hooks receive to onSamples and only then starts the input, so the first samples
 * are not missed. receive encodes each block and adds it to the level meter, which
 * takeAveragePower reads and resets. An encoding error is kept in m_error until stop reports it.
 */
#include "platform/audio/AudioTakeRecorder.h"

#include <QFile>

#include <cmath>

namespace davu {

Result<std::unique_ptr<AudioTakeRecorder>, QString> AudioTakeRecorder::start(std::unique_ptr<AudioInput> input,
                                                                             const QString& path)
{
    using R = Result<std::unique_ptr<AudioTakeRecorder>, QString>;
    if (!input)
        return R::failure(QStringLiteral("no audio input"));
    auto writer = AacFileWriter::create(path, input->format());
    if (!writer) {
        QFile::remove(path);
        return R::failure(writer.error());
    }
    std::unique_ptr<AudioTakeRecorder> take(
        new AudioTakeRecorder(std::move(input), std::move(writer).value(), path));
    // The callback holds the object's heap address, which stays the same when the unique_ptr is
    // moved to the caller.
    AudioTakeRecorder* raw = take.get();
    take->m_input->onSamples = [raw](const int16_t* samples, qsizetype frames) { raw->receive(samples, frames); };
    if (const Status<QString> started = take->m_input->start(); !started) {
        take->m_input->onSamples = nullptr;
        // Marks the take as ended so that the destructor does not stop an input that never
        // started. The take, and its writer with it, is destroyed before the file is removed.
        take->m_stopped = true;
        take.reset();
        QFile::remove(path);
        return R::failure(started.error());
    }
    return R(std::move(take));
}

AudioTakeRecorder::AudioTakeRecorder(std::unique_ptr<AudioInput> input, std::unique_ptr<AacFileWriter> writer,
                                     QString path)
    : m_input(std::move(input)), m_writer(std::move(writer)), m_path(std::move(path))
{
}

AudioTakeRecorder::~AudioTakeRecorder()
{
    if (!m_stopped) {
        // The callback points at this object, so it is cleared before the input is stopped and no
        // late samples reach it.
        m_input->onSamples = nullptr;
        m_input->stop();
    }
}

void AudioTakeRecorder::receive(const int16_t* samples, qsizetype frames)
{
    // After the first encoding error further samples are dropped, so m_error keeps the original
    // cause.
    if (m_paused || m_stopped || m_error || frames <= 0)
        return;
    const int channels = m_writer->inputFormat().channels;
    for (qsizetype i = 0; i < frames * channels; ++i) {
        const double v = samples[i] / 32768.0;
        m_sumOfSquares += v * v;
    }
    m_meterCount += frames * channels;
    if (Status<QString> s = m_writer->append(samples, frames); !s)
        m_error = s.error();
}

void AudioTakeRecorder::pause()
{
    if (m_paused || m_stopped)
        return;
    m_input->pause();
    m_paused = true;
}

void AudioTakeRecorder::resume()
{
    if (!m_paused || m_stopped)
        return;
    // Cleared before the input resumes, since receive drops samples while the flag is set.
    m_paused = false;
    m_input->resume();
}

Status<QString> AudioTakeRecorder::stop()
{
    if (m_stopped)
        return Status<QString>::failure(QStringLiteral("the take has ended"));
    // What the device still holds belongs to the take, also when paused.
    m_paused = false;
    // onSamples and m_stopped change only after this call, so receive still accepts samples
    // delivered during it.
    m_input->stop();
    m_input->onSamples = nullptr;
    m_stopped = true;
    if (m_error)
        return Status<QString>::failure(*m_error);
    return m_writer->finish();
}

double AudioTakeRecorder::seconds() const { return m_writer->secondsWritten(); }

double AudioTakeRecorder::averagePower(double sumOfSquares, qsizetype count)
{
    // The negated comparison also catches NaN. Samples all at half scale, 16384, have a mean
    // square of 0.25, which gives about -6 decibels.
    if (count <= 0 || !(sumOfSquares > 0))
        return -160;
    return std::max(-160.0, 10 * std::log10(sumOfSquares / double(count)));
}

double AudioTakeRecorder::takeAveragePower()
{
    const double power = averagePower(m_sumOfSquares, m_meterCount);
    m_sumOfSquares = 0;
    m_meterCount = 0;
    return power;
}

} // namespace davu
