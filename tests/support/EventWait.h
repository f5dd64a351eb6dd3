#pragma once
// Waiting for what a test waits for, never for a length of time: on a
// machine loaded four times over, work that takes a second alone takes a
// minute, and a wait that gives up after a guess fails a sound program.
// Work that never arrives leaves the test to ctest's own time limit.
#include <QAbstractButton>
#include <QCoreApplication>
#include <QPointer>
#include <QTest>
#include <QWidget>

#include <algorithm>
#include <limits>

namespace davu::test {

// Runs the event loop until `done` holds, however long that takes.
template <typename Done>
void waitFor(Done done)
{
    while (!QTest::qWaitFor(done, std::numeric_limits<int>::max())) {
    }
}

// Waits until no button of `window` is held down: a shortcut, Escape or
// Return presses a button and clicks it as it comes up a moment later, as on
// screen. At once where the window is gone or nothing was pressed.
inline void waitForButtonsUp(QWidget* window)
{
    const QPointer<QWidget> watched(window);
    waitFor([&] {
        if (!watched)
            return true;
        const QList<QAbstractButton*> buttons = watched->findChildren<QAbstractButton*>();
        return std::none_of(buttons.begin(), buttons.end(), [](const QAbstractButton* b) { return b->isDown(); });
    });
}

} // namespace davu::test
