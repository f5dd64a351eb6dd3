#pragma once
// Thumbnails of the library's documents, made in the background and kept by
// path for the life of the process. PDFs show their first page, pictures
// themselves, anything else the desktop's icon for its type. The cache is
// bounded in bytes so a large library cannot fill memory.
#include <QCache>
#include <QHash>
#include <QImage>
#include <QObject>
#include <QThreadPool>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

namespace davu {

class ThumbnailProvider : public QObject {
public:
    static ThumbnailProvider& shared();

    // Thumbnails are requested at this size in points (device pixels at 2x).
    static constexpr QSize pointSize{200, 248};

    // The cached thumbnail of a path, if any.
    std::optional<QImage> cached(const QString& path) const;
    // The cached image, else the desktop icon of the file (not cached).
    QImage imageOrIcon(const QString& path) const;
    // Makes the thumbnail in the background and hands it to done on the UI
    // thread while receiver lives. A failure stores and hands on the icon.
    // Work whose ticket has moved on by the time a worker takes it up (the
    // view scrolled away) is skipped.
    using Ticket = std::shared_ptr<std::atomic<quint64>>;
    void request(const QString& path, QObject* receiver, std::function<void(const QImage&)> done,
                 Ticket ticket = {});
    // Stores what a request produced (the icon when it produced nothing).
    void storeThumbnail(const std::optional<QImage>& image, const QString& path);

    // How many requests were made (a cache hit makes none).
    int requestCount() const { return m_requests; }
    void clearForTesting();

    explicit ThumbnailProvider(QObject* parent = nullptr);

private:
    static std::optional<QImage> makeThumbnail(const QString& path, const QSize& pixels);
    mutable QCache<QString, QImage> m_cache;
    mutable QHash<QString, QImage> m_typeIcons; // by extension
    QThreadPool m_pool;
    int m_requests = 0;
};

} // namespace davu
