#include "platform/core/NamedImage.h"

#include "platform/core/SvgDrawing.h"

#include <QFile>
#include <QHash>
#include <QImageReader>
#include <QMutex>
#include <QPainter>

#include <algorithm>
#include <mutex>

// The pictures are compiled into this static library; nothing else names its
// resource object, so it is registered here, where every lookup goes.
static void registerAssetResources()
{
    static std::once_flag once;
    std::call_once(once, [] { Q_INIT_RESOURCE(Assets); });
}

namespace davu::NamedImage {
namespace {

struct Asset {
    QByteArray svg;   // set for vector assets
    QImage image;     // set for raster assets
    QSizeF size;
};

bool plainName(const QString& name)
{
    if (name.isEmpty() || name.size() > 128 || name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    for (const QChar c : name) {
        if (c == u'/' || c == u'\\' || c == u':' || c.unicode() == 0)
            return false;
    }
    return true;
}

// Assets are immutable resources; each is read once per process.
const Asset* lookup(const QString& name)
{
    static QMutex mutex;
    static QHash<QString, Asset> cache;
    static QHash<QString, bool> missing;
    if (!plainName(name))
        return nullptr;
    registerAssetResources();
    QMutexLocker lock(&mutex);
    if (auto it = cache.constFind(name); it != cache.constEnd())
        return &it.value();
    if (missing.contains(name))
        return nullptr;
    Asset asset;
    QFile svg(QStringLiteral(":/assets/%1.svg").arg(name));
    if (svg.open(QIODevice::ReadOnly)) {
        asset.svg = svg.readAll();
        if (const std::unique_ptr<SvgDrawing> drawing = SvgDrawing::parse(asset.svg))
            asset.size = drawing->viewBox().size();
    } else {
        QImageReader reader(QStringLiteral(":/assets/%1.png").arg(name));
        asset.image = reader.read();
        if (!asset.image.isNull())
            asset.size = QSizeF(asset.image.size()) / std::max<qreal>(1.0, asset.image.devicePixelRatio());
    }
    if (asset.size.isEmpty()) {
        missing.insert(name, true);
        return nullptr;
    }
    return &cache.insert(name, std::move(asset)).value();
}

} // namespace

bool exists(const QString& name) { return lookup(name) != nullptr; }

QSizeF naturalSize(const QString& name)
{
    const Asset* asset = lookup(name);
    return asset ? asset->size : QSizeF();
}

bool draw(QPainter& painter, const QString& name, const QRectF& target)
{
    const Asset* asset = lookup(name);
    if (!asset)
        return false;
    // Keep the picture's proportions: a wide stamp in a square frame sits
    // centred across it instead of being squeezed.
    const QSizeF fitted = asset->size.scaled(target.size(), Qt::KeepAspectRatio);
    const QRectF box(target.center() - QPointF(fitted.width() / 2, fitted.height() / 2), fitted);
    if (!asset->svg.isEmpty()) {
        // One per call: drawings are not shared across threads.
        if (const std::unique_ptr<SvgDrawing> drawing = SvgDrawing::parse(asset->svg))
            drawing->render(painter, box);
    } else {
        painter.save();
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(box, asset->image);
        painter.restore();
    }
    return true;
}

QImage render(const QString& name, const QSize& pixelSize)
{
    if (pixelSize.isEmpty() || !exists(name))
        return {};
    QImage image(pixelSize, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    draw(painter, name, QRectF(QPointF(0, 0), QSizeF(pixelSize)));
    return image;
}

} // namespace davu::NamedImage
