#pragma once
// The library's scrolling collection: sections with a header and items in
// rows, laid out like a flow layout. Only the items in view exist as widgets;
// they are reused as the view scrolls, so a folder of thousands of files
// lists at once and stays light.
#include "home/BrowserGridItem.h"

#include <QAbstractScrollArea>

#include <map>
#include <optional>
#include <vector>

class QMenu;

namespace davu {

class BrowserSectionHeader;

struct BrowserIndexPath {
    int section = 0;
    int item = 0;
    bool operator==(const BrowserIndexPath&) const = default;
    auto operator<=>(const BrowserIndexPath&) const = default;
};

// What the collection asks of its owner.
class BrowserCollectionDataSource {
public:
    virtual ~BrowserCollectionDataSource() = default;
    virtual int numberOfSections() const = 0;
    virtual int numberOfItems(int section) const = 0;
    virtual void configureItem(BrowserGridItem* item, BrowserIndexPath index) const = 0;
    virtual void configureHeader(BrowserSectionHeader* header, int section) const = 0;
    virtual QSizeF itemSize(BrowserIndexPath index) const = 0;
    virtual qreal interitemSpacing(int section) const = 0;
    virtual qreal lineSpacing(int section) const = 0;
    virtual QSizeF headerSize(int section) const = 0;
};

class BrowserCollectionView : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit BrowserCollectionView(QWidget* parent = nullptr);

    void setDataSource(const BrowserCollectionDataSource* source) { m_source = source; }
    // Insets of every section (top 4, left 24, bottom 20, right 24).
    QMargins sectionInset{24, 4, 24, 20};

    // Re-reads the data source; the selection is kept while it stays in range.
    void reloadData();
    // Recomputes item sizes and places (after a width or mode change).
    void invalidateLayout();

    std::optional<BrowserIndexPath> selection() const { return m_selection; }
    void setSelection(std::optional<BrowserIndexPath> index);
    void deselectAll() { setSelection(std::nullopt); }

    std::optional<BrowserIndexPath> indexPathForItem(const QPoint& viewportPoint) const;
    // The widget showing an index, when it is in view.
    BrowserGridItem* itemAt(BrowserIndexPath index) const;
    QRectF frameOf(BrowserIndexPath index) const;
    qreal contentHeight() const { return m_contentHeight; }
    // The items that exist as widgets now.
    int liveItemCount() const { return int(m_live.size()); }

    std::function<void(BrowserIndexPath)> onDoubleClick;
    std::function<QMenu*(std::optional<BrowserIndexPath>)> onContextMenu;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void computeLayout();
    void placeVisible();
    BrowserGridItem* dequeueItem();

    const BrowserCollectionDataSource* m_source = nullptr;
    std::vector<std::vector<QRectF>> m_itemFrames;
    std::vector<QRectF> m_headerFrames;
    std::map<BrowserIndexPath, BrowserGridItem*> m_live;
    std::vector<BrowserGridItem*> m_pool;
    std::vector<BrowserSectionHeader*> m_headers;
    std::optional<BrowserIndexPath> m_selection;
    qreal m_contentHeight = 0;
    bool m_layoutValid = false;
};

} // namespace davu
