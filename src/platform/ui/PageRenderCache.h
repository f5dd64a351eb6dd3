#pragma once

#include <QImage>
#include <QRect>
#include <QRegion>
#include <list>
#include <vector>

namespace davu {

// One rendered piece of a page: `region` in device pixels of the displayed
// page at `scale` (view scale × device pixel ratio).
struct PageTile {
    int page = 0;
    double scale = 0;
    QRect region;
    QImage image;
};

// Rendered pieces kept for redrawing, least recently used dropped first once
// the images pass the byte budget.
class PageRenderCache {
public:
    explicit PageRenderCache(qint64 budgetBytes) : m_budget(budgetBytes) {}

    void insert(PageTile tile);
    // Tiles of one page, marked as used; valid until the next insert or clear.
    std::vector<const PageTile*> tiles(int page);
    // The part of `region` of `page` at `scale` no tile covers yet.
    QRegion missing(int page, double scale, const QRect& region) const;
    bool hasAny(int page) const;
    // Drops every tile of `page`.
    void remove(int page);
    void clear();

    qint64 bytes() const { return m_bytes; }
    qint64 budget() const { return m_budget; }
    void setBudget(qint64 budgetBytes)
    {
        m_budget = budgetBytes;
        evict();
    }
    int count() const { return static_cast<int>(m_tiles.size()); }

private:
    static qint64 sizeOf(const PageTile& t) { return t.image.sizeInBytes(); }
    void evict();

    std::list<PageTile> m_tiles; // most recently used first
    qint64 m_budget;
    qint64 m_bytes = 0;
};

} // namespace davu
