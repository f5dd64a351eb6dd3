/*
 * Decides whether dragged or pasted data holds a usable picture and hands it on as a file URL or a
 * decoded image. Files are matched by extension alone and are not opened here, whereas image data
 * has to decode to count. A null data pointer is treated as holding nothing throughout.
 */
#include "signatures/SignatureImageDrag.h"

#include "platform/image/ImageDecode.h"

#include <QFileInfo>
#include <QMimeData>

namespace davu {
namespace {

QList<QUrl> fileURLs(const QMimeData* data)
{
    QList<QUrl> out;
    if (!data || !data->hasUrls())
        return out;
    for (const QUrl& url : data->urls()) {
        // Web addresses are dropped, since the extension check needs a local path.
        if (url.isLocalFile())
            out.append(url);
    }
    return out;
}

bool hasAcceptedExtension(const QUrl& url)
{
    // The part after the last dot counts, so "Scan.PNG" gives "png" and is accepted.
    return signatureImageExtensions().contains(QFileInfo(url.toLocalFile()).suffix().toLower());
}

} // namespace

const QStringList& signatureImageExtensions()
{
    static const QStringList extensions = {QStringLiteral("png"),  QStringLiteral("jpg"),  QStringLiteral("jpeg"),
                                           QStringLiteral("heic"), QStringLiteral("heif"), QStringLiteral("tif"),
                                           QStringLiteral("tiff"), QStringLiteral("pdf"),  QStringLiteral("webp"),
                                           QStringLiteral("gif"),  QStringLiteral("bmp")};
    return extensions;
}

QImage imageFromMimeData(const QMimeData* data)
{
    if (!data)
        return {};
    if (data->hasImage()) {
        // The data may claim an image and still convert to a null one; the encoded formats are
        // then tried.
        const QImage image = qvariant_cast<QImage>(data->imageData());
        if (!image.isNull())
            return image;
    }
    // Encoded bytes go through our bounded decoder.
    for (const QString& format : {QStringLiteral("image/png"), QStringLiteral("image/tiff")}) {
        if (data->hasFormat(format)) {
            const QImage image = ImageDecode::readData(data->data(format));
            if (!image.isNull())
                return image;
        }
    }
    return {};
}

bool canAcceptImageDrag(const QMimeData* data)
{
    if (!data)
        return false;
    // Without URLs the image is really decoded, so a drag with broken data is refused early.
    if (!data->hasUrls())
        return !imageFromMimeData(data).isNull();
    const QList<QUrl> urls = fileURLs(data);
    if (urls.isEmpty())
        return false;
    return std::any_of(urls.begin(), urls.end(), hasAcceptedExtension);
}

bool acceptImageDrop(const QMimeData* data, const std::function<void(const QUrl&)>& onURL,
                     const std::function<void(const QImage&)>& onImage)
{
    for (const QUrl& url : fileURLs(data)) {
        if (hasAcceptedExtension(url)) {
            // The drop counts as taken even without a handler, and later files in it are ignored.
            if (onURL)
                onURL(url);
            return true;
        }
    }
    const QImage image = imageFromMimeData(data);
    if (image.isNull())
        return false;
    if (onImage)
        onImage(image);
    return true;
}

} // namespace davu
