#pragma once
// The Pages tab: one thumbnail per page with the annotations drawn in, the
// current page marked, and a footer with the page number and Manage.
// Thumbnails render on a worker from the document's own copy, visible pages
// first; pages whose annotations change are drawn again. The pages are those
// the page view lays out, at its sizes: a page the document cannot read has
// a card the size of the page beside it that says so, and is never drawn.
#include "pages/NavigatorContext.h"

#include <QHash>
#include <QImage>
#include <QWidget>

#include <functional>
#include <memory>

class QLabel;
class QListView;
class QTimer;

namespace davu {

class NavigatorPagesModel;
class SerialRenderQueue;

class NavigatorPagesTab : public QWidget {
    Q_OBJECT
public:
    NavigatorPagesTab(NavigatorContext& context, QWidget* parent = nullptr);
    ~NavigatorPagesTab() override;

    std::function<void()> onManage;

    // The document was loaded or replaced: every thumbnail is dropped.
    void reload();
    // The page view learnt more of the pages (their sizes, which cannot be read).
    void pagesChanged();
    // Annotations changed: a burst of calls within 0.35 s costs one refresh.
    void scheduleRefresh();
    // Draws again the thumbnails whose annotations changed since they were made.
    void refreshChanged();
    void updateCurrentPage(bool force);

    int currentPageIndex() const { return m_current; }
    bool hasThumbnail(int page) const { return m_thumbs.contains(page); }
    // A page the document cannot read: its card says so and is never drawn.
    bool isUnreadable(int page) const;
    QImage thumbnail(int page) const { return m_thumbs.value(page); }
    bool isRendering() const;
    QListView* list() const { return m_list; }
    QLabel* footer() const { return m_footer; }

private:
    friend class NavigatorPagesModel;
    void requestVisible();
    void request(int page);
    void thumbnailReady(const QString& key, const QImage& image);

    NavigatorContext& m_context;
    NavigatorPagesModel* m_model;
    QListView* m_list;
    QLabel* m_footer;
    QTimer* m_refreshTimer;
    SerialRenderQueue* m_queue;
    struct CloneHolder;
    std::shared_ptr<CloneHolder> m_clone;
    quint64 m_generation = 0;
    QHash<int, QImage> m_thumbs;
    QHash<int, size_t> m_fingerprints;
    QHash<int, size_t> m_requested;
    int m_current = 0;
    int m_shownFirst = 0;
    int m_shownLast = 0;
};

} // namespace davu
