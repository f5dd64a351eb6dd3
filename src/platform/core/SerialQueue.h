#pragma once

#include "Dispatch.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QThreadPool>

#include <atomic>
#include <functional>
#include <memory>
#include <type_traits>

namespace davu {

// A named queue that runs its work items one at a time, in the order they
// were added, on a background thread ("davuror.ocr", one per document for
// edits that rewrite its file).
//
// In latest-wins mode each request made with async(guard, work, then) starts
// a new generation; a result whose request has been superseded by a newer
// one (or by invalidate()) is dropped instead of reaching then.
class SerialQueue {
public:
    enum class Mode { AllResults, LatestWins };

    explicit SerialQueue(QString label, Mode mode = Mode::AllResults);
    // Waits for the work already queued to finish.
    ~SerialQueue();
    SerialQueue(const SerialQueue&) = delete;
    SerialQueue& operator=(const SerialQueue&) = delete;

    const QString& label() const { return m_label; }
    Mode mode() const { return m_mode; }

    // Adds a work item with no result.
    void async(std::function<void()> work);

    // Runs work on the queue and hands its result to then on the UI thread
    // while guard lives (and, in latest-wins mode, while no newer request
    // was made). Work that throws delivers nothing.
    template <typename Work, typename Then>
    void async(QObject* guard, Work work, Then then)
    {
        using T = std::invoke_result_t<Work&>;
        QPointer<QObject> weak(guard);
        const bool guarded = guard != nullptr;
        auto generations = m_generation;
        const quint64 mine = ++*generations;
        const bool latestWins = m_mode == Mode::LatestWins;
        async([work = std::move(work), then = std::move(then), weak, guarded, generations, mine,
               latestWins]() mutable {
            auto current = [generations, mine, latestWins] { return !latestWins || *generations == mine; };
            if constexpr (std::is_void_v<T>) {
                work();
                Dispatch::toMain(nullptr, [then = std::move(then), weak, guarded, current]() mutable {
                    if ((!guarded || weak) && current())
                        then();
                });
            } else {
                auto result = std::make_shared<T>(work());
                Dispatch::toMain(nullptr, [then = std::move(then), weak, guarded, current, result]() mutable {
                    if ((!guarded || weak) && current())
                        then(std::move(*result));
                });
            }
        });
    }

    // Drops the results of every request made so far (latest-wins mode).
    void invalidate() { ++*m_generation; }

    // Blocks until every queued item has run. For shutdown and tests.
    void waitForDone();

private:
    QString m_label;
    Mode m_mode;
    // Shared with pending deliveries, which may run after the queue is gone.
    std::shared_ptr<std::atomic<quint64>> m_generation = std::make_shared<std::atomic<quint64>>(0);
    QThreadPool m_pool;
};

} // namespace davu
