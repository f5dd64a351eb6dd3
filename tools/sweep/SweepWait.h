#pragma once
// Waiting in the sweep's program for what a step set going.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

namespace davu::sweep {

// How long a load, an edit or a tool's run may take before the sweep gives
// up on it (the sweep's script stops a whole run that takes longer than it
// allows).
constexpr int waitLimitMs = 600000;

// Turns the event loop until `done` holds; false where the limit came first.
template <typename Done>
bool waitFor(Done done)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > waitLimitMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(1);
    }
    return true;
}

} // namespace davu::sweep
