/*
 * Plays an audio file by decoding it whole into memory and letting an output device pull the
 * samples from a buffer. The constructor starts the decoding and decoded() takes in the result;
 * play(), pause() and setCurrentTime() also work before that, by keeping the wish in m_playing and
 * m_position. Once samples exist, startAt() makes a new sink whenever sound starts, and the
 * playing position is counted from where that sink began.
 */
#include "platform/audio/SinkAudioPlayback.h"

#include "platform/audio/AudioDecoder.h"
#include "platform/core/Dispatch.h"

#include "platform/audio/SoundDevices.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QtEndian>

#include <algorithm>
#include <cmath>

namespace davu {

std::unique_ptr<AudioPlayback> openSystemPlayback(const QString& path) { return SinkAudioPlayback::open(path); }

std::unique_ptr<SinkAudioPlayback> SinkAudioPlayback::open(const QString& path)
{
    const std::optional<double> declared = AudioDecoder::probeDuration(path);
    // A length of zero still gives a player; only an empty result means there is none.
    if (!declared)
        return nullptr;
    return std::unique_ptr<SinkAudioPlayback>(new SinkAudioPlayback(path, *declared));
}

SinkAudioPlayback::SinkAudioPlayback(const QString& path, double declaredDuration)
    : m_declaredDuration(declaredDuration)
{
    // A long note takes a noticeable time to decode: never on the UI thread.
    Dispatch::async(
        this,
        [path]() -> std::optional<QByteArray> {
            AudioDecodeOptions options;
            options.sampleRate = sampleRate;
            std::optional<DecodedPCM> pcm = AudioDecoder::decodeFirstTrack(path, options);
            // A recording cut short by the size cap still plays what could
            // be read; one that could not be decoded does not play at all.
            if (!pcm || pcm->decodeFailed || pcm->samples.size() < 2)
                return std::nullopt;
            // An odd last byte is dropped: 7 bytes become 6, which is 3 samples.
            QByteArray native(pcm->samples.size() & ~qsizetype(1), Qt::Uninitialized);
            qFromBigEndian<int16_t>(pcm->samples.constData(), native.size() / 2, native.data());
            return native;
        },
        [this](std::optional<QByteArray> samples) { decoded(std::move(samples)); });
}

SinkAudioPlayback::~SinkAudioPlayback()
{
    // The sink pulls from m_buffer, so it is stopped while the buffer still exists.
    if (m_sink)
        m_sink->stop();
}

void SinkAudioPlayback::decoded(std::optional<QByteArray> samples)
{
    m_decoded = true;
    m_failed = !samples;
    if (samples) {
        m_samples = std::move(*samples);
        // setData() has no effect on an open QBuffer, so it has to come before open().
        m_buffer.setData(m_samples);
        m_buffer.open(QIODevice::ReadOnly);
    }
    // duration() now counts real samples: with 10 s declared and 9.8 s decoded, a position of 9.9
    // becomes 9.8. After a failure it becomes 0.
    m_position = std::min(m_position, duration());
    // A play asked for while decoding starts now.
    if (m_playing)
        m_playing = !m_failed && startAt(m_position);
}

bool SinkAudioPlayback::waitUntilDecoded(int milliseconds)
{
    QDeadlineTimer deadline(milliseconds);
    while (!m_decoded && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return m_decoded;
}

double SinkAudioPlayback::duration() const
{
    if (!m_decoded)
        return m_declaredDuration;
    return double(m_samples.size() / 2) / sampleRate;
}

qint64 SinkAudioPlayback::byteOffset(double seconds) const
{
    // Counting in whole frames keeps the offset even, never inside a sample: 0.5 s gives frame
    // 22050 and byte 44100.
    const qint64 frame = qint64(std::clamp(seconds, 0.0, duration()) * sampleRate);
    return std::min<qint64>(frame * 2, m_samples.size());
}

bool SinkAudioPlayback::startAt(double seconds)
{
    if (m_sink)
        m_sink->stop();
    m_sink.reset();
    SoundDevices* devices = SoundDevices::get();
    if (!devices)
        return false;
    m_sink = devices->defaultOutput(sampleRate, 1);
    if (!m_sink)
        return false;
    m_buffer.seek(byteOffset(seconds));
    // Read back from the buffer, so that currentTime() adds the sink's played time to the exact
    // sample it started from.
    m_base = double(m_buffer.pos() / 2) / sampleRate;
    if (!m_sink->start(&m_buffer)) {
        m_sink.reset();
        return false;
    }
    return true;
}

bool SinkAudioPlayback::play()
{
    if (m_failed)
        return false;
    if (isPlaying())
        return true;
    if (m_playing) { // ran to the end
        m_playing = false;
        // Standing at the end makes the check below rewind to 0.
        m_position = duration();
    }
    if (m_position >= duration())
        m_position = 0;
    m_playing = !m_decoded || startAt(m_position);
    return m_playing;
}

void SinkAudioPlayback::pause()
{
    if (!m_playing)
        return;
    // Must be read before m_playing is cleared, as currentTime() would then return the old
    // m_position.
    m_position = currentTime();
    m_playing = false;
    if (m_sink)
        m_sink->stop();
}

bool SinkAudioPlayback::isPlaying() const
{
    if (!m_playing)
        return false;
    if (!m_decoded)
        return true; // starts once decoded
    if (!m_sink)
        return false;
    // The sink idles once the buffer is drained: the recording has ended.
    return !(m_sink->isIdle() && m_buffer.atEnd()) && !m_sink->isStopped();
}

double SinkAudioPlayback::currentTime() const
{
    if (!m_playing || !m_sink)
        return m_position;
    if (!isPlaying())
        return duration();
    // A start at 2 s with 1,500,000 microseconds processed gives 3.5 s.
    return std::min(m_base + double(m_sink->processedUSecs()) / 1e6, duration());
}

void SinkAudioPlayback::setCurrentTime(double seconds)
{
    // std::clamp would let NaN through, so input that is not finite becomes 0.
    const double t = std::isfinite(seconds) ? std::clamp(seconds, 0.0, duration()) : 0.0;
    m_position = t;
    if (m_playing && m_decoded)
        m_playing = startAt(t);
}

} // namespace davu
