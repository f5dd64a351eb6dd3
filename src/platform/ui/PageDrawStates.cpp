/*
 * Keeps one record per page plus a list of the pages now stopped, and changes the two together: a
 * page is in the list exactly while its stopped flag is set. The marking calls ignore a page
 * outside the records, so reset or takeGeometry has to size them first.
 */
#include "platform/ui/PageDrawStates.h"

#include <algorithm>

namespace davu {

void PageDrawStates::reset(int pages)
{
    m_pages.assign(size_t(std::max(0, pages)), State{});
    m_stopped.clear();
}

void PageDrawStates::takeGeometry(std::vector<PageGeometry>& geometry)
{
    if (m_pages.size() < geometry.size())
        m_pages.resize(geometry.size());
    auto readable = [](const PageGeometry& g) { return !g.box.isEmpty(); };
    const auto first = std::find_if(geometry.begin(), geometry.end(), readable);
    // Starting from the first readable page lets one forward pass fill the leading pages too: bad,
    // A, bad, B becomes A, A, A, B.
    PageGeometry before = first == geometry.end() ? PageGeometry{QRectF(0, 0, 612, 792), 0} : *first;
    for (size_t i = 0; i < geometry.size(); ++i) {
        if (readable(geometry[i])) {
            before = geometry[i];
            continue;
        }
        geometry[i] = before;
        m_pages[i].unreadable = true;
    }
}

void PageDrawStates::markUnreadable(int page, bool forNow)
{
    if (!valid(page))
        return;
    State& s = m_pages[size_t(page)];
    // A page its source could not read at all stays so.
    s.forNow = forNow && (!s.unreadable || s.forNow);
    // Set only after forNow, which reads the old value.
    s.unreadable = true;
}

bool PageDrawStates::markDrawn(int page)
{
    if (!valid(page) || !m_pages[size_t(page)].forNow)
        return false;
    m_pages[size_t(page)].unreadable = false;
    m_pages[size_t(page)].forNow = false;
    return true;
}

void PageDrawStates::markStopped(int page, bool seen)
{
    if (!valid(page))
        return;
    State& s = m_pages[size_t(page)];
    // A second stop in a row raises the count but must not list the page twice.
    if (!s.stopped)
        m_stopped.push_back(page);
    s.stopped = true;
    s.stoppedUnseen = !seen;
    ++s.stops;
}

void PageDrawStates::releaseStops(const std::vector<int>& near, const std::vector<int>& visible)
{
    auto holds = [](const std::vector<int>& pages, int page) {
        return std::find(pages.begin(), pages.end(), page) != pages.end();
    };
    std::erase_if(m_stopped, [&](int page) {
        State& s = m_pages[size_t(page)];
        // A page stopped out of sight stays stopped while it is merely near, and is released once
        // visible.
        s.stopped = holds(near, page) && !(s.stoppedUnseen && holds(visible, page));
        return !s.stopped;
    });
}

// The stop counts survive this; only forget and reset clear them.
void PageDrawStates::releaseAllStops()
{
    for (int page : m_stopped)
        m_pages[size_t(page)].stopped = false;
    m_stopped.clear();
}

void PageDrawStates::forget(int page)
{
    if (!valid(page))
        return;
    m_pages[size_t(page)] = State{};
    std::erase(m_stopped, page);
}

} // namespace davu
