#pragma once
// Renders images one at a time on the background pool, the wanted one
// nearest a focus point first; work nobody waits for any more is dropped
// before it starts. Results arrive on the UI thread through ready().
#include <QHash>
#include <QImage>
#include <QObject>
#include <QString>

#include <functional>

namespace davu {

class SerialRenderQueue : public QObject {
    Q_OBJECT
public:
    using Work = std::function<QImage()>;

    explicit SerialRenderQueue(QObject* parent = nullptr);

    // Queues work under key (replacing queued work of that key); `order` is
    // compared with the focus to choose what runs next.
    void enqueue(const QString& key, int order, Work work);
    void setFocus(int order) { m_focus = order; }
    // Drops queued work whose order lies outside first … last.
    void retainRange(int first, int last);
    // Drops all queued work; what runs still finishes but is not reported.
    void clear();
    bool isQueued(const QString& key) const { return m_queue.contains(key); }
    bool isIdle() const { return !m_running && m_queue.isEmpty(); }

signals:
    void ready(const QString& key, const QImage& image);

private:
    struct Job {
        int order = 0;
        Work work;
    };
    void pump();

    QHash<QString, Job> m_queue;
    int m_focus = 0;
    bool m_running = false;
    quint64 m_generation = 0;
};

} // namespace davu
