#pragma once

#include "platform/core/Result.h"

#include <QString>

#include <cstdint>
#include <memory>

namespace davu {

// Signed 16-bit samples in the machine's byte order, channels interleaved.
struct PcmFormat {
    int sampleRate = 44100;
    int channels = 1;
    bool operator==(const PcmFormat&) const = default;
};

// Encodes PCM into an MPEG-4 file holding one AAC track at 44,100 Hz, one
// channel (a voice-note take). Input of any rate and channel count is mixed
// down and resampled. The file is complete only after finish().
class AacFileWriter {
public:
    static constexpr int outputRate = 44100;

    // Creates the file and writes its header; the error names what failed.
    static Result<std::unique_ptr<AacFileWriter>, QString> create(const QString& path, PcmFormat input);
    ~AacFileWriter();
    AacFileWriter(const AacFileWriter&) = delete;
    AacFileWriter& operator=(const AacFileWriter&) = delete;

    // Encodes frames (one sample per channel each) of input.
    Status<QString> append(const int16_t* samples, qsizetype frames);
    // Encodes what is left and closes the file. Appending afterwards fails.
    Status<QString> finish();

    PcmFormat inputFormat() const;
    // The length of what was handed in so far, in seconds of output.
    double secondsWritten() const;

private:
    struct Impl;
    explicit AacFileWriter(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> m_impl;
};

} // namespace davu
