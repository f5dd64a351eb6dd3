/*
 * Restarts one single-shot timer on each request and, when it runs out, runs the stored action
 * behind a guard that logs exceptions.
 */
#include "Debouncer.h"

#include "Dispatch.h"

namespace davu {

Debouncer::Debouncer(std::chrono::milliseconds interval, std::function<void()> action, QObject* parent)
    : QObject(parent), m_action(std::move(action))
{
    m_timer.setSingleShot(true);
    m_timer.setTimerType(Qt::PreciseTimer);
    m_timer.setInterval(interval);
    connect(&m_timer, &QTimer::timeout, this, &Debouncer::fire);
}

void Debouncer::schedule()
{
    m_timer.start();
}

void Debouncer::schedule(std::function<void()> action)
{
    m_action = std::move(action);
    m_timer.start();
}

void Debouncer::cancel()
{
    // The action stays stored, so a later schedule() without an argument runs it again.
    m_timer.stop();
}

void Debouncer::fire()
{
    if (!m_action)
        return;
    // A copy: the action may reschedule or replace itself while it runs.
    const std::function<void()> action = m_action;
    Dispatch::runGuarded("[Debouncer]", action);
}

} // namespace davu
