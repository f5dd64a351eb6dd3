#include <gtest/gtest.h>

#include "platform/ui/PageDrawStates.h"

using davu::PageDrawStates;
using davu::PageGeometry;

namespace {

const PageGeometry tall{QRectF(0, 0, 300, 400), 0};
const PageGeometry wide{QRectF(10, 20, 500, 200), 90};
const PageGeometry none{};
const PageGeometry letter{QRectF(0, 0, 612, 792), 0};

} // namespace

// A page with no box cannot be read: it takes the place of the readable
// page before it (after it for the first ones), or US Letter when no page
// can be read, and is marked; readable pages stay as they were.
TEST(PageDrawStates, UnreadablePagesStandInAsTheirNeighbour)
{
    struct Case {
        const char* name;
        std::vector<PageGeometry> given;
        std::vector<PageGeometry> laidOut;
        std::vector<int> unreadable;
    };
    const Case cases[] = {
        {"first", {none, tall, wide}, {tall, tall, wide}, {0}},
        {"middle run", {tall, none, none, wide}, {tall, tall, tall, wide}, {1, 2}},
        {"last", {wide, tall, none}, {wide, tall, tall}, {2}},
        {"first two", {none, none, wide}, {wide, wide, wide}, {0, 1}},
        {"all", {none, none}, {letter, letter}, {0, 1}},
        {"none", {tall, wide}, {tall, wide}, {}},
    };
    for (const Case& c : cases) {
        PageDrawStates states;
        states.reset(int(c.given.size()));
        std::vector<PageGeometry> geometry = c.given;
        states.takeGeometry(geometry);
        EXPECT_EQ(geometry, c.laidOut) << c.name;
        for (int page = 0; page < states.count(); ++page) {
            const bool expected = std::find(c.unreadable.begin(), c.unreadable.end(), page) != c.unreadable.end();
            EXPECT_EQ(states.unreadable(page), expected) << c.name << " page " << page;
            EXPECT_EQ(states.wanted(page), !expected) << c.name << " page " << page;
        }
    }
}

// A stopped page is not asked for while the user stays where it was
// stopped; coming back to it (leaving its surroundings, or seeing it for
// the first time after it was stopped out of sight) or zooming asks for it
// again, and its stops are counted across tries until its drawing changes.
TEST(PageDrawStates, AStoppedPageIsReleasedWhenTheUserComesBack)
{
    struct Case {
        const char* name;
        bool seen;                // in view when stopped
        std::vector<int> near;    // then: pages around the view
        std::vector<int> visible; // of which in view
        bool released;
    };
    const Case cases[] = {
        {"still in view", true, {2, 3, 4}, {3}, false},
        {"scrolled a little, still around", true, {3, 4, 5}, {4}, false},
        {"scrolled away", true, {7, 8, 9}, {8}, true},
        {"stopped ahead, still ahead", false, {2, 3, 4}, {2}, false},
        {"stopped ahead, now in view", false, {2, 3, 4}, {3}, true},
    };
    for (const Case& c : cases) {
        PageDrawStates states;
        states.reset(10);
        states.markStopped(3, c.seen);
        EXPECT_TRUE(states.stopped(3)) << c.name;
        EXPECT_FALSE(states.wanted(3)) << c.name;
        states.releaseStops(c.near, c.visible);
        EXPECT_EQ(states.wanted(3), c.released) << c.name;
        EXPECT_EQ(states.stops(3), 1) << c.name;
    }

    PageDrawStates states;
    states.reset(4);
    states.markStopped(1, true);
    states.markStopped(2, true);
    states.markUnreadable(0);
    states.releaseAllStops();
    EXPECT_TRUE(states.wanted(1));
    EXPECT_TRUE(states.wanted(2));
    EXPECT_FALSE(states.wanted(0)) << "zooming does not make a page readable";
    states.markStopped(1, true);
    EXPECT_EQ(states.stops(1), 2);
    states.forget(1);
    EXPECT_TRUE(states.wanted(1));
    EXPECT_EQ(states.stops(1), 0);
    // Out of range asks nothing and changes nothing.
    states.markStopped(9, true);
    EXPECT_FALSE(states.stopped(9));
    EXPECT_FALSE(states.wanted(-1));
}

// A page unreadable only for now (its file cut short) shows as unreadable
// yet may be asked for, until it draws; one its file cannot read at all is
// never asked for again, whatever a later failure says.
TEST(PageDrawStates, APageUnreadableForNowIsAskedForUntilItDraws)
{
    PageDrawStates states;
    states.reset(3);
    states.markUnreadable(1, true);
    EXPECT_TRUE(states.unreadable(1));
    EXPECT_TRUE(states.wanted(1));
    states.markUnreadable(1, true);
    EXPECT_TRUE(states.markDrawn(1));
    EXPECT_FALSE(states.unreadable(1));
    EXPECT_FALSE(states.markDrawn(1)) << "drawn already";

    states.markUnreadable(2);
    states.markUnreadable(2, true);
    EXPECT_TRUE(states.unreadable(2));
    EXPECT_FALSE(states.wanted(2));
    EXPECT_FALSE(states.markDrawn(2));
    EXPECT_TRUE(states.unreadable(2));
}
