#pragma once

#include <QObject>
#include <QTimer>

#include <chrono>
#include <functional>

namespace davu {

// Runs an action every interval on the UI thread while started
// (playback progress every 0.05 s, recording meter every 0.1 s).
class RepeatingTimer : public QObject {
    Q_OBJECT
public:
    RepeatingTimer(std::chrono::milliseconds interval, std::function<void()> tick, QObject* parent = nullptr);

    void start();
    void stop();
    bool isActive() const { return m_timer.isActive(); }
    std::chrono::milliseconds interval() const { return m_timer.intervalAsDuration(); }

private:
    QTimer m_timer;
    std::function<void()> m_tick;
};

} // namespace davu
