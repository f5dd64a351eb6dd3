#pragma once
// Runs one job per page on several threads, each with its own clone of the
// document (a document serves one thread at a time), and reports progress on
// the calling thread. Short documents run on the calling thread alone, page
// by page, reporting (i + 1) / n after each page.

#include "doctools/ToolEngineError.h"
#include "doctools/ToolRun.h"
#include "platform/pdf/PdfDocument.h"

#include "strings/Strings.h"

#include <QThread>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <thread>
#include <vector>

namespace davu {

// Fewer pages than this are not worth a thread each.
constexpr int pagesPerWorkerAtLeast = 32;
constexpr int maxPageWorkers = 4;

// `job(document, k)` handles item k (0 … count − 1) on `document`, which is
// the original or a clone; results[k] receives its value. Stops at the first
// failure or cancellation.
template <typename T>
ToolStatus forEachPage(ToolRun& run, const PdfDocument& document, int count, std::vector<T>& results,
                       const std::function<ToolResult<T>(const PdfDocument&, int)>& job, double share = 1.0)
{
    results.assign(size_t(std::max(count, 0)), T{});
    const int workers = std::clamp(std::min(QThread::idealThreadCount(), maxPageWorkers), 1,
                                   std::max(1, count / pagesPerWorkerAtLeast));
    if (workers <= 1) {
        for (int k = 0; k < count; ++k) {
            if (auto s = run.check(); !s)
                return s;
            auto r = job(document, k);
            if (!r.ok())
                return toolFailure(r.error());
            results[size_t(k)] = std::move(r.value());
            run.report(double(k + 1) / count * share);
        }
        return {};
    }
    std::atomic<int> done{0};
    std::atomic<bool> failed{false};
    std::vector<ToolStatus> statuses(static_cast<size_t>(workers));
    std::atomic<int> running{workers};
    // Own threads rather than the shared pool: the caller itself may be a
    // pool thread, and waiting on work queued behind it could stall.
    std::vector<std::thread> threads;
    for (int w = 0; w < workers; ++w) {
        threads.emplace_back([&, w] {
            struct Finish {
                std::atomic<int>& running;
                ~Finish() { --running; }
            } finish{running};
            auto clone = document.clone();
            if (!clone.ok()) {
                statuses[size_t(w)] = toolFailure(ToolEngineError::message(Strings::toolsErrCannotOpen()));
                failed = true;
                return;
            }
            // Contiguous ranges keep each clone's page lookups and caches local.
            const int from = int(qint64(count) * w / workers);
            const int to = int(qint64(count) * (w + 1) / workers);
            for (int k = from; k < to && !failed && !run.cancelled(); ++k) {
                auto r = job(clone.value(), k);
                if (!r.ok()) {
                    statuses[size_t(w)] = toolFailure(r.error());
                    failed = true;
                    return;
                }
                results[size_t(k)] = std::move(r.value());
                ++done;
            }
        });
    }
    int reported = 0;
    while (running.load() > 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(15));
        const int now = done.load();
        if (now != reported) {
            reported = now;
            run.report(double(now) / count * share);
        }
    }
    for (std::thread& t : threads)
        t.join();
    for (const ToolStatus& s : statuses) {
        if (!s.ok())
            return s;
    }
    if (auto s = run.check(); !s)
        return s;
    if (reported != count)
        run.report(share);
    return {};
}

} // namespace davu
