/*
 * Lays out sections of items in wrapped rows and keeps widgets just for those in view.
 * computeLayout asks the data source for sizes and stores frames in content coordinates;
 * placeVisible shifts them by the scroll value, returns items that left the view to m_pool and
 * fills new places from it. Scrolling runs only placeVisible, while a resize or reload recomputes
 * the frames and configures the visible items again. Setting a data source lays out nothing by
 * itself, so reloadData has to follow it and each change of the data.
 */
#include "home/BrowserCollectionView.h"

#include "design/BrowserSectionHeader.h"
#include "design/Theme.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QScrollBar>

#include <cmath>

namespace davu {

BrowserCollectionView::BrowserCollectionView(QWidget* parent) : QAbstractScrollArea(parent)
{
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    viewport()->setAutoFillBackground(false);
    setAttribute(Qt::WA_TranslucentBackground);
    verticalScrollBar()->setSingleStep(24);
    // Pooled items can be left out: placeVisible calls setSelected on an item it brings back, and
    // that refreshes its look.
    connect(&AppearanceSignals::instance(), &AppearanceSignals::effectiveAppearanceChanged, this, [this] {
        for (auto& [index, item] : m_live)
            item->refreshLook();
    });
}

// The selection is kept by position, not by entry: after a reload the same index may stand for
// another file.
void BrowserCollectionView::reloadData()
{
    for (auto& [index, item] : m_live) {
        item->prepareForReuse();
        item->hide();
        m_pool.push_back(item);
    }
    m_live.clear();
    if (m_selection) {
        // The section is checked first, so the source is not asked about a section that is gone.
        const bool inRange = m_source && m_selection->section < m_source->numberOfSections() &&
                             m_selection->item < m_source->numberOfItems(m_selection->section);
        if (!inRange)
            m_selection.reset();
    }
    invalidateLayout();
}

void BrowserCollectionView::invalidateLayout()
{
    // While computeLayout sets the scroll range, the bar's value may be clamped, which calls
    // scrollContentsBy and so placeVisible. The cleared flag makes that call return instead of
    // placing items from a half-finished layout.
    m_layoutValid = false;
    computeLayout();
    // Reconfigure what is in view: styles and sizes may have changed.
    for (auto& [index, item] : m_live) {
        item->prepareForReuse();
        item->hide();
        m_pool.push_back(item);
    }
    m_live.clear();
    placeVisible();
}

// Places items left to right and starts a new line when one would pass the right inset. In a
// viewport 500 wide with insets of 24, items 150 wide and 16 apart start at 24 and 190; the third
// would end at 506, past 476, and goes to the next line.
void BrowserCollectionView::computeLayout()
{
    m_itemFrames.clear();
    m_headerFrames.clear();
    qreal y = 0;
    const qreal width = viewport()->width();
    const int sections = m_source ? m_source->numberOfSections() : 0;
    for (int s = 0; s < sections; ++s) {
        const QSizeF header = m_source->headerSize(s);
        m_headerFrames.push_back(QRectF(0, y, header.width(), header.height()));
        y += header.height() + sectionInset.top();
        const qreal left = sectionInset.left();
        const qreal right = width - sectionInset.right();
        const qreal spacing = m_source->interitemSpacing(s);
        const qreal lineSpacing = m_source->lineSpacing(s);
        std::vector<QRectF> frames;
        qreal x = left, lineHeight = 0;
        const int count = m_source->numberOfItems(s);
        frames.reserve(count);
        for (int i = 0; i < count; ++i) {
            const QSizeF size = m_source->itemSize({s, i});
            // The test of x > left lets an item wider than the row stand alone on its line instead
            // of wrapping without end into empty ones. The 0.5 forgives rounding in the widths.
            if (x > left && x + size.width() > right + 0.5) {
                y += lineHeight + lineSpacing;
                x = left;
                lineHeight = 0;
            }
            frames.push_back(QRectF(QPointF(x, y), size));
            x += size.width() + spacing;
            lineHeight = std::max(lineHeight, size.height());
        }
        // An empty section has a line height of 0 and still takes up its header and insets.
        y += lineHeight + sectionInset.bottom();
        m_itemFrames.push_back(std::move(frames));
    }
    m_contentHeight = y;
    const int page = viewport()->height();
    // At the largest value the content's end meets the bottom of the viewport. Content shorter
    // than a page gives the range 0 to 0.
    verticalScrollBar()->setRange(0, std::max(0, int(std::ceil(y)) - page));
    verticalScrollBar()->setPageStep(page);
    m_layoutValid = true;
}

// Items are children of the viewport, which owns them; m_pool and m_live hold plain pointers. The
// pool is used before a new widget is made.
BrowserGridItem* BrowserCollectionView::dequeueItem()
{
    if (!m_pool.empty()) {
        BrowserGridItem* item = m_pool.back();
        m_pool.pop_back();
        return item;
    }
    return new BrowserGridItem(viewport());
}

void BrowserCollectionView::placeVisible()
{
    if (!m_layoutValid || !m_source)
        return;
    const qreal top = verticalScrollBar()->value();
    const QRectF visible(0, top, viewport()->width(), viewport()->height());
    // Headers: one widget per section, shown only in view.
    while (m_headers.size() < m_headerFrames.size())
        m_headers.push_back(new BrowserSectionHeader(viewport()));
    // Header widgets left over from a layout with more sections stay in the list, hidden, until
    // they are needed again.
    for (size_t s = 0; s < m_headers.size(); ++s) {
        BrowserSectionHeader* header = m_headers[s];
        if (s >= m_headerFrames.size() || m_headerFrames[s].isEmpty() || !m_headerFrames[s].intersects(visible)) {
            header->hide();
            continue;
        }
        // Runs at each scroll step for the headers in view, so the data source has to keep it
        // quick.
        m_source->configureHeader(header, int(s));
        header->setGeometry(m_headerFrames[s].translated(0, -top).toRect());
        header->show();
    }
    // Items leaving the view go back to the pool.
    for (auto it = m_live.begin(); it != m_live.end();) {
        const auto& [index, item] = *it;
        // An index outside the layout has an empty frame, which intersects nothing, so its item is
        // recycled too.
        if (!frameOf(index).intersects(visible)) {
            item->prepareForReuse();
            item->hide();
            m_pool.push_back(item);
            // index refers into the map's node, so the erase has to come after its last use.
            it = m_live.erase(it);
        } else {
            // An item that stays in view is only moved; its contents are not configured again.
            item->setGeometry(frameOf(index).translated(0, -top).toRect());
            ++it;
        }
    }
    for (size_t s = 0; s < m_itemFrames.size(); ++s) {
        const auto& frames = m_itemFrames[s];
        // Frames run top down: find the first that can be in view.
        auto first = std::lower_bound(frames.begin(), frames.end(), top,
                                      [](const QRectF& f, qreal y) { return f.bottom() < y; });
        // Items of one line share their top, so the loop ends at the first line that starts below
        // the view.
        for (auto f = first; f != frames.end() && f->top() <= visible.bottom(); ++f) {
            const BrowserIndexPath index{int(s), int(f - frames.begin())};
            if (m_live.count(index) || !f->intersects(visible))
                continue;
            BrowserGridItem* item = dequeueItem();
            // The size is set before the contents, as BrowserGridItem::configure places its parts
            // by the item's width and height.
            item->setGeometry(f->translated(0, -top).toRect());
            m_source->configureItem(item, index);
            // prepareForReuse leaves the selected flag alone, so a reused item has to be told
            // either way.
            item->setSelected(m_selection == index);
            item->show();
            m_live.emplace(index, item);
        }
    }
}

// The frame is in content coordinates, not shifted by scrolling; an index out of range gives an
// empty one.
QRectF BrowserCollectionView::frameOf(BrowserIndexPath index) const
{
    if (index.section < 0 || index.section >= int(m_itemFrames.size()))
        return {};
    const auto& frames = m_itemFrames[index.section];
    if (index.item < 0 || index.item >= int(frames.size()))
        return {};
    return frames[index.item];
}

BrowserGridItem* BrowserCollectionView::itemAt(BrowserIndexPath index) const
{
    auto it = m_live.find(index);
    return it == m_live.end() ? nullptr : it->second;
}

// Searches the stored frames, not the widgets, and gives none for a point in a gap, an inset or a
// header.
std::optional<BrowserIndexPath> BrowserCollectionView::indexPathForItem(const QPoint& viewportPoint) const
{
    // At a scroll value of 200, a click at y 30 in the viewport is at 230 in the content.
    const QPointF point(viewportPoint.x(), viewportPoint.y() + verticalScrollBar()->value());
    for (size_t s = 0; s < m_itemFrames.size(); ++s) {
        const auto& frames = m_itemFrames[s];
        for (size_t i = 0; i < frames.size(); ++i) {
            if (frames[i].contains(point))
                return BrowserIndexPath{int(s), int(i)};
        }
    }
    return std::nullopt;
}

// Touches at most two widgets. An index out of view has no widget, and its item picks up the state
// when placeVisible creates it.
void BrowserCollectionView::setSelection(std::optional<BrowserIndexPath> index)
{
    if (m_selection == index)
        return;
    if (m_selection) {
        if (BrowserGridItem* item = itemAt(*m_selection))
            item->setSelected(false);
    }
    m_selection = index;
    if (m_selection) {
        if (BrowserGridItem* item = itemAt(*m_selection))
            item->setSelected(true);
    }
}

void BrowserCollectionView::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    // Also reached when the scroll bar appears or goes, since that changes the viewport's width
    // and so where lines break.
    invalidateLayout();
}

// The deltas are not needed: placeVisible reads the bar's value and sets each position from it.
void BrowserCollectionView::scrollContentsBy(int, int) { placeVisible(); }

void BrowserCollectionView::mousePressEvent(QMouseEvent* event)
{
    setFocus(Qt::MouseFocusReason);
    // A right press selects too, so the item is marked before its menu opens. A press on empty
    // space clears the selection.
    if (event->button() == Qt::LeftButton || event->button() == Qt::RightButton)
        setSelection(indexPathForItem(event->position().toPoint()));
    QAbstractScrollArea::mousePressEvent(event);
}

void BrowserCollectionView::mouseDoubleClickEvent(QMouseEvent* event)
{
    // Qt sends the second press of a double click here; a third press is an
    // ordinary press again, so a triple click calls nothing more.
    if (event->button() != Qt::LeftButton)
        return;
    const auto index = indexPathForItem(event->position().toPoint());
    setSelection(index);
    if (index && onDoubleClick)
        onDoubleClick(*index);
}

void BrowserCollectionView::contextMenuEvent(QContextMenuEvent* event)
{
    const auto index = indexPathForItem(viewport()->mapFrom(this, event->pos()));
    // The index is none over empty space, and the callback can still offer a menu there.
    QMenu* menu = onContextMenu ? onContextMenu(index) : nullptr;
    if (!menu) {
        event->ignore();
        return;
    }
    menu->exec(event->globalPos());
    // exec returns once the menu has closed, and the menu is then disposed of here. onContextMenu
    // must therefore hand over a heap-allocated menu and not use it again.
    menu->deleteLater();
}

} // namespace davu
