#pragma once

#include "platform/ui/PageDestination.h"

#include <optional>
#include <vector>

namespace davu {

// Back and forward lists of the page view, browser style: a new jump clears
// the forward list; going back or forward moves the place being left onto
// the other list.
class PageHistory {
public:
    // Records `from`, the place a jump is leaving.
    void record(const PageDestination& from);
    // The place to return to, with `current` pushed onto the forward list.
    std::optional<PageDestination> back(const PageDestination& current);
    std::optional<PageDestination> forward(const PageDestination& current);

    bool canGoBack() const { return !m_back.empty(); }
    bool canGoForward() const { return !m_forward.empty(); }
    void clear();

private:
    std::vector<PageDestination> m_back;
    std::vector<PageDestination> m_forward;
};

} // namespace davu
