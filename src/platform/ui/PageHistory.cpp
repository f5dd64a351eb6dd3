/*
 * Two stacks, newest entry last: each step pops a place from one and pushes the current place on
 * the other.
 */
#include "platform/ui/PageHistory.h"

namespace davu {

void PageHistory::record(const PageDestination& from)
{
    m_back.push_back(from);
    m_forward.clear();
}

std::optional<PageDestination> PageHistory::back(const PageDestination& current)
{
    // Leaving before anything is pushed means a step with nowhere to go changes neither list.
    if (m_back.empty())
        return std::nullopt;
    PageDestination target = m_back.back();
    m_back.pop_back();
    m_forward.push_back(current);
    return target;
}

std::optional<PageDestination> PageHistory::forward(const PageDestination& current)
{
    if (m_forward.empty())
        return std::nullopt;
    PageDestination target = m_forward.back();
    m_forward.pop_back();
    m_back.push_back(current);
    return target;
}

void PageHistory::clear()
{
    m_back.clear();
    m_forward.clear();
}

} // namespace davu
