/*
 * Turns one PDF image stream into a smaller JPEG stream in stages, each of which can end the work
 * with an empty result. reencodeImageStream screens the dictionary, works out the target size from
 * the drawn diagonal, then sends JPEG data to decodeDCTImage and raw or Flate data to
 * decodeRawImage. Both give a QImage that encodeJPEG scales and writes. jpegInfo works at both
 * ends: it checks a source JPEG against the dictionary before decoding and the new JPEG after
 * encoding. No state is kept between calls.
 */
#include "pdfedit/ImageReencoder.h"

#include "platform/core/Deflate.h"

#include <QBuffer>
#include <QImageReader>
#include <QImageWriter>

#include <cmath>
#include <cstdlib>

namespace davu {

namespace {

// Deflate cannot expand data by more than about 1032 to 1.
constexpr int64_t maxInflateRatio = 1032;
// Beyond this many samples an image is not worth decoding here.
constexpr int64_t maxSamples = 600LL * 1000 * 1000;

// Follows one reference and returns a copy. A null pointer, a read error and a missing object all
// come back as nullopt, so callers treat them alike as an absent value.
std::optional<PDFRawObject> resolvedValue(const PDFRawFile& file, const PDFRawObject* value)
{
    if (!value)
        return std::nullopt;
    if (!value->isReference())
        return *value;
    auto r = file.object(value->reference().objNum);
    if (!r.ok() || !r.value())
        return std::nullopt;
    return *r.value();
}

// The builtin returns true on overflow, hence the negation: true here means out holds the exact
// product.
bool checkedMultiply(int64_t a, int64_t b, int64_t& out)
{
    return !__builtin_mul_overflow(a, b, &out);
}

} // namespace

// The fallback covers a null dictionary, an absent key, an unresolved reference and a value that
// is no integer, so callers pass the PDF default and need no checks of their own.
int64_t ImageReencoder::intParameter(std::string_view key, int64_t fallback, const PDFRawFile& file,
                                     const PDFRawDictionary* dict)
{
    if (!dict)
        return fallback;
    const auto it = dict->find(key);
    if (it == dict->end())
        return fallback;
    const auto value = resolvedValue(file, &it->second);
    if (!value)
        return fallback;
    return value->intValue().value_or(fallback);
}

// Gives 3 or 1, and nullopt for a space whose samples are not plain RGB or gray, such as
// DeviceCMYK or Indexed. The caller keeps the ColorSpace entry, so this count must also be that of
// the new JPEG.
std::optional<int> ImageReencoder::imageComponentCount(const PDFRawObject* colorSpace, const PDFRawFile& file)
{
    const auto cs = resolvedValue(file, colorSpace);
    if (!cs)
        return std::nullopt;
    if (cs->isName()) {
        const std::string& n = cs->name();
        if (n == "DeviceRGB" || n == "RGB")
            return 3;
        if (n == "DeviceGray" || n == "G")
            return 1;
        return std::nullopt;
    }
    if (!cs->isArray() || cs->array().empty())
        return std::nullopt;
    const auto family = resolvedValue(file, &cs->array()[0]);
    if (!family || !family->isName())
        return std::nullopt;
    if (family->name() == "CalRGB")
        return 3;
    if (family->name() == "CalGray")
        return 1;
    if (family->name() == "ICCBased" && cs->array().size() > 1) {
        const auto profile = resolvedValue(file, &cs->array()[1]);
        if (!profile)
            return std::nullopt;
        // The fallback of 0 makes a profile without N fail the test below, as does N 4 for CMYK.
        const int64_t n = intParameter("N", 0, file, profile->dictionaryOrStreamDict());
        if (n == 1 || n == 3)
            return int(n);
    }
    return std::nullopt;
}

ImageFilterKind ImageReencoder::imageFilterKind(const PDFRawDictionary& dict, const PDFRawFile& file)
{
    const auto it = dict.find("Filter");
    if (it == dict.end())
        return ImageFilterKind::none;
    const auto filter = resolvedValue(file, &it->second);
    if (!filter)
        return ImageFilterKind::none;
    std::vector<std::string> names;
    if (filter->isName()) {
        names.push_back(filter->name());
    } else if (filter->isArray()) {
        for (const PDFRawObject& e : filter->array()) {
            // Names in the array must be direct; a reference here counts as an unsupported filter.
            if (!e.isName())
                return ImageFilterKind::other;
            names.push_back(e.name());
        }
    } else if (!filter->isNull()) {
        return ImageFilterKind::other;
    }
    if (names.empty())
        return ImageFilterKind::none;
    // A chain would need its filters undone in turn, and the decoders here undo just one.
    if (names.size() > 1)
        return ImageFilterKind::other;
    if (names[0] == "FlateDecode" || names[0] == "Fl")
        return ImageFilterKind::flate;
    if (names[0] == "DCTDecode" || names[0] == "DCT")
        return ImageFilterKind::dct;
    return ImageFilterKind::other;
}

std::optional<QByteArray> ImageReencoder::zlibInflate(const QByteArray& data, int64_t expected)
{
    // Two header bytes, four checksum bytes and at least one byte of deflate data make 7 the
    // minimum.
    if (data.size() < 7 || expected < 1)
        return std::nullopt;
    int64_t bound = 0;
    // A stream of 1000 bytes can be asked for at most 1,032,000. The test has to precede
    // inflateRaw, which is handed the expected size.
    if (!checkedMultiply(int64_t(data.size()), maxInflateRatio, bound) || expected > bound)
        return std::nullopt;
    const auto b0 = uint8_t(data[0]), b1 = uint8_t(data[1]);
    // The header must name method 8 (deflate), ask for no preset dictionary and be a multiple of
    // 31 when read as a 16-bit number: 0x78 0x9C is 30876, or 31 times 996.
    if ((b0 & 0x0F) != 8 || (b1 & 0x20) || ((b0 << 8) | b1) % 31 != 0)
        return std::nullopt;
    // inflateRaw takes bare deflate data, so the two header bytes are dropped. A result of any
    // other length is refused because callers index rows by the expected size.
    auto out = Deflate::inflateRaw(data.mid(2), qsizetype(expected));
    if (!out.ok() || out.value().size() != expected)
        return std::nullopt;
    return out.value();
}

// Each input row is a filter-type byte followed by rowWidth data bytes; the output has the data
// bytes alone. Rows must be restored top to bottom and left to right, since each prediction reads
// output that is already restored.
std::optional<QByteArray> ImageReencoder::undoPNGPredictor(const QByteArray& rows, int64_t rowCount,
                                                           int64_t rowWidth, int bytesPerPixel)
{
    int64_t outSize = 0;
    // The input needs one extra byte per row: 2 rows of 300 take 602 bytes.
    if (rowCount < 1 || rowWidth < 1 || bytesPerPixel < 1 || !checkedMultiply(rowCount, rowWidth, outSize)
        || rows.size() < outSize + rowCount)
        return std::nullopt;
    QByteArray out(qsizetype(outSize), Qt::Uninitialized);
    auto* dst = reinterpret_cast<uint8_t*>(out.data());
    const auto* src = reinterpret_cast<const uint8_t*>(rows.constData());
    for (int64_t y = 0; y < rowCount; ++y) {
        const uint8_t type = src[y * (rowWidth + 1)];
        const uint8_t* in = src + y * (rowWidth + 1) + 1;
        uint8_t* row = dst + y * rowWidth;
        const uint8_t* up = y > 0 ? row - rowWidth : nullptr;
        for (int64_t x = 0; x < rowWidth; ++x) {
            // These are the same channel one pixel to the left, the byte above, and the byte above
            // left. Neighbours outside the image count as 0, which covers the first row and the
            // first pixel.
            const int a = x >= bytesPerPixel ? row[x - bytesPerPixel] : 0;
            const int b = up ? up[x] : 0;
            const int c = (up && x >= bytesPerPixel) ? up[x - bytesPerPixel] : 0;
            int predicted = 0;
            switch (type) {
            case 0: predicted = 0; break;
            case 1: predicted = a; break;
            case 2: predicted = b; break;
            case 3: predicted = (a + b) / 2; break;
            case 4: {
                // Paeth picks the neighbour nearest to a + b - c. With a = 50, b = 60 and c = 40,
                // p is 70 and the distances are 20, 10 and 30, so b is taken. Ties go to a, then
                // b; PNG fixes that order, and another would corrupt pixels.
                const int p = a + b - c;
                const int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
                predicted = (pa <= pb && pa <= pc) ? a : (pb <= pc ? b : c);
                break;
            }
            default:
                return std::nullopt;
            }
            // The sum wraps modulo 256: a stored 200 with a prediction of 100 gives 44.
            row[x] = uint8_t(in[x] + predicted);
        }
    }
    return out;
}

QImage ImageReencoder::decodeRawImage(const QByteArray& data, ImageFilterKind kind, const PDFRawDictionary& dict,
                                      const PDFRawFile& file, int width, int height, int components)
{
    int64_t rowBytes = 0, size = 0;
    // The size is capped before anything is inflated or allocated. An RGB image of 20000 x 10000
    // is exactly 600 million samples and still passes.
    if (!checkedMultiply(width, components, rowBytes) || !checkedMultiply(rowBytes, height, size) || size > maxSamples)
        return {};
    QByteArray samples;
    if (kind == ImageFilterKind::flate) {
        const PDFRawDictionary* params = nullptr;
        // Owns the dictionary that params points into, so it must outlive every use of params.
        std::optional<PDFRawObject> holder;
        if (const auto it = dict.find("DecodeParms"); it != dict.end()) {
            holder = resolvedValue(file, &it->second);
            // DecodeParms may be an array parallel to Filter; with a single filter, its first
            // entry applies.
            if (holder && holder->isArray() && !holder->array().empty())
                holder = resolvedValue(file, &holder->array()[0]);
            if (holder)
                params = holder->dictionaryOrStreamDict();
        }
        const int64_t predictor = intParameter("Predictor", 1, file, params);
        if (predictor == 1) {
            auto out = zlibInflate(data, size);
            if (!out)
                return {};
            samples = *out;
        } else if (predictor >= 10) {
            // All values from 10 up mean PNG rows, where each row's own type byte selects the
            // filter. The fallbacks are the PDF defaults, so a missing Columns reads as 1 and
            // refuses any wider image.
            if (intParameter("Colors", 1, file, params) != components
                || intParameter("BitsPerComponent", 8, file, params) != 8
                || intParameter("Columns", 1, file, params) != width)
                return {};
            auto predicted = zlibInflate(data, (rowBytes + 1) * height);
            if (!predicted)
                return {};
            auto out = undoPNGPredictor(*predicted, height, rowBytes, components);
            if (!out)
                return {};
            samples = *out;
        } else {
            // Values such as 2, TIFF prediction, have no decoder here.
            return {};
        }
    } else if (kind == ImageFilterKind::none) {
        // Surplus bytes after the last row are cut off; missing ones are a failure.
        if (data.size() < size)
            return {};
        samples = data.left(qsizetype(size));
    } else {
        return {};
    }
    QImage image(width, height, components == 3 ? QImage::Format_RGB888 : QImage::Format_Grayscale8);
    if (image.isNull())
        return {};
    // QImage aligns scan lines to 4 bytes, so rows are copied singly: 5 RGB pixels take 15 bytes
    // in samples but 16 in the image.
    for (int y = 0; y < height; ++y)
        std::memcpy(image.scanLine(y), samples.constData() + int64_t(y) * rowBytes, size_t(rowBytes));
    return image;
}

// Walks the marker segments to the first frame header without decoding any pixels.
std::optional<ImageReencoder::JpegInfo> ImageReencoder::jpegInfo(const QByteArray& jpeg)
{
    const auto* p = reinterpret_cast<const uint8_t*>(jpeg.constData());
    const qsizetype n = jpeg.size();
    if (n < 4 || p[0] != 0xFF || p[1] != 0xD8)
        return std::nullopt;
    qsizetype i = 2;
    while (i + 4 <= n) {
        if (p[i] != 0xFF)
            return std::nullopt;
        const uint8_t marker = p[i + 1];
        // Extra 0xFF fill bytes may stand before a marker code, so move on by one byte and look
        // again.
        if (marker == 0xFF) {
            ++i;
            continue;
        }
        // SOI, the restart markers and TEM stand alone, with no length field to skip by.
        if (marker == 0xD8 || (marker >= 0xD0 && marker <= 0xD7) || marker == 0x01) {
            i += 2;
            continue;
        }
        // The length counts its own two bytes but not the marker. A segment at offset 2 with
        // length 16 therefore leads to offset 20.
        const int length = (p[i + 2] << 8) | p[i + 3];
        if (length < 2)
            return std::nullopt;
        // C4 (Huffman tables), C8 (reserved) and CC (arithmetic coding conditions) share the range
        // but are no frame headers.
        const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frame) {
            if (i + 10 > n)
                return std::nullopt;
            // Height is stored before width, after the marker, the length and one precision byte.
            return JpegInfo{(p[i + 7] << 8) | p[i + 8], (p[i + 5] << 8) | p[i + 6], p[i + 9]};
        }
        i += 2 + length;
    }
    return std::nullopt;
}

QImage ImageReencoder::decodeDCTImage(const QByteArray& jpeg, int width, int height, int components,
                                      int maxPixelSize, bool useFullImage)
{
    const auto info = jpegInfo(jpeg);
    // The target size and the kept color space both rest on the dictionary, so a JPEG that
    // disagrees with it is refused.
    if (!info || info->width != width || info->height != height || info->components != components)
        return {};
    QBuffer buffer;
    buffer.setData(jpeg);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "jpeg");
    // PDF draws the raster as stored, so an EXIF orientation must not turn it.
    reader.setAutoTransform(false);
    if (!useFullImage && maxPixelSize > 0) {
        // Decoded straight at the smaller size, not decoded whole and scaled.
        const double scale = double(maxPixelSize) / std::max(width, height);
        // The longer side becomes maxPixelSize: 3000 x 4000 with 880 gives a scale of 0.22 and 660
        // x 880. A scale of 1 or more is ignored, so nothing is enlarged.
        if (scale < 1)
            reader.setScaledSize(QSize(std::max(1, int(std::lround(width * scale))),
                                       std::max(1, int(std::lround(height * scale)))));
    }
    QImage image = reader.read();
    if (image.isNull())
        return {};
    return image;
}

std::optional<QByteArray> ImageReencoder::encodeJPEG(const QImage& image, int width, int height, bool gray,
                                                     double quality)
{
    if (image.isNull() || width < 1 || height < 1)
        return std::nullopt;
    // Both sides come from one scale and differ from it only by rounding, so the aspect ratio can
    // be ignored.
    QImage scaled = image.size() == QSize(width, height)
        ? image
        : image.scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    scaled = scaled.convertToFormat(gray ? QImage::Format_Grayscale8 : QImage::Format_RGB32);
    if (scaled.isNull())
        return std::nullopt;
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(std::clamp(int(std::lround(quality * 100)), 0, 100));
    // Optimised Huffman tables: the same pixels in fewer bytes.
    writer.setOptimizedWrite(true);
    if (!writer.write(scaled))
        return std::nullopt;
    // The new dictionary will declare this size and keep the old color space, so the written
    // header must agree with both.
    const auto info = jpegInfo(out);
    if (!info || info->components != (gray ? 1 : 3) || info->width != width || info->height != height)
        return std::nullopt;
    return out;
}

std::optional<PDFRawObject> ImageReencoder::reencodeImageStream(const PDFRawDictionary& dict, const QByteArray& data,
                                                                const PDFRawFile& file, double displayDiagonal,
                                                                double targetDPI, double jpegQuality)
{
    if (data.size() < 4096 || dict.empty())
        return std::nullopt;
    // A stencil mask holds 1-bit paint or no-paint samples, which JPEG cannot store.
    if (const auto it = dict.find("ImageMask"); it != dict.end()) {
        const auto mask = resolvedValue(file, &it->second);
        if (mask && mask->isBool() && mask->boolValue())
            return std::nullopt;
    }
    if (dict.count("Decode") || dict.count("SMaskInData") || dict.count("F"))
        return std::nullopt;
    // A direct Mask is a color-key array that matches exact sample values, and lossy coding would
    // shift them. A mask stream is a separate object stretched over the same area, so it still
    // fits a resized image.
    if (const auto it = dict.find("Mask"); it != dict.end() && !it->second.isReference())
        return std::nullopt;
    auto number = [&](std::string_view key) -> std::optional<int64_t> {
        const auto it = dict.find(key);
        if (it == dict.end())
            return std::nullopt;
        const auto v = resolvedValue(file, &it->second);
        return v ? v->intValue() : std::nullopt;
    };
    const auto w = number("Width"), h = number("Height"), bpc = number("BitsPerComponent");
    // The upper limits keep the int casts below in range. A missing BitsPerComponent is an empty
    // optional, which is unequal to 8 and so refused too.
    if (!w || !h || *w < 1 || *h < 1 || *w > 1'000'000 || *h > 1'000'000 || bpc != 8)
        return std::nullopt;
    const auto cs = dict.find("ColorSpace");
    const auto components = imageComponentCount(cs == dict.end() ? nullptr : &cs->second, file);
    if (!components)
        return std::nullopt;
    const ImageFilterKind kind = imageFilterKind(dict, file);
    if (kind == ImageFilterKind::other)
        return std::nullopt;

    const int W = int(*w), H = int(*h);
    // Pixels needed along the drawn diagonal, over pixels present. A 3000 x 4000 image (diagonal
    // 5000) drawn 720 points across at 110 DPI needs 1100, so r is 0.22 and the new size 660 x
    // 880. From 0.85 up the size is kept and only the encoding changes.
    const double r = (displayDiagonal / 72.0 * targetDPI) / std::hypot(double(W), double(H));
    const double s = r < 0.85 ? r : 1.0;
    const int newW = std::max(1, int(std::round(s * W)));
    const int newH = std::max(1, int(std::round(s * H)));

    QImage image;
    if (kind == ImageFilterKind::dct) {
        image = s < 1 ? decodeDCTImage(data, W, H, *components, std::max(newW, newH), false)
                      : decodeDCTImage(data, W, H, *components, 0, true);
    } else {
        image = decodeRawImage(data, kind, dict, file, W, H, *components);
    }
    if (image.isNull())
        return std::nullopt;
    const auto jpeg = encodeJPEG(image, newW, newH, *components == 1, jpegQuality);
    if (!jpeg || double(jpeg->size()) >= 0.9 * double(data.size()))
        return std::nullopt;

    // The copy keeps entries such as ColorSpace and SMask. Those erased describe the old bytes and
    // would make a reader decode the JPEG wrongly.
    PDFRawDictionary out = dict;
    out.erase("Filter");
    out.erase("DecodeParms");
    out.erase("Length");
    out.erase("DL");
    out.insert_or_assign("Filter", PDFRawObject::makeName("DCTDecode"));
    out.insert_or_assign("Width", PDFRawObject::makeInteger(newW));
    out.insert_or_assign("Height", PDFRawObject::makeInteger(newH));
    out.insert_or_assign("BitsPerComponent", PDFRawObject::makeInteger(8));
    return PDFRawObject::makeStream(std::move(out), *jpeg);
}

} // namespace davu
