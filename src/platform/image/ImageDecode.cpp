#include "platform/image/ImageDecode.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>

#include <libheif/heif.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace davu::ImageDecode {
namespace {

QImage fitLongSide(QImage image, int maxPixelSize)
{
    if (image.isNull() || maxPixelSize <= 0)
        return image;
    const int longSide = std::max(image.width(), image.height());
    if (longSide <= maxPixelSize)
        return image;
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
        if (qint64(stored.width()) * stored.height() > maxSourcePixels)
            return {};
        const int longSide = std::max(stored.width(), stored.height());
        if (options.maxPixelSize > 0 && longSide > options.maxPixelSize) {
            const double scale = double(options.maxPixelSize) / longSide;
            reader.setScaledSize(QSize(std::max(1, int(std::lround(stored.width() * scale))),
                                       std::max(1, int(std::lround(stored.height() * scale)))));
        }
    }
    QImage image = reader.read();
    if (image.isNull())
        return {};
    if (qint64(image.width()) * image.height() > maxSourcePixels)
        return {};
    return fitLongSide(std::move(image), options.maxPixelSize);
}

struct HeifContextDeleter {
    void operator()(heif_context* c) const { heif_context_free(c); }
};
struct HeifHandleDeleter {
    void operator()(heif_image_handle* h) const { heif_image_handle_release(h); }
};
struct HeifImageDeleter {
    void operator()(heif_image* i) const { heif_image_release(i); }
};

QImage readHeif(const QByteArray& bytes, const Options& options)
{
    std::unique_ptr<heif_context, HeifContextDeleter> context(heif_context_alloc());
    if (!context)
        return {};
    // Refuse absurd dimensions before libheif allocates anything for them.
    heif_context_set_maximum_image_size_limit(context.get(), 65535);
    heif_error error = heif_context_read_from_memory_without_copy(context.get(), bytes.constData(),
                                                                   size_t(bytes.size()), nullptr);
    if (error.code != heif_error_Ok)
        return {};
    heif_image_handle* rawHandle = nullptr;
    error = heif_context_get_primary_image_handle(context.get(), &rawHandle);
    if (error.code != heif_error_Ok || !rawHandle)
        return {};
    std::unique_ptr<heif_image_handle, HeifHandleDeleter> handle(rawHandle);
    const int width = heif_image_handle_get_width(handle.get());
    const int height = heif_image_handle_get_height(handle.get());
    if (width <= 0 || height <= 0 || qint64(width) * height > maxSourcePixels)
        return {};
    heif_image* rawImage = nullptr;
    error = heif_decode_image(handle.get(), &rawImage, heif_colorspace_RGB, heif_chroma_interleaved_RGBA, nullptr);
    if (error.code != heif_error_Ok || !rawImage)
        return {};
    std::unique_ptr<heif_image, HeifImageDeleter> image(rawImage);
    int stride = 0;
    const uint8_t* plane = heif_image_get_plane_readonly(image.get(), heif_channel_interleaved, &stride);
    const int w = heif_image_get_width(image.get(), heif_channel_interleaved);
    const int h = heif_image_get_height(image.get(), heif_channel_interleaved);
    if (!plane || w <= 0 || h <= 0 || stride < w * 4)
        return {};
    QImage out(w, h, QImage::Format_RGBA8888);
    if (out.isNull())
        return {};
    for (int y = 0; y < h; ++y)
        std::copy_n(plane + qint64(y) * stride, size_t(w) * 4, out.scanLine(y));
    return fitLongSide(std::move(out), options.maxPixelSize);
}

} // namespace

bool looksLikeHeif(const QByteArray& head)
{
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
