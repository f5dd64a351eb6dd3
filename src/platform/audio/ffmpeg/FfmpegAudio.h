#pragma once
// The audio codec module's parts: AAC writing and decoding through FFmpeg.
#include "platform/audio/AudioCodec.h"

namespace davu {

Result<std::unique_ptr<AacEncoder>, QString> createFfmpegAac(const QString& path, PcmFormat input);
std::optional<DecodedPCM> ffmpegDecodeFirstTrack(const QString& path, const AudioDecodeOptions& options);
std::optional<double> ffmpegProbeDuration(const QString& path);

} // namespace davu
