// Stopping renders: the cookie callers hold, and the device that enforces it.

#include "PdfPage.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <limits>
#include <mutex>
#include <thread>
#include <vector>

#include "base/PdfDocumentState.h"

namespace davu {

namespace detail {
namespace {

using Clock = std::chrono::steady_clock;

// MuPDF's cookie flag, set from the watching thread while MuPDF reads it.
void setAbort(fz_cookie& cookie)
{
    __atomic_store_n(&cookie.abort, 1, __ATOMIC_RELAXED);
}

// The one watching thread: it sets the flag of each stop under way when
// its time limit passes, or at once when its caller's cookie is aborted
// (the cookie wakes it). It sleeps until the nearest time limit, or for
// good while there is none. It is the only one that reads the clock.
class Watch {
public:
    static Watch& instance()
    {
        // Never destroyed: its thread may still look at the list while the
        // process exits.
        static Watch* watch = new Watch;
        return *watch;
    }
    void add(RenderStop* stop)
    {
        std::lock_guard lock(m_mutex);
        m_stops.push_back(stop);
        if (!m_started) {
            m_started = true;
            std::thread([this] { run(); }).detach();
        }
        m_looked = false;
        m_wake.notify_one();
    }
    void remove(RenderStop* stop)
    {
        std::lock_guard lock(m_mutex);
        m_stops.erase(std::remove(m_stops.begin(), m_stops.end(), stop), m_stops.end());
    }
    // A cookie was aborted: look again now.
    void wake()
    {
        std::lock_guard lock(m_mutex);
        m_looked = false;
        m_wake.notify_one();
    }

private:
    void run()
    {
        std::unique_lock lock(m_mutex);
        for (;;) {
            m_looked = true;
            long long nearest = std::numeric_limits<long long>::max();
            for (RenderStop* stop : m_stops) {
                if (stop->flagged())
                    continue;
                if (stop->due())
                    setAbort(stop->mupdfCookie);
                else if (stop->hasDeadline)
                    nearest = std::min(nearest, stop->deadline);
            }
            const auto woken = [this] { return !m_looked; };
            if (nearest == std::numeric_limits<long long>::max())
                m_wake.wait(lock, woken);
            else
                m_wake.wait_until(lock, Clock::time_point(Clock::duration(nearest)), woken);
        }
    }
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::vector<RenderStop*> m_stops;
    bool m_started = false;
    bool m_looked = false; // since the last add or wake
};

} // namespace
} // namespace detail

struct PdfRenderCookie::State {
    std::atomic<bool> aborted{false};
};

PdfRenderCookie::PdfRenderCookie() : d(std::make_unique<State>()) {}
PdfRenderCookie::~PdfRenderCookie() = default;

void PdfRenderCookie::abort()
{
    d->aborted.store(true, std::memory_order_relaxed);
    detail::Watch::instance().wake();
}

bool PdfRenderCookie::aborted() const
{
    return d->aborted.load(std::memory_order_relaxed);
}

namespace detail {
namespace {

// Sits in front of the draw device. MuPDF checks its own cookie only between
// the operators of the page's top-level content, never inside forms, patterns
// or glyph procedures, where rendering bombs nest. Every drawing call passes
// through here, so a stop ends the render wherever it is, by throwing
// MuPDF's abort error.
struct GuardDevice {
    fz_device super;
    fz_device* target;
    RenderStop* stop;
};

void check(fz_context* ctx, fz_device* dev)
{
    if (reinterpret_cast<GuardDevice*>(dev)->stop->flagged())
        fz_throw(ctx, FZ_ERROR_ABORT, "render stopped");
}

fz_device* target(fz_device* dev)
{
    return reinterpret_cast<GuardDevice*>(dev)->target;
}

// One relay per device call: checks (drawing calls only), then hands the
// call to the draw device through MuPDF's public entry point.
template <typename F, F Api, bool Checks>
struct Relay;
template <typename R, typename... Args, R (*Api)(fz_context*, fz_device*, Args...), bool Checks>
struct Relay<R (*)(fz_context*, fz_device*, Args...), Api, Checks> {
    static R call(fz_context* ctx, fz_device* dev, Args... args)
    {
        if constexpr (Checks)
            check(ctx, dev);
        return Api(ctx, target(dev), args...);
    }
};
// The calls that end what an earlier one began (a clip, a mask, a group,
// a tile), and the close. MuPDF's draw device pops its stack before it
// allocates in some of them (a group's pixels converted to the render's
// colours, a tile kept for reuse), and an allocation refused there, once a
// stop had set the flag, left the popped pixmaps to nobody: a page-sized
// leak per stopped render of a page drawn as a group. What they allocate is
// bounded by what the beginning call took, so they run with the thread's
// allocation limit lifted. (An end that a stop keeps from being reached
// leaves its level on the stack, and dropping the device frees it.)
template <typename F, F Api>
struct Ending;
template <typename... Args, void (*Api)(fz_context*, fz_device*, Args...)>
struct Ending<void (*)(fz_context*, fz_device*, Args...), Api> {
    static void call(fz_context* ctx, fz_device* dev, Args... args)
    {
        mu::AllocationLimit* const limit = mu::limitAllocations(nullptr);
        fz_try(ctx)
        {
            Api(ctx, target(dev), args...);
        }
        fz_always(ctx)
        {
            mu::limitAllocations(limit);
        }
        fz_catch(ctx)
        {
            fz_rethrow(ctx);
        }
    }
};
#define DAVU_DRAW(f) &Relay<decltype(&f), &f, true>::call
#define DAVU_PASS(f) &Relay<decltype(&f), &f, false>::call
#define DAVU_END(f) &Ending<decltype(&f), &f>::call

void dropGuard(fz_context* ctx, fz_device* dev)
{
    fz_drop_device(ctx, target(dev));
}

} // namespace

fz_device* newGuardDevice(fz_context* ctx, fz_device* drawDevice, RenderStop& stop)
{
    auto* dev = static_cast<GuardDevice*>(static_cast<void*>(fz_new_device_of_size(ctx, sizeof(GuardDevice))));
    dev->target = fz_keep_device(ctx, drawDevice);
    dev->stop = &stop;
    fz_device& d = dev->super;
    d.hints = drawDevice->hints;
    d.flags = drawDevice->flags;
    d.close_device = DAVU_END(fz_close_device);
    d.drop_device = dropGuard;
    d.fill_path = DAVU_DRAW(fz_fill_path);
    d.stroke_path = DAVU_DRAW(fz_stroke_path);
    d.clip_path = DAVU_DRAW(fz_clip_path);
    d.clip_stroke_path = DAVU_DRAW(fz_clip_stroke_path);
    d.fill_text = DAVU_DRAW(fz_fill_text);
    d.stroke_text = DAVU_DRAW(fz_stroke_text);
    d.clip_text = DAVU_DRAW(fz_clip_text);
    d.clip_stroke_text = DAVU_DRAW(fz_clip_stroke_text);
    d.ignore_text = DAVU_DRAW(fz_ignore_text);
    d.fill_shade = DAVU_DRAW(fz_fill_shade);
    d.fill_image = DAVU_DRAW(fz_fill_image);
    d.fill_image_mask = DAVU_DRAW(fz_fill_image_mask);
    d.clip_image_mask = DAVU_DRAW(fz_clip_image_mask);
    d.pop_clip = DAVU_END(fz_pop_clip);
    d.begin_mask = DAVU_DRAW(fz_begin_mask);
    d.end_mask = DAVU_END(fz_end_mask);
    d.begin_group = DAVU_DRAW(fz_begin_group);
    d.end_group = DAVU_END(fz_end_group);
    d.begin_tile = DAVU_DRAW(fz_begin_tile_id);
    d.end_tile = DAVU_END(fz_end_tile);
    d.render_flags = DAVU_PASS(fz_render_flags);
    d.set_default_colorspaces = DAVU_PASS(fz_set_default_colorspaces);
    d.begin_layer = DAVU_PASS(fz_begin_layer);
    d.end_layer = DAVU_END(fz_end_layer);
    return &dev->super;
}

void RenderStop::start(const PdfRenderCookie* c, int timeLimitMs)
{
    cookie = c;
    hasDeadline = timeLimitMs > 0;
    if (hasDeadline)
        deadline = (Clock::now() + std::chrono::milliseconds(timeLimitMs)).time_since_epoch().count();
}

bool RenderStop::due() const
{
    return (cookie && cookie->aborted()) || (hasDeadline && Clock::now().time_since_epoch().count() > deadline);
}

bool RenderStop::flagged() const
{
    return __atomic_load_n(&mupdfCookie.abort, __ATOMIC_RELAXED) != 0;
}

RenderStop::Reason RenderStop::finish()
{
    if (reason == None && flagged())
        reason = cookie && cookie->aborted() ? Aborted : TimedOut;
    return reason;
}

WatchedStop::WatchedStop(RenderStop& stop) : m_stop(stop), m_watched(stop.cookie || stop.hasDeadline)
{
    m_limit.largest = largestPageBlock;
    m_limit.stop = &stop.mupdfCookie.abort;
    m_outer = mu::limitAllocations(&m_limit);
    if (m_watched)
        Watch::instance().add(&m_stop);
}

WatchedStop::~WatchedStop()
{
    if (m_watched)
        Watch::instance().remove(&m_stop);
    mu::limitAllocations(m_outer);
    if (m_limit.refused)
        setAbort(m_stop.mupdfCookie);
}

} // namespace detail
} // namespace davu
