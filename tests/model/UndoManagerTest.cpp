#include "model/UndoManager.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

using namespace davu;

namespace {

// A counter whose every change registers its inverse, as the store's steps do.
struct Counter {
    UndoManager& undo;
    int value = 0;
    void add(int d)
    {
        value += d;
        undo.registerUndo([this, d] { add(-d); });
    }
};

TEST(UndoManager, GroupsByEventLoopPassAndRegistersInverses)
{
    UndoManager undo;
    Counter c{undo};
    c.add(1);
    c.add(2);
    EXPECT_TRUE(undo.canUndo());
    QCoreApplication::processEvents(); // the pass ends: both changes form one step
    c.add(10);
    undo.closeGroup();
    undo.undo();
    EXPECT_EQ(c.value, 3);
    undo.undo();
    EXPECT_EQ(c.value, 0);
    EXPECT_FALSE(undo.canUndo());
    EXPECT_TRUE(undo.canRedo());
    undo.redo();
    EXPECT_EQ(c.value, 3);
    undo.redo();
    EXPECT_EQ(c.value, 13);
    undo.undo();
    undo.undo();
    undo.redo();
    EXPECT_EQ(c.value, 3);
    // A fresh registration clears what could be redone.
    c.add(100);
    undo.closeGroup();
    EXPECT_FALSE(undo.canRedo());
    undo.undo();
    EXPECT_EQ(c.value, 3);
}

TEST(UndoManager, UndoClosesTheOpenGroupAndNotifiesFirst)
{
    UndoManager undo;
    Counter c{undo};
    std::vector<std::string> events;
    QObject::connect(&undo, &UndoManager::willUndo, [&] { events.push_back("will-undo@" + std::to_string(c.value)); });
    QObject::connect(&undo, &UndoManager::willRedo, [&] { events.push_back("will-redo@" + std::to_string(c.value)); });
    c.add(5);
    undo.setActionName("Add");
    undo.undo(); // no explicit close: undo closes the group itself
    EXPECT_EQ(c.value, 0);
    EXPECT_EQ(undo.redoActionName(), "Add");
    undo.redo();
    EXPECT_EQ(c.value, 5);
    EXPECT_EQ(undo.undoActionName(), "Add");
    EXPECT_EQ(events, (std::vector<std::string>{"will-undo@5", "will-redo@0"}));
    undo.removeAllActions();
    EXPECT_FALSE(undo.canUndo());
    EXPECT_FALSE(undo.canRedo());
}

} // namespace
