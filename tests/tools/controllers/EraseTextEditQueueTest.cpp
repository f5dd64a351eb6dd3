/*
 * Checks that queued edits run one by one in the order given and that their results come back
 * through the event loop. The edit callback may run on another thread, so what it shares is atomic
 * or locked. The result callback runs while the test handles events, so its list needs no lock.
 */
#include "tools/controllers/EraseTextEditQueue.h"

#include <QCoreApplication>
#include <QThread>
#include <atomic>
#include <gtest/gtest.h>
#include <mutex>

using namespace davu;

TEST(EraseTextEditQueue, EditsRunOneAtATimeInOrder)
{
    std::atomic<int> running{0}, mostAtOnce{0};
    std::mutex lock;
    std::vector<int> ran;
    std::vector<std::pair<int, bool>> finished;
    {
        EraseTextEditQueue queue(
            "test",
            [&](int page, const QRectF&) {
                const int now = ++running;
                int seen = mostAtOnce.load();
                // Keeps the highest count seen. A failed exchange reloads seen, so the loop ends
                // once a value at least as high is stored.
                while (now > seen && !mostAtOnce.compare_exchange_weak(seen, now)) {
                }
                QThread::msleep(page % 2 ? 1 : 5); // uneven work must not reorder
                {
                    std::lock_guard g(lock);
                    ran.push_back(page);
                }
                --running;
                // Page 3 fails, and pages 4 and 5 must still run.
                return page != 3;
            },
            [&](int page, const QRectF& rect, bool ok) {
                EXPECT_EQ(rect, QRectF(page, 0, 10, 10));
                finished.push_back({page, ok});
            });
        for (int page = 0; page < 6; ++page)
            queue.enqueue(page, QRectF(page, 0, 10, 10));
        EXPECT_EQ(queue.pendingCount(), 6);
        queue.waitForDone();
        // waitForDone covers the edits only; their results still have to be delivered as events.
        for (int i = 0; i < 50 && finished.size() < 6; ++i)
            QCoreApplication::processEvents();
        EXPECT_EQ(queue.pendingCount(), 0);
    }
    EXPECT_EQ(ran, (std::vector<int>{0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(mostAtOnce.load(), 1);
    ASSERT_EQ(finished.size(), 6u);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(finished[size_t(i)], std::pair(i, i != 3));
}

TEST(EraseTextEditQueue, ResultsStopOnceTheQueueIsGone)
{
    int delivered = 0;
    {
        EraseTextEditQueue queue("gone", [](int, const QRectF&) { return true; },
                                 [&](int, const QRectF&, bool) { ++delivered; });
        queue.enqueue(0, {});
    }
    QCoreApplication::processEvents();
    EXPECT_EQ(delivered, 0);
}
