#pragma once

#include "platform/ui/PageSource.h"

#include <QColor>
#include <QMutex>
#include <QSemaphore>
#include <algorithm>
#include <atomic>
#include <vector>

namespace davu::test {

// Pages of given geometry that render as flat colour, counting calls and
// noting whether two renders ever overlapped. With a gate, each render waits
// for one release() so tests can hold a render in flight. The page at
// `slowPage` is stopped by its limit until it has been stopped `slowStops`
// times; pages in `unreadable` cannot be read when rendered.
class FakePageSource : public PageSource {
public:
    explicit FakePageSource(std::vector<PageGeometry> pages) : m_pages(std::move(pages)) {}

    int pageCount() const override { return static_cast<int>(m_pages.size()); }
    PageGeometry geometry(int page) const override { return m_pages.at(page); }
    PageRenderResult render(int page, double scale, const QRect& region, const PdfRenderCookie&, int retry) override
    {
        if (++m_active > 1)
            overlapped = true;
        lastStartedScale = scale;
        started.release();
        if (gated)
            gate.acquire();
        QImage img(region.size(), QImage::Format_ARGB32_Premultiplied);
        img.fill(color);
        {
            QMutexLocker lock(&m_mutex);
            m_log.push_back({page, scale, region, retry});
        }
        ++renders;
        --m_active;
        if (page == slowPage && retry < slowStops)
            return {QImage(), PageRenderStatus::Stopped};
        if (std::find(unreadable.begin(), unreadable.end(), page) != unreadable.end())
            return {QImage(), PageRenderStatus::Unreadable};
        return {img};
    }

    struct Call {
        int page;
        double scale;
        QRect region;
        int retry;
    };
    std::vector<Call> callsFor(int page) const
    {
        std::vector<Call> calls;
        for (const Call& c : log())
            if (c.page == page)
                calls.push_back(c);
        return calls;
    }
    std::vector<Call> log() const
    {
        QMutexLocker lock(&m_mutex);
        return m_log;
    }

    QColor color{40, 90, 200};
    std::atomic<bool> gated{false};
    QSemaphore gate;
    QSemaphore started;
    std::atomic<int> renders{0};
    std::atomic<double> lastStartedScale{0};
    std::atomic<bool> overlapped{false};
    // Set before the view asks for anything.
    int slowPage = -1;
    int slowStops = 0;
    std::vector<int> unreadable;

private:
    std::vector<PageGeometry> m_pages;
    std::atomic<int> m_active{0};
    mutable QMutex m_mutex;
    std::vector<Call> m_log;
};

} // namespace davu::test
