#pragma once

#include <QObject>
#include <QPointer>
#include <QThreadPool>

#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

namespace davu {

// Where work runs: our background pool for heavy one-shot jobs, our render
// pool for page renders and the like, our file-read pool for reads of whole
// files, and the UI thread for everything that touches windows and the model.
// No exception ever leaves a closure: one that throws is logged and dropped.
//
// Nothing of ours runs on Qt's global pool. Qt splits a large image
// conversion or smooth scaling over that pool and waits for the parts, also
// on a thread that holds a document (drawing an appearance into a save,
// printing, flattening); work of ours there that waits for a document could
// fill every thread of it, and the holder would wait for good.
class Dispatch {
public:
    // The process-wide pool for one-shot jobs: exports, prints, tool runs,
    // concurrentFor's helpers.
    static QThreadPool& backgroundPool();
    // The process-wide pool for page renders, page geometry, link lists and
    // previews: work that keeps coming while a document is held, and waits
    // for it. A thread that holds a document never waits on it.
    static QThreadPool& renderPool();
    // The process-wide pool for reads of a whole file (the digest of a file
    // just opened): long and bound by the disk. Apart from the other two, so
    // a large file's read never holds up the thumbnails and renders queued
    // behind it, also where the process has one processor and each pool one
    // thread.
    static QThreadPool& fileReadPool();

    // Runs work on the background pool.
    static void background(std::function<void()> work);
    // Runs work on the render pool.
    static void render(std::function<void()> work);
    // Runs work on the file-read pool.
    static void fileRead(std::function<void()> work);

    // Runs fn on the UI thread on a later turn of the event loop, in posting
    // order (also inside modal loops). When guard is given and has been
    // destroyed by then, fn is dropped.
    static void toMain(QObject* guard, std::function<void()> fn);
    static void toMain(std::function<void()> fn) { toMain(nullptr, std::move(fn)); }

    // Runs work on the background pool, then hands its result to then on the
    // UI thread while guard lives. Work that throws delivers nothing.
    template <typename Work, typename Then>
    static void async(QObject* guard, Work work, Then then)
    {
        asyncOn(&Dispatch::background, guard, std::move(work), std::move(then));
    }

    // As async, with the work on the file-read pool.
    template <typename Work, typename Then>
    static void asyncFileRead(QObject* guard, Work work, Then then)
    {
        asyncOn(&Dispatch::fileRead, guard, std::move(work), std::move(then));
    }

    template <typename Work, typename Then>
    static void async(Work work, Then then)
    {
        async(nullptr, std::move(work), std::move(then));
    }

    // Runs body(0) … body(count − 1) on the background pool and the calling
    // thread, and returns when every call has returned. The calling thread
    // takes items too, so the loop finishes even when the pool is busy (or
    // the caller is one of its threads). A call that throws is logged and
    // the others still run.
    static void concurrentFor(size_t count, const std::function<void(size_t)>& body);

    // Runs fn with any exception caught and logged under tag. Returns false
    // when it threw.
    static bool runGuarded(const char* tag, const std::function<void()>& fn);

private:
    template <typename Work, typename Then>
    static void asyncOn(void (*start)(std::function<void()>), QObject* guard, Work work, Then then)
    {
        using T = std::invoke_result_t<Work&>;
        QPointer<QObject> weak(guard);
        const bool guarded = guard != nullptr;
        start([work = std::move(work), then = std::move(then), weak, guarded]() mutable {
            if constexpr (std::is_void_v<T>) {
                work();
                toMainChecked(weak, guarded, [then = std::move(then)]() mutable { then(); });
            } else {
                auto result = std::make_shared<T>(work());
                toMainChecked(weak, guarded,
                              [then = std::move(then), result]() mutable { then(std::move(*result)); });
            }
        });
    }

    static void toMainChecked(const QPointer<QObject>& guard, bool guarded, std::function<void()> fn);
};

} // namespace davu
