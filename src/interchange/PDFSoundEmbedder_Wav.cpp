// Sound annotations' samples as playable audio files.
#include "interchange/PDFSoundEmbedder.h"

#include <QtEndian>

namespace davu {

namespace {

// Turns the data of a PDF sound stream into something a player can open. The data is first checked
// for the signature of a known audio file, and bare samples are instead decoded to signed 16-bit
// values and written behind a 44-byte WAV header. The functions keep no state and depend only on
// their arguments. Input that fits no known form gives an empty result, not an error.
int16_t muLawSample(uint8_t code)
{
    // Mu-law codes are stored with all bits inverted, so this must come before the fields are
    // taken apart.
    const uint8_t u = uint8_t(~code);
    const int exponent = (u >> 4) & 7;
    const int magnitude = ((((u & 0x0F) << 3) + 0x84) << exponent) - 0x84;
    return int16_t((u & 0x80) ? -magnitude : magnitude);
}

int16_t aLawSample(uint8_t code)
{
    const uint8_t a = code ^ 0x55;
    const int exponent = (a >> 4) & 7;
    const int mantissa = a & 0x0F;
    // The added 8 and 0x108 place the result in the middle of its step: code 0xD5 decodes to 8,
    // not 0.
    const int magnitude = exponent == 0 ? (mantissa << 4) + 8 : ((mantissa << 4) + 0x108) << (exponent - 1);
    return int16_t((a & 0x80) ? magnitude : -magnitude);
}

void putLE32(QByteArray& out, uint32_t v)
{
    char b[4];
    // Writing through qToLittleEndian gives the byte order WAV needs on any processor.
    qToLittleEndian(v, b);
    out.append(b, 4);
}

void putLE16(QByteArray& out, uint16_t v)
{
    char b[2];
    qToLittleEndian(v, b);
    out.append(b, 2);
}

} // namespace

const char* PDFSoundEmbedder::encodingName(SampleEncoding encoding)
{
    switch (encoding) {
    case SampleEncoding::signed_: return "signed";
    case SampleEncoding::raw: return "raw";
    case SampleEncoding::muLaw: return "muLaw";
    case SampleEncoding::aLaw: return "aLaw";
    }
    return "raw";
}

std::optional<QString> PDFSoundEmbedder::sniffContainer(const QByteArray& bytes)
{
    if (bytes.size() < 12)
        return std::nullopt;
    const QByteArrayView b(bytes);
    if (b.first(4) == "FORM")
        return QStringLiteral("aiff");
    // RIFF is shared by other formats, so the type at byte 8 must match too.
    if (b.first(4) == "RIFF" && b.sliced(8, 4) == "WAVE")
        return QStringLiteral("wav");
    // In MP4 files the first four bytes are a box size, and its type follows.
    if (b.sliced(4, 4) == "ftyp")
        return QStringLiteral("m4a");
    if (b.first(4) == "OggS")
        return QStringLiteral("ogg");
    if (b.first(3) == "ID3" || (uint8_t(b[0]) == 0xFF && uint8_t(b[1]) >= 0xE0))
        return QStringLiteral("mp3");
    return std::nullopt;
}

// Channels stay interleaved as they came, since both formats store them frame by frame. No
// samples, a channel count or rate below 1, or a linear depth other than 8 or 16 gives nothing.
std::optional<QByteArray> PDFSoundEmbedder::wavFile(const QByteArray& samples, int64_t bitsPerSample,
                                                    int64_t channels, int64_t rate, SampleEncoding encoding)
{
    const auto* in = reinterpret_cast<const uint8_t*>(samples.constData());
    std::vector<int16_t> out;
    switch (encoding) {
    case SampleEncoding::muLaw:
    case SampleEncoding::aLaw:
        // Each companded byte becomes one 16-bit sample, whatever bitsPerSample says.
        out.reserve(size_t(samples.size()));
        for (qsizetype i = 0; i < samples.size(); ++i)
            out.push_back(encoding == SampleEncoding::muLaw ? muLawSample(in[i]) : aLawSample(in[i]));
        break;
    case SampleEncoding::signed_:
    case SampleEncoding::raw: {
        const bool offset = encoding == SampleEncoding::raw;
        if (bitsPerSample == 16) {
            for (qsizetype i = 0; i + 1 < samples.size(); i += 2) {
                const uint16_t v = uint16_t((in[i] << 8) | in[i + 1]);
                out.push_back(int16_t(offset ? v ^ 0x8000 : v));
            }
        } else if (bitsPerSample == 8) {
            for (qsizetype i = 0; i < samples.size(); ++i)
                out.push_back(offset ? int16_t(int(in[i]) * 256 - 32768) : int16_t(int8_t(in[i]) * 256));
        } else {
            return std::nullopt;
        }
        break;
    }
    }
    const uint64_t n = out.size();
    constexpr uint64_t max32 = 0xFFFFFFFFu;
    if (n == 0 || channels < 1 || rate < 1 || uint64_t(channels) > 65535 || uint64_t(rate) > max32
        || uint64_t(rate) * uint64_t(channels) * 2 > max32 || uint64_t(channels) * 2 > 65535 || 2 * n + 36 > max32)
        return std::nullopt;

    QByteArray wav;
    wav.reserve(qsizetype(44 + 2 * n));
    wav += "RIFF";
    putLE32(wav, uint32_t(2 * n + 36));
    wav += "WAVEfmt ";
    // The format block is 16 bytes long, and the 1 after it marks plain PCM.
    putLE32(wav, 16);
    putLE16(wav, 1);
    putLE16(wav, uint16_t(channels));
    putLE32(wav, uint32_t(rate));
    // Bytes per second: 22050 Hz mono gives 44100, with 2 bytes per frame in the next field.
    putLE32(wav, uint32_t(rate * channels * 2));
    putLE16(wav, uint16_t(channels * 2));
    putLE16(wav, 16);
    wav += "data";
    putLE32(wav, uint32_t(2 * n));
    const qsizetype at = wav.size();
    // The space is made first so that all samples can be converted straight into it.
    wav.resize(at + qsizetype(2 * n));
    qToLittleEndian<int16_t>(out.data(), qsizetype(n), wav.data() + at);
    return wav;
}

} // namespace davu
