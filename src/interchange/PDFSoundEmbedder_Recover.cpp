// Reading sound annotations back as playable audio files.
#include "interchange/PDFFileAttachmentEmbedder.h"
#include "interchange/PDFSoundEmbedder.h"
#include "interchange/RawTextScan.h"
#include "platform/core/Log.h"

#include <QFile>
#include <QtEndian>

#include <cmath>

namespace davu {

using E = PDFFileAttachmentEmbedder;
using namespace rawtext;

namespace {

// Reads the sound annotations of a PDF back as audio files with their page, rectangle, colour and
// duration. The file is loaded whole, its objects are found through the trailer and
// cross-reference map, and each sound annotation is followed to its sound stream. Stream data that
// is already an audio file is passed on unchanged, while bare samples are converted to 16-bit and
// put behind a WAV header. An annotation that fails on the way is left out, and the others are
// still returned.
int16_t muLawSample(uint8_t code)
{
    const uint8_t u = uint8_t(~code);
    const int exponent = (u >> 4) & 7;
    // The bias 0x84 is added before the shift and taken off after it. Code 0xFF gives 0, and code
    // 0x00 gives (0x78 + 0x84) << 7, less 0x84, which is 32124 and negative by its sign bit.
    const int magnitude = ((((u & 0x0F) << 3) + 0x84) << exponent) - 0x84;
    return int16_t((u & 0x80) ? -magnitude : magnitude);
}

int16_t aLawSample(uint8_t code)
{
    // A-law is stored with every other bit inverted. Unlike in mu-law, a set sign bit then means a
    // positive sample.
    const uint8_t a = code ^ 0x55;
    const int exponent = (a >> 4) & 7;
    const int mantissa = a & 0x0F;
    // The lowest segment has no implied leading bit and no shift. Code 0xD5 becomes 0x80 and gives
    // 8, and code 0x2A becomes 0x7F and gives -((240 + 264) << 6) = -32256.
    const int magnitude = exponent == 0 ? (mantissa << 4) + 8 : ((mantissa << 4) + 0x108) << (exponent - 1);
    return int16_t((a & 0x80) ? magnitude : -magnitude);
}

void putLE32(QByteArray& out, uint32_t v)
{
    char b[4];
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

// The key becomes part of a regular expression, so special characters in it would act as a
// pattern. White space must follow the key: "/R 22050" gives 22050, "/R22050" gives nothing.
std::optional<double> PDFSoundEmbedder::numberValue(const QString& key, const QByteArray& text)
{
    const auto m = firstMatch(key + QStringLiteral("\\s+(-?\\d+\\.?\\d*)"), text);
    if (!m)
        return std::nullopt;
    bool ok = false;
    const double v = m->captured(1).toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}

PDFSoundEmbedder::SampleEncoding PDFSoundEmbedder::sampleEncoding(const QByteArray& soundDictText)
{
    if (soundDictText.contains("/muLaw"))
        return SampleEncoding::muLaw;
    if (soundDictText.contains("/ALaw"))
        return SampleEncoding::aLaw;
    if (soundDictText.contains("/Signed"))
        return SampleEncoding::signed_;
    // A dictionary that names no known encoding is read as raw, which is also the PDF default.
    return SampleEncoding::raw;
}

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
    // The longest test below reads bytes 8 to 11, so shorter data cannot be judged.
    if (bytes.size() < 12)
        return std::nullopt;
    const QByteArrayView b(bytes);
    if (b.first(4) == "FORM")
        return QStringLiteral("aiff");
    if (b.first(4) == "RIFF" && b.sliced(8, 4) == "WAVE")
        return QStringLiteral("wav");
    if (b.sliced(4, 4) == "ftyp")
        return QStringLiteral("m4a");
    if (b.first(4) == "OggS")
        return QStringLiteral("ogg");
    // An MP3 starts with an ID3 tag or directly with a frame, whose first eleven bits are all set.
    if (b.first(3) == "ID3" || (uint8_t(b[0]) == 0xFF && uint8_t(b[1]) >= 0xE0))
        return QStringLiteral("mp3");
    return std::nullopt;
}

std::optional<QByteArray> PDFSoundEmbedder::wavFile(const QByteArray& samples, int64_t bitsPerSample,
                                                    int64_t channels, int64_t rate, SampleEncoding encoding)
{
    const auto* in = reinterpret_cast<const uint8_t*>(samples.constData());
    std::vector<int16_t> out;
    switch (encoding) {
    case SampleEncoding::muLaw:
    case SampleEncoding::aLaw:
        out.reserve(size_t(samples.size()));
        for (qsizetype i = 0; i < samples.size(); ++i)
            out.push_back(encoding == SampleEncoding::muLaw ? muLawSample(in[i]) : aLawSample(in[i]));
        break;
    case SampleEncoding::signed_:
    case SampleEncoding::raw: {
        // Raw samples are unsigned with silence in the middle of the range, so they must be
        // shifted down to signed ones.
        const bool offset = encoding == SampleEncoding::raw;
        if (bitsPerSample == 16) {
            // Samples are stored high byte first. Flipping the top bit maps raw 0x8000 to 0 and
            // raw 0x0000 to -32768. A single byte left at the end is dropped.
            for (qsizetype i = 0; i + 1 < samples.size(); i += 2) {
                const uint16_t v = uint16_t((in[i] << 8) | in[i + 1]);
                out.push_back(int16_t(offset ? v ^ 0x8000 : v));
            }
        } else if (bitsPerSample == 8) {
            // Eight bits are widened to sixteen: raw 128 gives 0 and raw 255 gives 32512, while
            // signed 0xFF gives -256.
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
    // Each value must fit its header field. Channels and rate are bounded before they are
    // multiplied, so the 64-bit product cannot overflow. Doubling the channels for the frame size
    // limits them to 32767.
    if (n == 0 || channels < 1 || rate < 1 || uint64_t(channels) > 65535 || uint64_t(rate) > max32
        || uint64_t(rate) * uint64_t(channels) * 2 > max32 || uint64_t(channels) * 2 > 65535 || 2 * n + 36 > max32)
        return std::nullopt;

    QByteArray wav;
    wav.reserve(qsizetype(44 + 2 * n));
    wav += "RIFF";
    // The RIFF size leaves out its own first 8 bytes, so 36 of the 44 header bytes count.
    putLE32(wav, uint32_t(2 * n + 36));
    wav += "WAVEfmt ";
    putLE32(wav, 16);
    putLE16(wav, 1);
    putLE16(wav, uint16_t(channels));
    putLE32(wav, uint32_t(rate));
    putLE32(wav, uint32_t(rate * channels * 2));
    putLE16(wav, uint16_t(channels * 2));
    putLE16(wav, 16);
    wav += "data";
    putLE32(wav, uint32_t(2 * n));
    const qsizetype at = wav.size();
    wav.resize(at + qsizetype(2 * n));
    qToLittleEndian<int16_t>(out.data(), qsizetype(n), wav.data() + at);
    return wav;
}

// Gives an empty list when the file cannot be opened, has no usable trailer or map, or is
// encrypted.
std::vector<PDFSoundEmbedder::Recovered> PDFSoundEmbedder::recover(const QString& pdfPath)
{
    QFile file(pdfPath);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.readAll();
    file.close();
    const auto trailer = E::readTrailer(bytes);
    // Encrypted samples cannot be read as they stand.
    if (!trailer || trailer->dictText.contains("/Encrypt"))
        return {};
    const E::XrefMap map = E::collectXref(bytes, trailer->prevStartxref);
    if (map.empty())
        return {};

    // A page's position in this list is its page index. The list stays empty when the catalog or
    // its page tree cannot be found.
    std::vector<int64_t> pages;
    if (const auto catalog = E::objectBody(trailer->rootNum, bytes, map))
        if (const auto pagesNum = E::refNumber(QStringLiteral("/Pages"), *catalog))
            pages = E::pageObjectNumbers(*pagesNum, bytes, map);
    std::map<int64_t, int> annotationPage;
    for (size_t i = 0; i < pages.size(); ++i)
        for (const int64_t a : E::annotNumbers(pages[i], bytes, map))
            annotationPage[a] = int(i);

    std::vector<Recovered> out;
    for (const auto& entry : map) {
        const int64_t num = entry.first;
        const auto text = E::objectDictionary(num, bytes, map);
        if (!text || !(text->contains("/Subtype /Sound") || text->contains("/Subtype/Sound")))
            continue;
        Recovered r;
        r.rect = E::parseRect(*text).value_or(QRectF());
        // The pages' own annotation lists come first, and the annotation's /P is used only when
        // none of them names it. If that fails too, the index is 0.
        if (const auto it = annotationPage.find(num); it != annotationPage.end()) {
            r.pageIndex = it->second;
        } else if (const auto p = E::refNumber(QStringLiteral("/P"), *text)) {
            const auto found = std::find(pages.begin(), pages.end(), *p);
            r.pageIndex = found == pages.end() ? 0 : int(found - pages.begin());
        }
        // A stored duration below zero is no duration.
        const double stored = numberValue(QStringLiteral("/VexaAudioDur"), *text).value_or(-1);
        r.colorHex = E::literalString(QStringLiteral("/VexaAudioColor"), *text).value_or(QStringLiteral("#5E5CE6"));

        const auto soundNum = E::refNumber(QStringLiteral("/Sound"), *text);
        if (!soundNum)
            continue;
        const auto soundDict = E::objectDictionary(*soundNum, bytes, map);
        if (!soundDict)
            continue;
        const double rate = numberValue(QStringLiteral("/R"), *soundDict).value_or(sampleRate);
        // Converting a double beyond the range of int64_t is undefined, so such a rate is refused
        // before the cast.
        if (!(std::fabs(rate) < 9.2e18))
            continue;
        // The fraction is cut off, so a rate of 0.5 becomes 0 and is refused below when the
        // samples need a WAV header.
        const int64_t R = int64_t(rate);
        const int64_t C = std::max<int64_t>(1, E::intValue(QStringLiteral("/C"), *soundDict).value_or(1));
        const int64_t B = E::intValue(QStringLiteral("/B"), *soundDict).value_or(16);
        const SampleEncoding encoding = sampleEncoding(*soundDict);

        const auto samples = E::streamData(*soundNum, bytes, map);
        if (!samples || samples->isEmpty())
            continue;
        // Our own notes, and streams that declare their sample format, hold
        // raw samples: their first bytes may look like a container
        // (0xFF 0xEx is also a quiet negative sample) and must not be sniffed.
        const bool declaredRaw = firstMatch(QStringLiteral("/VexaAudio\\s+\\d"), *text)
            || (E::intValue(QStringLiteral("/B"), *soundDict) && firstMatch(QStringLiteral("/E\\s*/"), *soundDict));
        const auto container = declaredRaw ? std::nullopt : sniffContainer(*samples);
        davuLog("[PDFSound]", "import /Sound R=%lld C=%lld B=%lld E=%s rawBytes=%lld filter=%s container=%s",
                static_cast<long long>(R), static_cast<long long>(C), static_cast<long long>(B),
                encodingName(encoding), static_cast<long long>(samples->size()),
                soundDict->contains("/Filter") ? "yes" : "no", container ? qPrintable(*container) : "raw");

        // A container carries its own format, so the dictionary's rate, channels and encoding are
        // not needed to play it.
        if (container) {
            r.audioBytes = *samples;
            r.ext = *container;
        } else {
            if (R < 1)
                continue;
            const auto wav = wavFile(*samples, B, C, R, encoding);
            if (!wav)
                continue;
            r.audioBytes = *wav;
            r.ext = QStringLiteral("wav");
        }
        if (stored >= 0) {
            // Without a stored duration the length comes from the stream's size: 44100 bytes at 16
            // bits, one channel and 22050 Hz are 44100 / (2 * 22050) = 1 second. Other containers
            // keep 0.
            r.duration = stored;
        } else if (r.ext == u"wav" && R >= 1) {
            // A container read from the stream may come with R = 0: no division then.
            const double frameBytes = std::max(1.0, double(B / 8) * double(C));
            r.duration = double(samples->size()) / (frameBytes * double(R));
        }
        out.push_back(std::move(r));
    }
    return out;
}

} // namespace davu
