#pragma once

#include <QCache>
#include <QImage>
#include <QString>

#include <mutex>
#include <optional>

namespace davu {

// PNG files of placed images, image signatures and chart renderings, under
// Documents/PDFAnnotationImages. Stored names are bare file names; anything else is
// treated as a missing file. Safe to use from any thread: thumbnails, exports
// and the editor draw and write images at the same time.
class ImageStorageService {
public:
    static constexpr const char* folderName = "PDFAnnotationImages";
    QString storageDirectory() const;
    // The image, cached by name after the first successful load; a picture
    // still promised (PendingPictures) is made here first.
    std::optional<QImage> loadImage(const QString& fileName);
    // Puts a picture just written under `fileName` into the cache.
    void cacheImage(const QString& fileName, const QImage& image);
    // folder / name for a bare name; none otherwise.
    std::optional<QString> pathForName(const QString& fileName) const;

private:
    std::mutex m_cacheLock;
    QCache<QString, QImage> imageCache{1 << 30};
};

} // namespace davu
