// The sound device module: the default input and output through Qt Multimedia.
#include "platform/audio/SoundDevices.h"
#include "platform/audio/sound/MicrophoneInput.h"
#include "platform/core/PlatformModule.h"

#include <QAudioDevice>
#include <QAudioSink>
#include <QMediaDevices>

namespace davu {

namespace {

// Fits a QAudioSink to the SoundOutput interface. It pulls from the source but does not own it, so
// the caller must keep the source alive until stop() or destruction.
class SinkOutput : public SoundOutput {
public:
    explicit SinkOutput(std::unique_ptr<QAudioSink> sink) : m_sink(std::move(sink)) {}
    ~SinkOutput() override { m_sink->stop(); }

    bool start(QIODevice* source) override
    {
        m_sink->start(source);
        // QAudioSink::start() returns nothing in this pull mode, so success is read from the error
        // and state.
        if (m_sink->error() != QAudio::NoError || m_sink->state() == QAudio::StoppedState) {
            m_sink->stop();
            return false;
        }
        return true;
    }
    void stop() override { m_sink->stop(); }
    bool isIdle() const override { return m_sink->state() == QAudio::IdleState; }
    bool isStopped() const override { return m_sink->state() == QAudio::StoppedState; }
    qint64 processedUSecs() const override { return m_sink->processedUSecs(); }

private:
    std::unique_ptr<QAudioSink> m_sink;
};

// Looks up the default device on every call, so a changed system default counts from the next
// opening on.
class QtSoundDevices : public SoundDevices {
public:
    std::unique_ptr<AudioInput> defaultInput() override { return MicrophoneInput::makeDefault(); }

    std::unique_ptr<SoundOutput> defaultOutput(int sampleRate, int channels) override
    {
        const QAudioDevice device = QMediaDevices::defaultAudioOutput();
        if (device.isNull())
            return nullptr;
        QAudioFormat format;
        format.setSampleRate(sampleRate);
        format.setChannelCount(channels);
        format.setSampleFormat(QAudioFormat::Int16);
        // Nothing plays yet; the caller has to call start() with a source.
        return std::make_unique<SinkOutput>(std::make_unique<QAudioSink>(device, format));
    }
};

} // namespace

} // namespace davu

// The first name has to match SoundDevices::entry, which SoundDevices::get() passes to the module
// lookup.
DAVU_MODULE_ENTRY(davuSoundDevices, davu::SoundDevices, davu::QtSoundDevices)
