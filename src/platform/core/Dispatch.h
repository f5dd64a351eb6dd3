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

// Where work runs: the shared background pool for heavy one-shot jobs, and
// the UI thread for everything that touches windows and the model.
// No exception ever leaves a closure: one that throws is logged and dropped.
class Dispatch {
public:
    // The process-wide background pool.
    static QThreadPool& globalPool();

    // Runs work on the background pool.
    static void background(std::function<void()> work);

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
        using T = std::invoke_result_t<Work&>;
        QPointer<QObject> weak(guard);
        const bool guarded = guard != nullptr;
        background([work = std::move(work), then = std::move(then), weak, guarded]() mutable {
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
    static void toMainChecked(const QPointer<QObject>& guard, bool guarded, std::function<void()> fn);
};

} // namespace davu
