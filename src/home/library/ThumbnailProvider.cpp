#include "home/library/ThumbnailProvider.h"

#include "home/library/FileTypeStyle.h"
#include "platform/core/Dispatch.h"
#include "platform/pdf/PdfDocument.h"
#include "platform/pdf/PdfPage.h"

#include <QCoreApplication>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImageReader>
#include <QPointer>
#include <QScreen>

namespace davu {

namespace {
// About 160 thumbnails at 400 x 496 pixels.
constexpr qsizetype cacheBytes = 128 * 1024 * 1024;

qsizetype costOf(const QImage& image) { return std::max<qsizetype>(1, image.sizeInBytes()); }

QSize pixelSize()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    const qreal scale = screen ? screen->devicePixelRatio() : 2.0;
    return QSize(int(ThumbnailProvider::pointSize.width() * scale),
                 int(ThumbnailProvider::pointSize.height() * scale));
}
} // namespace

ThumbnailProvider::ThumbnailProvider(QObject* parent) : QObject(parent), m_cache(cacheBytes)
{
    // Few at a time: scrolling through thousands of files must not starve the
    // rest of the program.
    m_pool.setMaxThreadCount(2);
}

ThumbnailProvider& ThumbnailProvider::shared()
{
    static auto* provider = [] {
        auto* made = new ThumbnailProvider;
        // Thumbnails still being drawn when the application goes would use
        // the PDF engine after it is gone: the queue is emptied and waited for.
        qAddPostRoutine([] {
            shared().m_pool.clear();
            shared().m_pool.waitForDone();
        });
        return made;
    }();
    return *provider;
}

std::optional<QImage> ThumbnailProvider::cached(const QString& path) const
{
    if (const QImage* image = m_cache.object(path))
        return *image;
    return std::nullopt;
}

QImage ThumbnailProvider::imageOrIcon(const QString& path) const
{
    if (auto image = cached(path))
        return *image;
    // The desktop's icon depends on the type only; finding it reads the theme,
    // so it is looked up once per extension.
    const QFileInfo info(path);
    const QString type = info.suffix().toLower();
    auto it = m_typeIcons.find(type);
    if (it == m_typeIcons.end()) {
        static QFileIconProvider icons;
        it = m_typeIcons.insert(type, icons.icon(info).pixmap(QSize(128, 128)).toImage());
    }
    return *it;
}

void ThumbnailProvider::storeThumbnail(const std::optional<QImage>& image, const QString& path)
{
    QImage stored = image && !image->isNull() ? *image : imageOrIcon(path);
    m_cache.insert(path, new QImage(stored), costOf(stored));
}

void ThumbnailProvider::request(const QString& path, QObject* receiver, std::function<void(const QImage&)> done,
                                Ticket ticket)
{
    ++m_requests;
    QPointer<ThumbnailProvider> self(this);
    QPointer<QObject> target(receiver);
    const QSize pixels = pixelSize();
    const quint64 issued = ticket ? ticket->load() : 0;
    m_pool.start([self, target, path, pixels, done = std::move(done), ticket, issued] {
        if (ticket && ticket->load() != issued)
            return; // nobody shows this file any more; a later view asks again
        std::optional<QImage> image = makeThumbnail(path, pixels);
        Dispatch::toMain([self, target, path, image, done] {
            if (!self)
                return;
            self->storeThumbnail(image, path);
            if (target && done)
                done(*self->cached(path));
        });
    });
}

void ThumbnailProvider::clearForTesting()
{
    m_pool.waitForDone();
    m_cache.clear();
    m_typeIcons.clear();
    m_requests = 0;
}

std::optional<QImage> ThumbnailProvider::makeThumbnail(const QString& path, const QSize& pixels)
{
    const QString ext = QFileInfo(path).suffix().toLower();
    if (ext == QLatin1String("pdf")) {
        auto document = PdfDocument::openFile(path);
        if (!document.ok() || document.value().isLocked() || document.value().pageCount() < 1)
            return std::nullopt;
        auto thumb = document.value().page(0).thumbnail(pixels);
        if (!thumb.ok())
            return std::nullopt;
        return thumb.value();
    }
    if (FileTypeStyle::imageExtensions().contains(ext)) {
        QImageReader reader(path);
        const QSize size = reader.size();
        if (size.isValid())
            reader.setScaledSize(size.scaled(pixels, Qt::KeepAspectRatio));
        QImage image = reader.read();
        if (image.isNull())
            return std::nullopt;
        return image;
    }
    return std::nullopt;
}

} // namespace davu
