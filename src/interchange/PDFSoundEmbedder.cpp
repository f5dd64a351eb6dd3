// Voice notes as sound annotations with a speaker icon.
#include "interchange/PDFSoundEmbedder.h"
#include "interchange/PDFFileAttachmentEmbedder.h"
#include "interchange/PrivateKeys.h"
#include "model/ModelHelpers.h"
#include "platform/core/Log.h"

#include <cmath>

namespace davu {

using E = PDFFileAttachmentEmbedder;

namespace {

// Builds sound annotations from recordings, and the speaker icon they show. A recording is decoded
// to samples, wrapped in an annotation with its sound, texts and private entries, and given the
// drawn icon last. The icon can also be made alone, without any sound. A failure at any step gives
// no annotation at all, so callers never get a half-filled one.
QByteArray pt(double x, double y)
{
    return E::fixed(x, 2) + ' ' + E::fixed(y, 2);
}

} // namespace

// Asks for the same rate that annotation() writes into the sound, so that playback keeps its
// speed.
std::optional<DecodedPCM> PDFSoundEmbedder::decodePCM(const QString& path)
{
    AudioDecodeOptions options;
    options.sampleRate = sampleRate;
    options.maximumBytes = E::maximumStreamBytes;
    return AudioDecoder::decodeFirstTrack(path, options);
}

QByteArray PDFSoundEmbedder::speakerAppearance(double red, double green, double blue)
{
    QByteArray c = E::roundedIconBackground(red, green, blue, 24, 10.7448);
    c += "1 1 1 rg\n";
    // Each row is x, y, width and height. All bars are centred on y = 50 (31 + 38 / 2, 17 + 66 /
    // 2) and leave 16 free on the left and right.
    const double bars[4][4] = {{16, 31, 11, 38}, {35, 17, 11, 66}, {54, 25, 11, 50}, {73, 36, 11, 28}};
    for (const auto& b : bars)
        c += pt(b[0], b[1]) + ' ' + pt(b[2], b[3]) + " re\n";
    // One fill paints all four rectangles. The Q has no q in this method, so the background's
    // drawing must leave one open.
    c += "f\nQ\n";
    return c;
}

namespace {

// The speaker in `colorHex` (our violet when it is not a colour) as the
// annotation's appearance.
bool drawSpeaker(PdfAnnotation& a, const QString& colorHex)
{
    const QColor color = colorFromHex(colorHex).value_or(QColor(94, 92, 230));
    return a
        .setAppearanceForm(PDFSoundEmbedder::speakerAppearance(color.redF(), color.greenF(), color.blueF()),
                           QRectF(0, 0, 100, 100))
        .ok();
}

} // namespace

std::optional<PdfAnnotation> PDFSoundEmbedder::speaker(const QRectF& rect, const QString& colorHex)
{
    PdfAnnotation a = PdfAnnotation::create(QStringLiteral("Sound"), rect.normalized());
    if (a.isNull() || !a.setValue(QStringLiteral("/Name"), QStringLiteral("/Speaker")).ok()
        || !drawSpeaker(a, colorHex))
        return std::nullopt;
    return a;
}

std::optional<PdfAnnotation> PDFSoundEmbedder::annotation(const Item& item, const Decoder& decode)
{
    const std::optional<DecodedPCM> pcm = decode(item.fileURL);
    if (!pcm || pcm->samples.isEmpty())
        return std::nullopt;
    if (!pcm->completed) {
        davuLog("[PDFSound]", "Skip embedding a voice note: its recording could not be read to the end");
        return std::nullopt;
    }
    PdfAnnotation a = PdfAnnotation::create(QStringLiteral("Sound"), item.rect.normalized());
    if (a.isNull())
        return std::nullopt;
    // The format is fixed here and not taken from the decoder's result, so any decoder passed in
    // must deliver 22,050 Hz mono 16-bit samples.
    PdfSound sound;
    sound.samples = pcm->samples;
    sound.rate = sampleRate;
    sound.channels = 1;
    sound.bitsPerSample = 16;
    sound.encoding = QStringLiteral("Signed");
    // Kept to the millisecond: 3.14159 becomes 3.142.
    const double duration = std::isfinite(item.duration) ? std::round(item.duration * 1000) / 1000 : 0.0;
    // The value 4 is the annotation flag for printing. The chain stops at the first entry that
    // fails.
    const bool made = a.setValue(QStringLiteral("/F"), 4).ok() && a.setSound(sound).ok()
                      && a.setValue(QStringLiteral("/Name"), QStringLiteral("/Speaker")).ok()
                      && a.setValue(QStringLiteral("/Contents"), QStringLiteral("Voice note")).ok()
                      && a.setValue(QStringLiteral("/T"), QStringLiteral("Voice Note")).ok()
                      && a.setValue(PrivateKeys::audio, 1).ok() && a.setValue(PrivateKeys::audioDuration, duration).ok()
                      && a.setValue(PrivateKeys::audioColor, item.colorHex).ok() && drawSpeaker(a, item.colorHex);
    if (!made)
        return std::nullopt;
    return a;
}

} // namespace davu
