#pragma once

#include "platform/audio/AacFileWriter.h"
#include "platform/audio/AudioDecoder.h"
#include "platform/core/Result.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <optional>

namespace davu {

// One AAC file being written (AacFileWriter's engine).
class AacEncoder {
public:
    virtual ~AacEncoder() = default;
    virtual Status<QString> append(const int16_t* samples, qsizetype frames) = 0;
    virtual Status<QString> finish() = 0;
    virtual double secondsWritten() const = 0;
};

// What the audio codec module implements (FFmpeg, loaded the first time a
// recording is written, played or embedded).
class AudioCodec {
public:
    static constexpr const char* module = "davu_media";
    static constexpr const char* entry = "davuAudioCodec";

    // The module's codec; null when it cannot be loaded, with the reason.
    static AudioCodec* get(QString* error = nullptr);

    virtual ~AudioCodec() = default;
    virtual Result<std::unique_ptr<AacEncoder>, QString> createAac(const QString& path, PcmFormat input) = 0;
    virtual std::optional<DecodedPCM> decodeFirstTrack(const QString& path, const AudioDecodeOptions& options) = 0;
    virtual std::optional<double> probeDuration(const QString& path) = 0;
};

} // namespace davu
