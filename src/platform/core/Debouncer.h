#pragma once

#include <QObject>
#include <QTimer>

#include <chrono>
#include <functional>

namespace davu {

// A cancellable delayed work item on the UI thread: each schedule() restarts
// the wait, so a burst of requests runs the action once, one interval after
// the last of them (navigator search 0.25 s, refresh 0.35 s, chart preview 0.12 s).
class Debouncer : public QObject {
    Q_OBJECT
public:
    explicit Debouncer(std::chrono::milliseconds interval, std::function<void()> action = {},
                       QObject* parent = nullptr);

    // Restarts the wait with the current action.
    void schedule();
    // Replaces the action and restarts the wait.
    void schedule(std::function<void()> action);
    // Drops the pending run, if any.
    void cancel();
    bool isPending() const { return m_timer.isActive(); }

    void setInterval(std::chrono::milliseconds interval) { m_timer.setInterval(interval); }
    std::chrono::milliseconds interval() const { return m_timer.intervalAsDuration(); }

private:
    void fire();

    QTimer m_timer;
    std::function<void()> m_action;
};

} // namespace davu
