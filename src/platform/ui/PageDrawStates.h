#pragma once
// What the page view knows of each page's drawing besides its tiles: the
// pages its source cannot read, which are laid out as the page before them
// and never asked for, and the pages a limit stopped. A stopped page is not
// asked for again while it stays where it was stopped, which would spin
// the source on it for nothing. It is tried again when the user comes back
// to it (it leaves the pages around the view and returns, or comes into
// view after it was stopped out of sight) or zooms, each time with the
// count of its stops, for which the source may allow it longer. A page
// unreadable only for now (its file cut short meanwhile) shows as
// unreadable and may still be asked for.
#include "platform/gui/PageGeometry.h"

#include <vector>

namespace davu {

class PageDrawStates {
public:
    // Every page as yet unknown.
    void reset(int pages);
    // Takes the pages' geometry as the source gave it: a page with an empty
    // box cannot be read, and gets the box of the nearest page before it
    // that can (after it for the first ones; US Letter when none can).
    void takeGeometry(std::vector<PageGeometry>& geometry);

    int count() const { return int(m_pages.size()); }
    bool unreadable(int page) const { return valid(page) && m_pages[size_t(page)].unreadable; }
    bool stopped(int page) const { return valid(page) && m_pages[size_t(page)].stopped; }
    // Neither unreadable (but for now) nor stopped: a render of it may be asked for.
    bool wanted(int page) const
    {
        return valid(page) && (!unreadable(page) || m_pages[size_t(page)].forNow) && !stopped(page);
    }
    // How many times a limit stopped the page.
    int stops(int page) const { return valid(page) ? m_pages[size_t(page)].stops : 0; }

    // `forNow`: it may read again (unreadable(page) until drawn).
    void markUnreadable(int page, bool forNow = false);
    // The page was drawn: no longer unreadable for now. True where it was.
    bool markDrawn(int page);
    // `seen`: the page was in view when it was stopped.
    void markStopped(int page, bool seen);
    // Stopped pages the user came back to may be asked for again: those no
    // longer `near` the view, and those now `visible` that were stopped out
    // of sight.
    void releaseStops(const std::vector<int>& near, const std::vector<int>& visible);
    // Every stopped page may be asked for again (the scale changed).
    void releaseAllStops();
    // The page's drawing changed: what was known of it goes.
    void forget(int page);

private:
    struct State {
        bool unreadable = false;
        bool forNow = false; // unreadable only until it draws
        bool stopped = false;
        bool stoppedUnseen = false;
        int stops = 0;
    };
    bool valid(int page) const { return page >= 0 && page < count(); }

    std::vector<State> m_pages;
    std::vector<int> m_stopped; // the pages now stopped, so a scroll looks at them alone
};

} // namespace davu
