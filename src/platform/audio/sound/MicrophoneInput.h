#pragma once

#include "platform/audio/AudioInput.h"

#include <QAudioFormat>
#include <QObject>
#include <QPointer>

#include <memory>

class QAudioSource;
class QIODevice;

namespace davu {

// The default audio input device through Qt Multimedia. Linux asks no
// permission for it: without a device there is nothing to record from.
class MicrophoneInput : public QObject, public AudioInput {
public:
    // None when the system has no audio input device.
    static std::unique_ptr<MicrophoneInput> makeDefault();
    ~MicrophoneInput() override;

    PcmFormat format() const override;
    Status<QString> start() override;
    void pause() override;
    void resume() override;
    void stop() override;

private:
    explicit MicrophoneInput(std::unique_ptr<QAudioSource> source);
    void readAvailable();

    std::unique_ptr<QAudioSource> m_source;
    QPointer<QIODevice> m_device;
    QByteArray m_carry; // an odd byte left from the last read
};

} // namespace davu
