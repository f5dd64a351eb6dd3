/*
 * Collects the Sound and FileAttachment annotations of a document and turns each one that decodes
 * into a record of its bytes, place, page and colour. The work runs in two passes: the first
 * gathers candidates and counts how often each annotation object is listed, the second hands those
 * listed once to readSound or readFile. Both readers take their data through the size-capped
 * decoded and their colour through colorOr. A reader that returns nothing leaves its annotation
 * out of the result, which is how the caller knows to keep it in the document.
 */
#include "interchange/NativeMediaReader.h"

#include "interchange/NativePDFAnnotationConverter_Import.h"
#include "interchange/PrivateKeys.h"
#include "interchange/ShownPlacement.h"
#include "platform/core/Log.h"
#include "platform/pdf/PdfObject.h"
#include "platform/pdf/PdfPage.h"

#include <QHash>

#include <cmath>

namespace davu::NativeMediaReader {

namespace {

using Embedder = PDFFileAttachmentEmbedder;

// The names are matched exactly, case included; a missing /E or any other name counts as raw
// samples.
PDFSoundEmbedder::SampleEncoding encodingOf(const PdfObject& sound)
{
    const QString name = sound.get(u"E").toName().value_or(QString());
    if (name == QLatin1String("muLaw"))
        return PDFSoundEmbedder::SampleEncoding::muLaw;
    if (name == QLatin1String("ALaw"))
        return PDFSoundEmbedder::SampleEncoding::aLaw;
    if (name == QLatin1String("Signed"))
        return PDFSoundEmbedder::SampleEncoding::signed_;
    return PDFSoundEmbedder::SampleEncoding::raw;
}

// Our own colour key wins over the annotation's standard colour, and `fallback` is used only when
// neither gives one.
QString colorOr(const PdfAnnotation& annotation, QLatin1StringView privateKey, const QString& fallback)
{
    const QVariant own = annotation.value(privateKey);
    // The type is checked first because toString would also turn a number into text and pass it
    // off as a colour.
    if (own.typeId() == QMetaType::QString && !own.toString().isEmpty())
        return own.toString();
    return NativePDFAnnotationConverter::colorHex(annotation, fallback);
}

// The decoded data of a stream, nothing when it is not one, does not decode
// or is larger than `cap`.
std::optional<QByteArray> decoded(const PdfObject& stream, qsizetype cap)
{
    if (!stream.isStream())
        return std::nullopt;
    PdfResult<PdfStreamData> data = stream.streamData(cap);
    // Empty data counts as a failure too, so a zero-byte recording or file is never taken out of
    // the document.
    if (!data.ok() || data.value().data.isEmpty())
        return std::nullopt;
    return data.value().data;
}

} // namespace

QRectF shownRect(const PdfAnnotation& annotation, const PdfPage& page)
{
    return ShownPlacement::placedRect(annotation, page);
}

std::optional<PDFSoundEmbedder::Recovered> readSound(const PdfAnnotation& annotation, int pageIndex)
{
    const PdfObject dict = PdfObject::annotationDictionary(annotation);
    const PdfObject sound = dict.get(u"Sound");
    const std::optional<QByteArray> samples = decoded(sound, Embedder::maximumStreamBytes);
    if (!samples)
        return std::nullopt;
    PDFSoundEmbedder::Recovered r;
    r.pageIndex = pageIndex;
    // The rectangle depends on the page the annotation sits on, so this must run before the
    // annotation is taken off it.
    r.rect = shownRect(annotation, annotation.page());
    r.colorHex = colorOr(annotation, PrivateKeys::audioColor, QStringLiteral("#5E5CE6"));
    const double rate = sound.get(u"R").toNumber().value_or(PDFSoundEmbedder::sampleRate);
    // Written as a negation so that NaN is refused as well. The limit lies just under the largest
    // qint64 (about 9.22e18), which keeps the cast below defined.
    if (!(std::fabs(rate) < 9.2e18))
        return std::nullopt;
    // The fraction is cut off: 22050.7 becomes 22050, and 0.5 becomes 0, which the raw branch
    // refuses.
    const qint64 R = qint64(rate);
    // Zero or negative channel counts become 1, so the frame size below is never multiplied by
    // zero.
    const qint64 C = std::max<qint64>(1, sound.get(u"C").toInteger().value_or(1));
    const qint64 B = sound.get(u"B").toInteger().value_or(16);
    // Our own notes, and streams that declare their sample format, hold raw
    // samples that must not be sniffed (0xFF 0xEx is also a quiet sample).
    const bool declaredRaw = dict.get(u"VexaAudio").isNumber()
                             || (sound.get(u"B").isNumber() && sound.get(u"E").isName());
    const std::optional<QString> container = declaredRaw ? std::nullopt : PDFSoundEmbedder::sniffContainer(*samples);
    if (container) {
        // A recording that is already an audio file is kept byte for byte; rate, channels and
        // encoding are not applied to it.
        r.audioBytes = *samples;
        r.ext = *container;
    } else {
        // Only raw samples need a usable rate, since it goes into the WAV header; a container with
        // a bad /R is still read.
        if (R < 1)
            return std::nullopt;
        const std::optional<QByteArray> wav = PDFSoundEmbedder::wavFile(*samples, B, C, R, encodingOf(sound));
        if (!wav)
            return std::nullopt;
        r.audioBytes = *wav;
        r.ext = QStringLiteral("wav");
    }
    // -1 stands for a missing duration, and a negative stored one is treated the same way; a
    // stored 0 is accepted.
    const double stored = dict.get(u"VexaAudioDur").toNumber().value_or(-1);
    if (stored >= 0) {
        r.duration = stored;
    } else if (r.ext == u"wav" && R >= 1) {
        // With 16 bits and 2 channels a frame is 2 * 2 = 4 bytes, so 176400 bytes at 44100 last
        // one second. The integer division gives 0 for B below 8, and the floor of 1 keeps the
        // divisor above zero.
        const double frameBytes = std::max(1.0, double(B / 8) * double(C));
        r.duration = double(samples->size()) / (frameBytes * double(R));
    }
    return r;
}

std::optional<PDFFileAttachmentEmbedder::Recovered> readFile(const PdfAnnotation& annotation, int pageIndex)
{
    const PdfObject spec = PdfObject::annotationDictionary(annotation).get(u"FS");
    // A file specification that is only a name points outside the PDF:
    // there is nothing to take out, so the annotation stays as it is.
    if (!spec.isDictionary())
        return std::nullopt;
    const PdfObject embedded = spec.get(u"EF");
    // The stream under /UF is preferred, and /F is tried when that one is not a stream.
    PdfObject stream = embedded.get(u"UF");
    if (!stream.isStream())
        stream = embedded.get(u"F");
    const std::optional<QByteArray> bytes = decoded(stream, Embedder::maximumAttachmentBytes);
    if (!bytes)
        return std::nullopt;
    PDFFileAttachmentEmbedder::Recovered r;
    r.pageIndex = pageIndex;
    r.rect = shownRect(annotation, annotation.page());
    r.bytes = *bytes;
    // The name is looked up in the same order, apart from which stream was used; an empty result
    // becomes "attachment".
    const QString name = spec.get(u"UF").toText().value_or(spec.get(u"F").toText().value_or(QString()));
    r.displayName = Embedder::bareFileName(name.isEmpty() ? QStringLiteral("attachment") : name,
                                           QStringLiteral("attachment"));
    r.colorHex = colorOr(annotation, PrivateKeys::fileColor, QStringLiteral("#0A84FF"));
    return r;
}

Media read(const PdfDocument& document)
{
    Media media;
    if (document.isNull())
        return media;
    std::vector<std::pair<int, PdfAnnotation>> candidates;
    // How many times each annotation object is listed, by object number. The count has to be
    // complete before anything is read, because the second listing may be on a later page.
    QHash<int, int> listings;
    for (const int i : document.pagesWithAnnotations()) {
        const PdfPage page = document.page(i);
        for (const PdfAnnotation& a : page.annotations()) {
            const QString type = a.type();
            if (type != QLatin1String("Sound") && type != QLatin1String("FileAttachment"))
                continue;
            ++listings[PdfObject::annotationDictionary(a).objectNumber()];
            candidates.emplace_back(i, a);
        }
    }
    for (const auto& [page, a] : candidates) {
        // An object listed on pages 0 and 3 counts 2, so both of its candidates are skipped, not
        // just the second.
        if (listings.value(PdfObject::annotationDictionary(a).objectNumber()) > 1)
            continue;
        if (a.type() == QLatin1String("Sound")) {
            if (auto sound = readSound(a, page))
                media.sounds.push_back({a, std::move(*sound)});
        } else if (auto file = readFile(a, page)) {
            media.files.push_back({a, std::move(*file)});
        }
    }
    if (!media.sounds.empty() || !media.files.empty())
        davuLog("[PDFAnnotation]", "Read %d sound and %d file attachment annotation(s)", int(media.sounds.size()),
                int(media.files.size()));
    return media;
}

} // namespace davu::NativeMediaReader
