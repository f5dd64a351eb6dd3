/*
 * Passes both requests to the codec module. When the module cannot be loaded the result is none,
 * just as for an unusable file, and the reason is not reported.
 */
#include "platform/audio/AudioDecoder.h"

#include "platform/audio/AudioCodec.h"

namespace davu {

std::optional<double> AudioDecoder::probeDuration(const QString& path)
{
    AudioCodec* codec = AudioCodec::get();
    return codec ? codec->probeDuration(path) : std::nullopt;
}

std::optional<DecodedPCM> AudioDecoder::decodeFirstTrack(const QString& path, const AudioDecodeOptions& options)
{
    AudioCodec* codec = AudioCodec::get();
    return codec ? codec->decodeFirstTrack(path, options) : std::nullopt;
}

} // namespace davu
