#pragma once

#include "platform/audio/AudioDecoder.h"

#include <QByteArray>
#include <QRectF>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace davu {

// Voice notes go into a saved PDF as standard sound annotations with
// uncompressed samples (22,050 Hz, mono, 16-bit signed big-endian), appended
// as one incremental update with the raw-text scanner of
// PDFFileAttachmentEmbedder; recover reads sound annotations of any program
// back as playable audio files.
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

    // Returns the number of notes embedded; 0 leaves the file unchanged.
    static int embed(const std::vector<Item>& items, const QString& pdfPath);
    static int embed(const std::vector<Item>& items, const QString& pdfPath, const Decoder& decode);
    // The same on the bytes of a PDF in memory; `bytes` is unchanged when 0.
    static int embedInto(const std::vector<Item>& items, QByteArray& bytes, const Decoder& decode = &decodePCM);
    static std::vector<Recovered> recover(const QString& pdfPath);

    // Pieces, public for their tests.
    static std::optional<DecodedPCM> decodePCM(const QString& path);
    static QByteArray speakerAppearance(double red, double green, double blue);
    static QByteArray soundStream(const QByteArray& pcm);
    static QByteArray soundAnnotation(int64_t pageObjNum, int64_t soundObjNum, int64_t appearanceObjNum,
                                      const QString& colorHex, const QRectF& rect, double duration);
    static std::optional<double> numberValue(const QString& key, const QByteArray& text);
    static SampleEncoding sampleEncoding(const QByteArray& soundDictText);
    static const char* encodingName(SampleEncoding encoding);
    static std::optional<QString> sniffContainer(const QByteArray& bytes);
    static std::optional<QByteArray> wavFile(const QByteArray& samples, int64_t bitsPerSample, int64_t channels,
                                             int64_t rate, SampleEncoding encoding);
};

} // namespace davu
