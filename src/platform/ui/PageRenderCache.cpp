/*
 * Keeps rendered tiles in a list ordered by use, with a running total of their image bytes.
 * Inserting a tile or fetching a page's tiles moves them to the front, and eviction takes from the
 * back. Code that erases a tile must also subtract its size, or the budget test works on a wrong
 * total.
 */
#include "platform/ui/PageRenderCache.h"

namespace davu {

void PageRenderCache::insert(PageTile tile)
{
    // A new tile hides older ones of the same page and scale that it covers.
    for (auto it = m_tiles.begin(); it != m_tiles.end();) {
        if (it->page == tile.page && it->scale == tile.scale && tile.region.contains(it->region)) {
            m_bytes -= sizeOf(*it);
            it = m_tiles.erase(it);
        } else {
            ++it;
        }
    }
    // The size must be read before the move below gives the image away.
    m_bytes += sizeOf(tile);
    m_tiles.push_front(std::move(tile));
    evict();
}

void PageRenderCache::evict()
{
    // The newest tile stays even alone over budget: it is what is on screen.
    while (m_bytes > m_budget && m_tiles.size() > 1) {
        m_bytes -= sizeOf(m_tiles.back());
        m_tiles.pop_back();
    }
}

std::vector<const PageTile*> PageRenderCache::tiles(int page)
{
    std::vector<const PageTile*> result;
    for (auto it = m_tiles.begin(); it != m_tiles.end();) {
        // Taken before the splice puts this tile at the front; stepping on from there would visit
        // earlier tiles again.
        auto next = std::next(it);
        if (it->page == page) {
            m_tiles.splice(m_tiles.begin(), m_tiles, it);
            result.push_back(&m_tiles.front());
        }
        it = next;
    }
    return result;
}

QRegion PageRenderCache::missing(int page, double scale, const QRect& region) const
{
    QRegion left(region);
    // Only tiles of exactly this scale count: if they cover the left 256 of 512 columns, the right
    // 256 remain.
    for (const PageTile& t : m_tiles) {
        if (t.page == page && t.scale == scale)
            left -= t.region;
        if (left.isEmpty())
            break;
    }
    return left;
}

bool PageRenderCache::hasAny(int page) const
{
    // A tile of any scale will do, and the order of use is left alone.
    for (const PageTile& t : m_tiles)
        if (t.page == page)
            return true;
    return false;
}

void PageRenderCache::remove(int page)
{
    for (auto it = m_tiles.begin(); it != m_tiles.end();) {
        if (it->page == page) {
            m_bytes -= sizeOf(*it);
            it = m_tiles.erase(it);
        } else {
            ++it;
        }
    }
}

void PageRenderCache::clear()
{
    m_tiles.clear();
    m_bytes = 0;
}

} // namespace davu
