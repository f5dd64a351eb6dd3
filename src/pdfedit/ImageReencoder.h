#pragma once

#include "pdfraw/PDFRawFile.h"
#include "pdfraw/PDFRawObject.h"

#include <QByteArray>
#include <QImage>

#include <cstdint>
#include <optional>

namespace davu {

// How an image stream is encoded.
enum class ImageFilterKind { none, flate, dct, other };

// Re-encodes one image XObject of the compressor as a JPEG sized for the
// largest size it is drawn at. Only 8-bit gray or RGB images that are
// unfiltered, Flate-compressed (with or without PNG predictors) or JPEG are
// handled; anything else, any failure and a gain under 10 % give nothing, so
// the caller keeps the stream. Sizes taken from the file are checked before
// anything is allocated.
class ImageReencoder {
public:
    static std::optional<PDFRawObject> reencodeImageStream(const PDFRawDictionary& dict, const QByteArray& data,
                                                           const PDFRawFile& file, double displayDiagonal,
                                                           double targetDPI, double jpegQuality);

    // The steps, open to tests.
    static int64_t intParameter(std::string_view key, int64_t fallback, const PDFRawFile& file,
                                const PDFRawDictionary* dict);
    static std::optional<int> imageComponentCount(const PDFRawObject* colorSpace, const PDFRawFile& file);
    static ImageFilterKind imageFilterKind(const PDFRawDictionary& dict, const PDFRawFile& file);
    // Exactly `expected` bytes of a zlib stream, or none; refuses an expected
    // size no deflate stream of this length could produce.
    static std::optional<QByteArray> zlibInflate(const QByteArray& data, int64_t expected);
    static std::optional<QByteArray> undoPNGPredictor(const QByteArray& rows, int64_t rowCount, int64_t rowWidth,
                                                      int bytesPerPixel);
    static QImage decodeRawImage(const QByteArray& data, ImageFilterKind kind, const PDFRawDictionary& dict,
                                 const PDFRawFile& file, int width, int height, int components);
    static QImage decodeDCTImage(const QByteArray& jpeg, int width, int height, int components, int maxPixelSize,
                                 bool useFullImage);
    static std::optional<QByteArray> encodeJPEG(const QImage& image, int width, int height, bool gray, double quality);

    // Width, height and component count from a JPEG's frame header.
    struct JpegInfo {
        int width = 0;
        int height = 0;
        int components = 0;
    };
    static std::optional<JpegInfo> jpegInfo(const QByteArray& jpeg);

    ImageReencoder() = delete;
};

} // namespace davu
