#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace davu {

// Samples decoded from an audio file: signed 16-bit, big-endian, one
// channel, interleaved, no header.
struct DecodedPCM {
    QByteArray samples;
    // False when reading stopped part-way (a decoding error, or the size
    // cap reached): `samples` then holds only what was read before.
    bool completed = false;
    // True when reading stopped because the file could not be read or
    // converted (not for the size cap).
    bool decodeFailed = false;
};

struct AudioDecodeOptions {
    int sampleRate = 22050;
    // Decoding stops, incomplete, once the samples would pass this size.
    qsizetype maximumBytes = qsizetype(128) * 1024 * 1024;
};

class AudioDecoder {
public:
    AudioDecoder() = delete;

    // Decodes the first audio track of a file, resampled to the options'
    // rate and mixed down to one channel. None when the file cannot be
    // opened, has no audio track or its decoder cannot start.
    static std::optional<DecodedPCM> decodeFirstTrack(const QString& path, const AudioDecodeOptions& options = {});
    // The length the container declares for its first audio track, in
    // seconds (0 when it declares none), without decoding; none when the
    // file cannot be opened, has no audio track or no decoder for it.
    static std::optional<double> probeDuration(const QString& path);
};

} // namespace davu
