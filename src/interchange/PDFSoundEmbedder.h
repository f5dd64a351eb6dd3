#pragma once

#include "platform/audio/AudioDecoder.h"
#include "platform/pdf/PdfAnnotation.h"

#include <QByteArray>
#include <QRectF>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>

namespace davu {

// Voice notes go into a document as standard sound annotations with
// uncompressed samples (22,050 Hz, mono, 16-bit signed big-endian) and a
// speaker icon, built as objects of the document so that its own write
// stores them. Sound annotations of any program are read back
// (NativeMediaReader) as playable audio files made here.
class PDFSoundEmbedder {
public:
    PDFSoundEmbedder() = delete;

    struct Item {
        int pageIndex = 0;
        QRectF rect;     // page space, points
        QString fileURL; // local path of the recording
        QString colorHex;
        double duration = 0; // seconds
    };

    struct Recovered {
        int pageIndex = 0;
        QRectF rect;
        QByteArray audioBytes; // a complete audio file
        QString ext;           // "wav", "aiff", "m4a", "ogg" or "mp3"
        double duration = 0;   // seconds; 0 when unknown
        QString colorHex;
    };

    enum class SampleEncoding { signed_, raw, muLaw, aLaw };

    static constexpr int sampleRate = 22050;

    // Decodes a recording to the embedded sample format.
    using Decoder = std::function<std::optional<DecodedPCM>(const QString& path)>;

    // The sound annotation of `item`, not yet on a page; none when the
    // recording cannot be decoded, or not to its end (a note cut short would
    // play as if it were whole: it stays in the sidecar only).
    static std::optional<PdfAnnotation> annotation(const Item& item, const Decoder& decode = &decodePCM);
    // The icon alone: a sound annotation over `rect`, not yet on a page,
    // showing the speaker in `colorHex`, without a sound or any other entry.
    // A changed voice note of another program is drawn so and keeps its own
    // sound and entries.
    static std::optional<PdfAnnotation> speaker(const QRectF& rect, const QString& colorHex);

    // Pieces, public for their tests.
    static std::optional<DecodedPCM> decodePCM(const QString& path);
    // The speaker icon's drawing in a 100 × 100 box.
    static QByteArray speakerAppearance(double red, double green, double blue);
    static const char* encodingName(SampleEncoding encoding);
    static std::optional<QString> sniffContainer(const QByteArray& bytes);
    static std::optional<QByteArray> wavFile(const QByteArray& samples, int64_t bitsPerSample, int64_t channels,
                                             int64_t rate, SampleEncoding encoding);
};

} // namespace davu
