/*
 * Checks how work moves between the main thread, the background pool and Qt's event loop, through
 * posted calls, serial queues, timers and a parallel loop. Work runs on pool threads and its
 * results come back as calls posted to the main thread, which arrive only while the event loop
 * runs. The tests therefore wait for the work first and drain the main thread second, before they
 * check that something did not arrive. The lambdas capture locals by reference, so those locals
 * must outlive the work and its deliveries.
 */
#include "platform/core/Debouncer.h"
#include "platform/core/Dispatch.h"
#include "platform/core/RepeatingTimer.h"
#include "platform/core/SerialQueue.h"
#include "support/EventWait.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSemaphore>
#include <QTest>
#include <QThread>
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <stdexcept>
#include <vector>

namespace davu {
namespace {

using namespace std::chrono_literals;

// The application object lives in the thread that created it, so it must exist before this is
// called.
bool onMainThread() { return QThread::currentThread() == QCoreApplication::instance()->thread(); }

// Lets the event loop run until every call posted so far has been delivered.
void drainMain()
{
    bool reached = false;
    // Posted calls run in order, so when this marker runs, those posted before it have been
    // delivered or dropped. Calls which they post in turn may still be waiting.
    Dispatch::toMain([&reached] { reached = true; });
    test::waitFor([&] { return reached; });
}

TEST(DispatchTest, MainQueueRunsInOrderAndDropsCallsForDeadGuards)
{
    std::vector<int> order;
    auto guard = std::make_unique<QObject>();
    auto doomed = std::make_unique<QObject>();
    Dispatch::toMain(guard.get(), [&] { order.push_back(1); });
    Dispatch::toMain(doomed.get(), [&] { order.push_back(99); });
    // The exception must stop at this call: the worker's call queued behind it still has to run.
    Dispatch::toMain([&] { throw std::runtime_error("ignored"); });
    // Posted from a worker: still delivered on the UI thread, after the others.
    std::atomic<bool> onMain{false};
    QThread* worker = QThread::create([&, g = guard.get()] {
        Dispatch::toMain(g, [&] {
            onMain = onMainThread();
            order.push_back(2);
        });
    });
    worker->start();
    // Waiting for the thread does not run the event loop, so the worker's call is queued last and
    // nothing has been delivered when the order is checked below.
    worker->wait();
    delete worker;
    // The guard dies after its call was posted but before it could be delivered, so 99 must never
    // appear.
    doomed.reset();
    EXPECT_TRUE(order.empty()) << "posted calls must wait for a later turn";

    drainMain();
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
    EXPECT_TRUE(onMain);
}

TEST(DispatchTest, AsyncHandsResultsBackUnlessTheGuardDied)
{
    auto guard = std::make_unique<QObject>();
    std::optional<QString> delivered;
    // Both flags start opposite to what is expected, so a callback that never set them would fail
    // the test.
    bool workOnMain = true, thenOnMain = false;
    Dispatch::async(
        guard.get(),
        [&] {
            workOnMain = onMainThread();
            return QStringLiteral("done");
        },
        [&](QString s) {
            thenOnMain = onMainThread();
            delivered = s;
        });
    test::waitFor([&] { return delivered.has_value(); });
    EXPECT_EQ(*delivered, QStringLiteral("done"));
    EXPECT_FALSE(workOnMain);
    EXPECT_TRUE(thenOnMain);

    // Work without a result and without a guard.
    std::atomic<bool> worked{false};
    bool finished = false;
    // The second callback copies the flag the first one sets, so finished turns true only if the
    // work ran before it.
    Dispatch::async([&] { worked = true; }, [&] { finished = worked.load(); });
    test::waitFor([&] { return finished; });

    // Guard destroyed while the work runs; and work that throws: nothing arrives.
    QSemaphore started, release;
    bool lateDelivery = false;
    auto doomed = std::make_unique<QObject>();
    Dispatch::async(
        doomed.get(),
        [&] {
            started.release();
            release.acquire();
            return 1;
        },
        [&](int) { lateDelivery = true; });
    // This guard stays alive, so it is the exception alone that must keep the result from
    // arriving.
    Dispatch::async(guard.get(), []() -> int { throw std::runtime_error("fails"); },
                    [&](int) { lateDelivery = true; });
    // Taking started proves the work is running before its guard is destroyed, and release holds
    // it there until the guard is gone.
    started.acquire();
    doomed.reset();
    release.release();
    // The order matters: once the pool is idle, any result has been posted, and draining would
    // deliver it. Without both steps the flag could be false merely because it was read too early.
    Dispatch::backgroundPool().waitForDone();
    drainMain();
    EXPECT_FALSE(lateDelivery);
}

TEST(SerialQueueTest, RunsOneItemAtATimeInOrder)
{
    SerialQueue queue(QStringLiteral("vexa.pagemanager.thumbs"));
    std::vector<int> order;
    std::atomic<int> running{0}, maxRunning{0};
    for (int i = 0; i < 50; ++i) {
        // The vector has no lock and is appended to from pool threads, which works only because
        // the queue never overlaps its items. Two items at once would raise now to 2, and the
        // short sleep makes such an overlap likelier to be seen.
        queue.async([&, i] {
            const int now = ++running;
            maxRunning = std::max(maxRunning.load(), now);
            QThread::usleep(200);
            order.push_back(i);
            --running;
        });
    }
    queue.async([] { throw std::runtime_error("a failing item does not stop the queue"); });
    queue.async([&] { order.push_back(50); });
    queue.waitForDone();
    ASSERT_EQ(order.size(), 51u);
    for (int i = 0; i <= 50; ++i)
        EXPECT_EQ(order[size_t(i)], i);
    EXPECT_EQ(maxRunning.load(), 1);
}

// Requests queued behind a busy item: in latest-wins mode only the newest
// request's result arrives; invalidate() drops even that one.
TEST(SerialQueueTest, LatestWinsDropsSupersededResults)
{
    const struct {
        SerialQueue::Mode mode;
        bool invalidate;
        std::vector<int> expected;
    } cases[] = {
        {SerialQueue::Mode::AllResults, false, {1, 2, 3}},
        {SerialQueue::Mode::LatestWins, false, {3}},
        {SerialQueue::Mode::LatestWins, true, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.mode) << " " << c.invalidate);
        SerialQueue queue(QStringLiteral("davuror.ocr"), c.mode);
        QObject guard;
        QSemaphore gate;
        // Keeps the queue busy until all three requests, and the invalidation if there is one, are
        // in. Otherwise the first result could be handed over before a newer request replaced it.
        queue.async([&] { gate.acquire(); });
        std::vector<int> results;
        std::atomic<int> ran{0};
        for (int i = 1; i <= 3; ++i)
            queue.async(&guard, [&ran, i] { ++ran; return i; }, [&results](int r) { results.push_back(r); });
        if (c.invalidate)
            queue.invalidate();
        gate.release();
        queue.waitForDone();
        drainMain();
        // Superseded and invalidated requests still do their work; only the delivery of their
        // results is dropped.
        EXPECT_EQ(ran.load(), 3);
        EXPECT_EQ(results, c.expected);
    }
}

TEST(DebouncerTest, BurstRunsOnceAfterTheLastRequestAndCancelDrops)
{
    // Timers fire only while the event loop runs, so sleeping here holds
    // them back; only lower bounds on time are checked, which load cannot break.
    int runs = 0;
    QElapsedTimer clock;
    qint64 ranAt = -1;
    Debouncer debouncer(60ms, [&] {
        ++runs;
        ranAt = clock.elapsed();
    });
    clock.start();
    debouncer.schedule();
    QThread::msleep(40);
    // Read before the four requests, so it is no later than the last of them and the bound below
    // holds on a slow machine.
    const qint64 lastRequest = clock.elapsed();
    for (int i = 0; i < 4; ++i)
        debouncer.schedule();
    test::waitFor([&] { return runs > 0; });
    // The requests come at about 40 ms, so the run is due at about 100 ms; a wait that was not
    // restarted would end at 60. The bound uses 55 rather than 60 to allow for a timer firing
    // slightly early.
    EXPECT_GE(ranAt, lastRequest + 55) << "each request restarts the wait";
    QTest::qWait(100);
    EXPECT_EQ(runs, 1);

    debouncer.schedule();
    debouncer.cancel();
    EXPECT_FALSE(debouncer.isPending());
    QTest::qWait(100);
    EXPECT_EQ(runs, 1);

    // A replaced action runs instead of the old one.
    QString ran;
    debouncer.schedule([&] { ran = QStringLiteral("old"); });
    debouncer.schedule([&] { ran = QStringLiteral("new"); });
    test::waitFor([&] { return !ran.isEmpty(); });
    EXPECT_EQ(ran, QStringLiteral("new"));
    // The action given to schedule() also replaces the one from the constructor, so runs does not
    // grow.
    EXPECT_EQ(runs, 1);
}

TEST(RepeatingTimerTest, TicksUntilStopped)
{
    int ticks = 0;
    RepeatingTimer timer(10ms, [&] { ++ticks; });
    timer.start();
    test::waitFor([&] { return ticks >= 3; });
    timer.stop();
    const int atStop = ticks;
    // Five periods pass with the event loop running, so a timer still active would have ticked.
    QTest::qWait(50);
    EXPECT_EQ(ticks, atStop);
    EXPECT_FALSE(timer.isActive());
}

TEST(DispatchConcurrentForTest, RunsEveryItemOnceAndReturnsWhenAllHaveRun)
{
    for (size_t count : {size_t(0), size_t(1), size_t(2), size_t(1000)}) {
        // Built at its full size, because atomics can be neither copied nor moved when a vector
        // grows.
        std::vector<std::atomic<int>> runs(count);
        Dispatch::concurrentFor(count, [&](size_t i) {
            if (i % 7 == 3)
                QThread::usleep(200); // some items slower than others
            ++runs[i];
        });
        // Read straight after the call with no further wait, so an item still running when
        // concurrentFor() returned would show as 0.
        for (size_t i = 0; i < count; ++i)
            EXPECT_EQ(runs[i].load(), 1) << "item " << i << " of " << count;
    }
}

TEST(DispatchConcurrentForTest, FinishesWhenEveryPoolThreadIsBusyOrIsTheCaller)
{
    // Every pool thread blocked but one, which runs a loop of its own: the
    // loop may not wait on helpers the pool cannot start.
    QThreadPool& pool = Dispatch::backgroundPool();
    const int threads = pool.maxThreadCount();
    QSemaphore release, blocked;
    for (int t = 0; t < threads - 1; ++t)
        Dispatch::background([&] {
            blocked.release();
            release.acquire();
        });
    // Waits until the blockers are really running, which leaves one free thread, the one the
    // loop's caller takes. With a pool of one thread there are no blockers and this returns at
    // once.
    blocked.acquire(threads - 1);
    std::atomic<int> sum{0};
    QSemaphore finished;
    Dispatch::background([&] {
        Dispatch::concurrentFor(100, [&](size_t i) { sum += int(i); });
        finished.release();
    });
    // A loop that waited for helpers would never get here.
    finished.acquire();
    release.release(threads - 1);
    // The blockers use the semaphores declared here, so they must have ended before the test
    // returns.
    pool.waitForDone();
    EXPECT_EQ(sum.load(), 4950);
}

TEST(DispatchConcurrentForTest, AnItemThatThrowsLeavesTheOthersRunning)
{
    std::vector<std::atomic<int>> runs(64);
    Dispatch::concurrentFor(runs.size(), [&](size_t i) {
        // Thrown before the increment, so item 5 stays at 0 while the other 63 reach 1. The
        // exception must not leave concurrentFor() either, as that would fail the test.
        if (i == 5)
            throw std::runtime_error("item 5");
        ++runs[i];
    });
    for (size_t i = 0; i < runs.size(); ++i)
        EXPECT_EQ(runs[i].load(), i == 5 ? 0 : 1) << "item " << i;
}

} // namespace
} // namespace davu
