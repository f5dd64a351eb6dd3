// A save that must read a whole file waits for it without stopping the
// window: the reading runs off the UI thread, whose events go on meanwhile,
// and the save goes on once the reading has ended.
#include "editor/FileReadingWait.h"

#include <QSemaphore>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

using namespace davu;

TEST(FileReadingWait, TheReadingRunsOffTheUiThreadWhileItsEventsGoOn)
{
    QSemaphore gate;
    bool released = false;
    QThread* ranOn = nullptr;
    bool ended = false;
    // Only the UI thread's event loop lets the reading finish.
    QTimer::singleShot(0, [&] {
        released = true;
        gate.release();
    });
    waitWhileReading(nullptr, QStringLiteral("Checking"), [&] {
        ranOn = QThread::currentThread();
        gate.tryAcquire(1, 30000);
        ended = true;
    });
    EXPECT_TRUE(released);
    EXPECT_TRUE(ended);
    EXPECT_NE(ranOn, QThread::currentThread());
}
