// The audio codec module's entry point.
#include "platform/audio/ffmpeg/FfmpegAudio.h"
#include "platform/core/PlatformModule.h"

namespace davu {

namespace {

// Keeps no state: createAac() hands out an encoder that owns its FFmpeg objects, and the other two
// calls release theirs before returning.
class FfmpegAudioCodec : public AudioCodec {
public:
    Result<std::unique_ptr<AacEncoder>, QString> createAac(const QString& path, PcmFormat input) override
    {
        return createFfmpegAac(path, input);
    }
    std::optional<DecodedPCM> decodeFirstTrack(const QString& path, const AudioDecodeOptions& options) override
    {
        return ffmpegDecodeFirstTrack(path, options);
    }
    std::optional<double> probeDuration(const QString& path) override { return ffmpegProbeDuration(path); }
};

} // namespace

} // namespace davu

// Stands outside the namespace, so the interface and the class need the davu:: prefix.
DAVU_MODULE_ENTRY(davuAudioCodec, davu::AudioCodec, davu::FfmpegAudioCodec)
