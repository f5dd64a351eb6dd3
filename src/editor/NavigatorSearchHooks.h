#pragma once
// What the Find commands ask of the navigator's search. The navigator fills
// these in; while it has not, Find only shows the sidebar.
#include <QString>

#include <functional>

namespace davu {

struct NavigatorSearchHooks {
    // Shows the navigator on a tab: 0 thumbnails, 1 outline, 2 search.
    std::function<void(int tab)> showNavigator;
    // The tab the navigator shows.
    std::function<int()> currentTab;
    // Puts text into the search field and searches at once.
    std::function<void(const QString& text)> setSearchText;
    // Moves to the next (+1) or previous (-1) result.
    std::function<void(int direction)> stepSearchResult;
    // Whether the search field holds anything but spaces.
    std::function<bool()> hasSearchText;
};

} // namespace davu
