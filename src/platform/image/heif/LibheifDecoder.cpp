// The HEIF module: HEIC and HEIF pictures through libheif.
#include "platform/image/HeifDecoder.h"
#include "platform/core/PlatformModule.h"

#include <libheif/heif.h>

#include <algorithm>
#include <memory>

namespace davu {

namespace {

// These deleters let unique_ptr release libheif's C objects on each early return in decode.
struct HeifContextDeleter {
    void operator()(heif_context* c) const { heif_context_free(c); }
};
struct HeifHandleDeleter {
    void operator()(heif_image_handle* h) const { heif_image_handle_release(h); }
};
struct HeifImageDeleter {
    void operator()(heif_image* i) const { heif_image_release(i); }
};

class LibheifDecoder : public HeifDecoder {
public:
    QImage decode(const QByteArray& bytes, qint64 maxPixels) override
    {
        // Declared before the handle and the image, so it is destroyed after them.
        std::unique_ptr<heif_context, HeifContextDeleter> context(heif_context_alloc());
        if (!context)
            return {};
        // Refuse absurd dimensions before libheif allocates anything for them.
        heif_context_set_maximum_image_size_limit(context.get(), 65535);
        // libheif reads straight from the caller's bytes here, so they must stay alive and
        // unchanged as long as the context does; both last for this call.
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
        // The side limit alone is not enough: 65535 × 65535 is over four billion pixels, which
        // also overflows int, hence the 64-bit product. A picture of exactly maxPixels passes.
        if (width <= 0 || height <= 0 || qint64(width) * height > maxPixels)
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
        // A row needs four bytes per pixel; a shorter stride would make the copy below read past
        // its row.
        if (!plane || w <= 0 || h <= 0 || stride < w * 4)
            return {};
        QImage out(w, h, QImage::Format_RGBA8888);
        if (out.isNull())
            return {};
        // Copied row by row because libheif may pad its rows. At a width of 100, 400 bytes are
        // copied even if the stride is 416. The copy also lets the result outlive the libheif
        // image, which is released on return.
        for (int y = 0; y < h; ++y)
            std::copy_n(plane + qint64(y) * stride, size_t(w) * 4, out.scanLine(y));
        return out;
    }
};

} // namespace

} // namespace davu

// The first name must stay equal to HeifDecoder::entry, which callers use to look up the decoder.
DAVU_MODULE_ENTRY(davuHeifDecoder, davu::HeifDecoder, davu::LibheifDecoder)
