/*
 * Puts the encoder of the audio codec module behind a plain file writer. create checks the format,
 * gets the codec and has it open an encoder for the path; append, finish and secondsWritten then
 * go straight to that encoder. A writer exists only if all of these steps succeeded, so the other
 * methods use the encoder without checking for null.
 */
#include "platform/audio/AacFileWriter.h"

#include "platform/audio/AudioCodec.h"

namespace davu {

struct AacFileWriter::Impl {
    PcmFormat input;
    std::unique_ptr<AacEncoder> encoder;
};

AacFileWriter::AacFileWriter(std::unique_ptr<Impl> impl) : m_impl(std::move(impl)) {}

// Defined here because deleting Impl needs its complete type, which the header only declares.
AacFileWriter::~AacFileWriter() = default;

Result<std::unique_ptr<AacFileWriter>, QString> AacFileWriter::create(const QString& path, PcmFormat input)
{
    using R = Result<std::unique_ptr<AacFileWriter>, QString>;
    if (input.sampleRate < 1 || input.channels < 1 || input.channels > 8)
        return R::failure(QStringLiteral("unsupported input format"));
    QString why;
    AudioCodec* codec = AudioCodec::get(&why);
    if (!codec)
        return R::failure(QStringLiteral("audio encoding is not available: %1").arg(why));
    auto encoder = codec->createAac(path, input);
    if (!encoder)
        return R::failure(encoder.error());
    // The constructor is private, so std::make_unique could not call it.
    return R(std::unique_ptr<AacFileWriter>(new AacFileWriter(std::make_unique<Impl>(Impl{input, std::move(encoder).value()}))));
}

Status<QString> AacFileWriter::append(const int16_t* samples, qsizetype frames) { return m_impl->encoder->append(samples, frames); }

Status<QString> AacFileWriter::finish() { return m_impl->encoder->finish(); }

PcmFormat AacFileWriter::inputFormat() const { return m_impl->input; }

double AacFileWriter::secondsWritten() const { return m_impl->encoder->secondsWritten(); }

} // namespace davu
