#include "Dispatch.h"

#include "Log.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QRunnable>

#include <QThread>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <vector>

namespace davu {

namespace {

// A pool of ours, made on first use. Work still queued or running when the
// application goes would use the PDF engine after it is gone: `atExit`
// waits for it then, as Qt waits for its own pool.
struct OwnPool {
    QThreadPool pool;

    OwnPool(const char* name, QtCleanUpFunction atExit, int leastThreads = 1)
    {
        pool.setObjectName(QString::fromLatin1(name));
        pool.setMaxThreadCount(std::max(leastThreads, pool.maxThreadCount()));
        if (QCoreApplication::instance())
            qAddPostRoutine(atExit);
    }
};

} // namespace

QThreadPool& Dispatch::backgroundPool()
{
    static OwnPool own("davuror.background", [] { backgroundPool().waitForDone(); });
    return own.pool;
}

QThreadPool& Dispatch::renderPool()
{
    // Renders nobody will see are dropped first.
    static OwnPool own("davuror.render", [] {
        renderPool().clear();
        renderPool().waitForDone();
    });
    return own.pool;
}

QThreadPool& Dispatch::fileReadPool()
{
    // Two reads at once at least: a window opening a file does not wait for
    // another window's read of a large one.
    static OwnPool own("davuror.fileread", [] { fileReadPool().waitForDone(); }, 2);
    return own.pool;
}

bool Dispatch::runGuarded(const char* tag, const std::function<void()>& fn)
{
    try {
        fn();
        return true;
    } catch (const std::exception& e) {
        davuLog(tag, "Work item failed: %s", e.what());
    } catch (...) {
        davuLog(tag, "Work item failed with an unknown exception");
    }
    return false;
}

void Dispatch::background(std::function<void()> work)
{
    backgroundPool().start(QRunnable::create([work = std::move(work)] { runGuarded("[Dispatch]", work); }));
}

void Dispatch::render(std::function<void()> work)
{
    renderPool().start(QRunnable::create([work = std::move(work)] { runGuarded("[Render]", work); }));
}

void Dispatch::fileRead(std::function<void()> work)
{
    fileReadPool().start(QRunnable::create([work = std::move(work)] { runGuarded("[FileRead]", work); }));
}

namespace {

// The items of one concurrentFor: each thread takes the next until none are left.
struct SharedLoop {
    size_t count = 0;
    const std::function<void(size_t)>* body = nullptr;
    std::atomic<size_t> next{0};

    void work()
    {
        for (size_t i = next++; i < count; i = next++)
            Dispatch::runGuarded("[Dispatch]", [this, i] { (*body)(i); });
    }
};

// One pool helper of a loop: tells the waiting caller when it has finished.
class LoopHelper : public QRunnable {
public:
    explicit LoopHelper(SharedLoop& loop) : m_loop(loop) { setAutoDelete(false); }

    void run() override
    {
        m_loop.work();
        std::lock_guard lock(m_mutex);
        m_done = true;
        m_finished.notify_all();
    }

    void wait()
    {
        std::unique_lock lock(m_mutex);
        m_finished.wait(lock, [this] { return m_done; });
    }

private:
    SharedLoop& m_loop;
    std::mutex m_mutex;
    std::condition_variable m_finished;
    bool m_done = false;
};

} // namespace

void Dispatch::concurrentFor(size_t count, const std::function<void(size_t)>& body)
{
    SharedLoop loop;
    loop.count = count;
    loop.body = &body;
    QThreadPool& pool = backgroundPool();
    const size_t helpers = count < 2 ? 0 : std::min(count - 1, size_t(std::max(0, pool.maxThreadCount() - 1)));
    std::vector<std::unique_ptr<LoopHelper>> started;
    for (size_t h = 0; h < helpers; ++h) {
        started.push_back(std::make_unique<LoopHelper>(loop));
        pool.start(started.back().get());
    }
    loop.work();
    // A helper the pool has not started yet is taken back; one that runs is
    // waited for (it finds no items left, or finishes the one it took).
    for (const auto& helper : started)
        if (!pool.tryTake(helper.get()))
            helper->wait();
}

void Dispatch::toMainChecked(const QPointer<QObject>& guard, bool guarded, std::function<void()> fn)
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app)
        return;
    // Posted to the application object so it runs on the UI thread whatever
    // thread the guard lives in; the guard is checked when the call runs.
    QMetaObject::invokeMethod(
        app,
        [guard, guarded, fn = std::move(fn)] {
            if (guarded && guard.isNull())
                return;
            runGuarded("[Dispatch]", fn);
        },
        Qt::QueuedConnection);
}

void Dispatch::toMain(QObject* guard, std::function<void()> fn)
{
    toMainChecked(QPointer<QObject>(guard), guard != nullptr, std::move(fn));
}

} // namespace davu
