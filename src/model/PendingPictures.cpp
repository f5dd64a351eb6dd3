#include "model/PendingPictures.h"

#include "model/ImageStorageService.h"
#include "platform/core/DiskSync.h"
#include "platform/core/Dispatch.h"
#include "platform/core/Log.h"
#include "platform/core/QuickPng.h"

#include <QFile>
#include <QHash>
#include <QPointer>

#include <atomic>
#include <memory>
#include <mutex>

namespace davu {
namespace {

struct Promise {
    std::mutex making; // held while the picture is drawn and written
    PendingPictures::Draw draw;
    bool done = false;
    bool forgotten = false; // under promisesLock
    bool handedAway = false; // under promisesLock
    std::optional<QImage> made;
};

std::mutex promisesLock;
QHash<QString, std::shared_ptr<Promise>>& promises()
{
    // Never freed: a promise holds a copy of a document, which must not be
    // dropped after the PDF library's own state at exit.
    static auto* all = new QHash<QString, std::shared_ptr<Promise>>;
    return *all;
}

// A file of thousands of drawings gives thousands of pictures: each is made
// with a quick compression (the file keeps the drawing itself, which is what
// a save writes back), and written straight to its fresh name,
// which nothing else knows until the model holds it, without a disk flush
// of its own (a sidecar naming them flushes them all in one pass).

// Set once a picture was written and not yet flushed: also those made ahead
// of a save (a page shown, the fill behind the window) are flushed before a
// sidecar names them.
std::atomic_bool unflushed = false;

thread_local bool notMadeHere = false;

// UI thread only: who is told of pictures made elsewhere.
std::vector<std::pair<QPointer<QObject>, std::function<void()>>>& listeners()
{
    static auto* all = new std::vector<std::pair<QPointer<QObject>, std::function<void()>>>;
    return *all;
}

void tellListeners()
{
    std::erase_if(listeners(), [](const auto& listener) { return listener.first.isNull(); });
    const auto told = listeners();
    for (const auto& [guard, callback] : told)
        if (guard)
            callback();
}
} // namespace

PendingPictures::NotMadeHere::NotMadeHere()
    : m_before(notMadeHere)
{
    notMadeHere = true;
}

PendingPictures::NotMadeHere::~NotMadeHere()
{
    notMadeHere = m_before;
}

void PendingPictures::whenMadeElsewhere(QObject* guard, std::function<void()> told)
{
    listeners().emplace_back(guard, std::move(told));
}

bool PendingPictures::writeQuickPng(const QImage& picture, const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return false;
    const QByteArray png = QuickPng::encode(picture);
    if (!png.isEmpty() && file.write(png) == png.size() && file.flush()) {
        file.close();
        if (file.error() == QFileDevice::NoError) {
            unflushed.store(true);
            return true;
        }
    }
    file.close();
    QFile::remove(path);
    return false;
}

void PendingPictures::promise(const QString& name, Draw draw)
{
    auto promised = std::make_shared<Promise>();
    promised->draw = std::move(draw);
    const std::lock_guard lock(promisesLock);
    promises().insert(name, std::move(promised));
}

void PendingPictures::forget(const QString& name)
{
    const std::lock_guard lock(promisesLock);
    if (const auto found = promises().constFind(name); found != promises().constEnd()) {
        found.value()->forgotten = true;
        promises().erase(found);
    }
}

bool PendingPictures::isPending(const QString& name)
{
    const std::lock_guard lock(promisesLock);
    return promises().contains(name);
}

std::optional<QImage> PendingPictures::make(const QString& name, ImageStorageService& images)
{
    return makeOne(name, images, true);
}

std::optional<QImage> PendingPictures::makeUncached(const QString& name, ImageStorageService& images)
{
    return makeOne(name, images, false);
}

namespace {

// The picture made elsewhere for this ask, taken by it.
std::optional<QImage> taken(const QString& name, const std::shared_ptr<Promise>& promised, ImageStorageService& images,
                            bool cached)
{
    {
        const std::lock_guard lock(promisesLock);
        if (promised->forgotten)
            return std::nullopt;
        // Made elsewhere and kept for this ask: it is no longer promised.
        if (const auto found = promises().constFind(name); found != promises().constEnd() && found.value() == promised)
            promises().erase(found);
    }
    if (cached && promised->made)
        images.cacheImage(name, *promised->made);
    return promised->made;
}

// Draws and writes the promised picture, its making held. `kept`: it stays
// listed, made, for the ask that handed it here.
std::optional<QImage> drawn(const QString& name, const std::shared_ptr<Promise>& promised, ImageStorageService& images,
                            bool cached, bool kept)
{
    promised->done = true;
    const std::optional<QImage> drawing = promised->draw ? promised->draw() : std::nullopt;
    promised->draw = {}; // what it held (a copy of the document) is let go
    const std::optional<QString> path = images.pathForName(name);
    const bool written = drawing && !drawing->isNull() && path && PendingPictures::writeQuickPng(*drawing, *path);
    {
        const std::lock_guard lock(promisesLock);
        if (promised->forgotten) {
            // Its model was dropped meanwhile: the picture goes with it.
            if (written)
                QFile::remove(*path);
            return std::nullopt;
        }
        // One kept for a later ask stays listed until then.
        if (const auto found = promises().constFind(name);
            found != promises().constEnd() && found.value() == promised && !(kept && written))
            promises().erase(found);
    }
    if (!written) {
        davuLog("[Images]", "The picture %s could not be made", qPrintable(name));
        return std::nullopt;
    }
    promised->made = drawing;
    if (cached)
        images.cacheImage(name, *drawing);
    return drawing;
}

// Made on a worker for an ask that does not wait; that ask is told once it is.
void handAway(const QString& name, const std::shared_ptr<Promise>& promised)
{
    {
        const std::lock_guard lock(promisesLock);
        if (promised->handedAway || promised->forgotten)
            return;
        promised->handedAway = true;
    }
    Dispatch::background([name, promised] {
        Dispatch::runGuarded("[Images]", [&] {
            const std::lock_guard making(promised->making);
            bool forgotten = false;
            {
                const std::lock_guard lock(promisesLock);
                forgotten = promised->forgotten;
            }
            // Made meanwhile, or let go of with its window: nothing to draw.
            if (promised->done || forgotten)
                return;
            // The same folder as every store of pictures.
            ImageStorageService elsewhere;
            drawn(name, promised, elsewhere, false, true);
        });
        Dispatch::toMain(tellListeners);
    });
}

} // namespace

std::optional<QImage> PendingPictures::makeOne(const QString& name, ImageStorageService& images, bool cached)
{
    std::shared_ptr<Promise> promised;
    {
        const std::lock_guard lock(promisesLock);
        promised = promises().value(name);
    }
    if (!promised)
        return std::nullopt;
    if (notMadeHere) {
        // Never waited for here: one drawn elsewhere meanwhile is taken.
        std::unique_lock making(promised->making, std::try_to_lock);
        if (making.owns_lock() && promised->done)
            return taken(name, promised, images, cached);
        if (making.owns_lock())
            making.unlock();
        handAway(name, promised);
        return std::nullopt;
    }
    const std::lock_guard making(promised->making);
    if (promised->done)
        return taken(name, promised, images, cached);
    return drawn(name, promised, images, cached, false);
}

QString PendingPictures::pictureOf(const AnyAnnotation& model)
{
    if (const auto* image = model.as<ImageAnnotation>())
        return image->imageFileName;
    if (const auto* chart = model.as<ChartAnnotation>())
        return chart->imageFileName;
    return {};
}

void PendingPictures::makeFor(const std::vector<AnyAnnotation>& models, ImageStorageService& images)
{
    std::vector<QString> names;
    for (const AnyAnnotation& model : models)
        if (const QString name = pictureOf(model); !name.isEmpty() && isPending(name))
            names.push_back(name);
    // Thousands of them after opening a large file: their compression, the
    // most of the work, is spread over the pool's threads; they are written,
    // not kept in memory.
    if (!names.empty())
        Dispatch::concurrentFor(names.size(), [&names, &images](size_t i) { makeOne(names[i], images, false); });
    // Cleared before the flush: a picture written meanwhile is flushed by
    // the next sidecar.
    if (!unflushed.exchange(false))
        return;
    if (const Status<FileError> synced = DiskSync::fileSystemOf(images.storageDirectory()); !synced.ok()) {
        unflushed.store(true);
        davuLog("[Images]", "Pictures of the file's drawings not flushed to the disk: %s",
                qPrintable(synced.error().description));
    }
}

} // namespace davu
