#include "model/ImageStorageService.h"

#include "model/PendingPictures.h"
#include "model/StoreFolders.h"
#include "platform/core/Paths.h"

namespace davu {

QString ImageStorageService::storageDirectory() const
{
    return StoreFolders::folder(folderName);
}

std::optional<QString> ImageStorageService::pathForName(const QString& fileName) const
{
    return Paths::joinBareFileName(storageDirectory(), fileName);
}

void ImageStorageService::cacheImage(const QString& fileName, const QImage& image)
{
    if (image.isNull())
        return;
    const std::lock_guard lock(m_cacheLock);
    imageCache.insert(fileName, new QImage(image), std::max<qsizetype>(1, image.sizeInBytes()));
}

std::optional<QImage> ImageStorageService::loadImage(const QString& fileName)
{
    {
        // A copy taken under the lock: another thread's insert may evict it.
        const std::lock_guard lock(m_cacheLock);
        if (const QImage* hit = imageCache.object(fileName))
            return *hit;
    }
    const auto path = pathForName(fileName);
    if (!path)
        return std::nullopt;
    // A picture promised by a read of other programs' drawings is made by
    // the first who asks for it.
    if (PendingPictures::isPending(fileName)) {
        if (std::optional<QImage> made = PendingPictures::make(fileName, *this))
            return made;
        // Still promised: handed to a worker that may be writing its file
        // now. Read half written, it would show torn; the asker is told
        // once it is made.
        if (PendingPictures::isPending(fileName))
            return std::nullopt;
    }
    QImage image(*path);
    if (image.isNull())
        return std::nullopt;
    const qsizetype cost = std::max<qsizetype>(1, image.sizeInBytes());
    const std::lock_guard lock(m_cacheLock);
    imageCache.insert(fileName, new QImage(image), cost);
    return image;
}

} // namespace davu
