/*
 * Forwards a QTimer's timeouts to the stored action through Dispatch::runGuarded; an empty action
 * is skipped.
 */
#include "RepeatingTimer.h"

#include "Dispatch.h"

namespace davu {

RepeatingTimer::RepeatingTimer(std::chrono::milliseconds interval, std::function<void()> tick, QObject* parent)
    : QObject(parent), m_tick(std::move(tick))
{
    m_timer.setTimerType(Qt::PreciseTimer);
    m_timer.setInterval(interval);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        if (m_tick)
            Dispatch::runGuarded("[Timer]", m_tick);
    });
}

void RepeatingTimer::start()
{
    // Called while already running, this begins the interval anew.
    m_timer.start();
}

void RepeatingTimer::stop()
{
    m_timer.stop();
}

} // namespace davu
