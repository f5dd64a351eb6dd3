/*
 * Records from the default input device and hands the samples on in whole frames. makeDefault()
 * settles the format, start() opens the device and connects its readyRead signal, and
 * readAvailable() then passes what has arrived to onSamples. pause() and stop() call it once more,
 * so that the last samples are not lost.
 */
#include "platform/audio/sound/MicrophoneInput.h"

#include <QAudioDevice>
#include <QAudioSource>
#include <QMediaDevices>

#include <optional>

namespace davu {

namespace {

// 44.1 kHz mono 16-bit when the device takes it, else its own rate and
// channels in 16-bit; the writer resamples whatever comes.
std::optional<QAudioFormat> chooseFormat(const QAudioDevice& device)
{
    QAudioFormat wanted;
    wanted.setSampleRate(AacFileWriter::outputRate);
    wanted.setChannelCount(1);
    wanted.setSampleFormat(QAudioFormat::Int16);
    if (device.isFormatSupported(wanted))
        return wanted;
    // Only the sample type is changed, because onSamples takes int16_t; format() reports the rate
    // and channels that were settled on.
    QAudioFormat own = device.preferredFormat();
    own.setSampleFormat(QAudioFormat::Int16);
    if (own.sampleRate() > 0 && own.channelCount() > 0 && device.isFormatSupported(own))
        return own;
    return std::nullopt;
}

} // namespace

std::unique_ptr<MicrophoneInput> MicrophoneInput::makeDefault()
{
    const QAudioDevice device = QMediaDevices::defaultAudioInput();
    if (device.isNull())
        return nullptr;
    const std::optional<QAudioFormat> format = chooseFormat(device);
    if (!format)
        return nullptr;
    return std::unique_ptr<MicrophoneInput>(new MicrophoneInput(std::make_unique<QAudioSource>(device, *format)));
}

MicrophoneInput::MicrophoneInput(std::unique_ptr<QAudioSource> source) : m_source(std::move(source)) {}

MicrophoneInput::~MicrophoneInput()
{
    if (m_source)
        m_source->stop();
}

PcmFormat MicrophoneInput::format() const
{
    const QAudioFormat f = m_source->format();
    return PcmFormat{f.sampleRate(), f.channelCount()};
}

Status<QString> MicrophoneInput::start()
{
    m_device = m_source->start();
    // A device pointer alone does not prove success, so the error and state are checked as well.
    if (!m_device || m_source->error() != QAudio::NoError || m_source->state() == QAudio::StoppedState) {
        m_source->stop();
        return Status<QString>::failure(QStringLiteral("the audio input device could not be opened"));
    }
    connect(m_device, &QIODevice::readyRead, this, [this] { readAvailable(); });
    return {};
}

void MicrophoneInput::readAvailable()
{
    if (!m_device)
        return;
    QByteArray bytes = m_carry + m_device->readAll();
    const int frameBytes = 2 * std::max(1, m_source->format().channelCount());
    // A frame is one sample for every channel. In stereo that is 4 bytes, so 10 bytes give 2
    // frames and the other 2 bytes wait in m_carry to go in front of the next read.
    const qsizetype whole = bytes.size() - bytes.size() % frameBytes;
    m_carry = bytes.mid(whole);
    if (whole > 0 && onSamples)
        onSamples(reinterpret_cast<const int16_t*>(bytes.constData()), whole / frameBytes);
}

void MicrophoneInput::pause()
{
    readAvailable();
    m_source->suspend();
}

void MicrophoneInput::resume() { m_source->resume(); }

void MicrophoneInput::stop()
{
    // Read first, because the source's device can no longer be read after stop().
    readAvailable();
    m_source->stop();
    // Makes any later readAvailable() return at once.
    m_device = nullptr;
}

} // namespace davu
