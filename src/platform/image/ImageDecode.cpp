/*
 * Reads pictures from a file or from memory under a pixel cap and an optional long-side limit.
 * Both entry points look at the first 12 bytes and send HEIF data to the separately loaded decoder
 * module, the rest to QImageReader. The two paths end in fitLongSide, which shrinks whatever is
 * still too large. A failure comes back as a null image.
 */
#include "platform/image/ImageDecode.h"

#include "platform/core/PlatformModule.h"
#include "platform/image/HeifDecoder.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>


#include <algorithm>
#include <cmath>

namespace davu::ImageDecode {
namespace {

QImage fitLongSide(QImage image, int maxPixelSize)
{
    if (image.isNull() || maxPixelSize <= 0)
        return image;
    const int longSide = std::max(image.width(), image.height());
    if (longSide <= maxPixelSize)
        return image;
    // With a limit of 1000, 4000 × 3000 scales by 0.25 to 1000 × 750. The minimum of 1 matters for
    // thin strips: 10000 × 2 at a limit of 100 would otherwise round to a height of 0.
    const double scale = double(maxPixelSize) / longSide;
    const QSize size(std::max(1, int(std::lround(image.width() * scale))),
                     std::max(1, int(std::lround(image.height() * scale))));
    return image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

QImage readWithQt(QImageReader& reader, const Options& options)
{
    reader.setAutoTransform(true);
    // The reader's own allocation guard, in megabytes, matched to our pixel cap.
    reader.setAllocationLimit(int(maxSourcePixels * 4 / (1024 * 1024)) + 1);
    const QSize stored = reader.size();
    if (stored.isValid()) {
        // The product is taken in 64 bits, as two large int sides could overflow.
        if (qint64(stored.width()) * stored.height() > maxSourcePixels)
            return {};
        const int longSide = std::max(stored.width(), stored.height());
        if (options.maxPixelSize > 0 && longSide > options.maxPixelSize) {
            const double scale = double(options.maxPixelSize) / longSide;
            // Lets the reader scale while decoding, which can spare a full-size image. The size is
            // in stored orientation; a quarter turn applied afterwards swaps the sides but leaves
            // the long side unchanged.
            reader.setScaledSize(QSize(std::max(1, int(std::lround(stored.width() * scale))),
                                       std::max(1, int(std::lround(stored.height() * scale)))));
        }
    }
    QImage image = reader.read();
    if (image.isNull())
        return {};
    // Needed for formats whose reader reports no size up front, where the check above was skipped.
    if (qint64(image.width()) * image.height() > maxSourcePixels)
        return {};
    return fitLongSide(std::move(image), options.maxPixelSize);
}

QImage readHeif(const QByteArray& bytes, const Options& options)
{
    HeifDecoder* decoder = PlatformModule::api<HeifDecoder>(HeifDecoder::module, HeifDecoder::entry);
    if (!decoder)
        return {};
    return fitLongSide(decoder->decode(bytes, maxSourcePixels), options.maxPixelSize);
}

} // namespace

bool looksLikeHeif(const QByteArray& head)
{
    // A HEIF file opens with a box: four bytes of length, "ftyp", then the four-byte major brand.
    // The compatible brands that follow are not consulted.
    if (head.size() < 12 || head.mid(4, 4) != "ftyp")
        return false;
    static const char* const brands[] = {"heic", "heix", "hevc", "hevx", "heim", "heis", "mif1", "msf1", "avif"};
    const QByteArray brand = head.mid(8, 4);
    return std::any_of(std::begin(brands), std::end(brands), [&](const char* b) { return brand == b; });
}

QImage readData(const QByteArray& bytes, const Options& options)
{
    if (bytes.isEmpty())
        return {};
    if (looksLikeHeif(bytes.left(12)))
        return readHeif(bytes, options);
    QBuffer buffer;
    buffer.setData(bytes);
    if (!buffer.open(QIODevice::ReadOnly))
        return {};
    QImageReader reader(&buffer);
    return readWithQt(reader, options);
}

QImage readFile(const QString& path, const Options& options)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // peek leaves the position at the start, so readAll or the image reader still sees the whole
    // file.
    const QByteArray head = file.peek(12);
    if (looksLikeHeif(head)) {
        // HEIF boxes are read from memory; a file far larger than any photo is refused.
        constexpr qint64 maxHeifBytes = 512LL * 1024 * 1024;
        if (file.size() > maxHeifBytes)
            return {};
        return readHeif(file.readAll(), options);
    }
    QImageReader reader(&file);
    return readWithQt(reader, options);
}

} // namespace davu::ImageDecode
