/*
 * Keeps waiting jobs in a hash by key and hands them one by one to the background dispatcher.
 * pump() starts a job only when none is running, and the completion handler calls it again, so the
 * queue drains by itself. The generation copied at the start shows whether clear() came in
 * between, in which case the image is dropped.
 */
#include "pages/SerialRenderQueue.h"

#include "platform/core/Dispatch.h"

#include <QPointer>

#include <cstdlib>

namespace davu {

SerialRenderQueue::SerialRenderQueue(QObject* parent) : QObject(parent) {}

void SerialRenderQueue::enqueue(const QString& key, int order, Work work)
{
    m_queue.insert(key, Job{order, std::move(work)});
    pump();
}

void SerialRenderQueue::retainRange(int first, int last)
{
    for (auto it = m_queue.begin(); it != m_queue.end();) {
        if (it->order < first || it->order > last)
            it = m_queue.erase(it);
        else
            ++it;
    }
}

void SerialRenderQueue::clear()
{
    m_queue.clear();
    ++m_generation;
}

void SerialRenderQueue::pump()
{
    if (m_running || m_queue.isEmpty())
        return;
    auto best = m_queue.begin();
    // With the focus at 10, order 12 beats order 7 (2 against 3). A tie falls to the hash's
    // unspecified order.
    for (auto it = m_queue.begin(); it != m_queue.end(); ++it)
        if (std::abs(it->order - m_focus) < std::abs(best->order - m_focus))
            best = it;
    const QString key = best.key();
    Work work = std::move(best->work);
    m_queue.erase(best);
    m_running = true;
    const quint64 generation = m_generation;
    QPointer<SerialRenderQueue> self(this);
    Dispatch::async(
        this,
        [work = std::move(work)] {
            // A job that fails must still free the queue for the next one.
            try {
                return work();
            } catch (...) {
                return QImage();
            }
        },
        [self, key, generation](QImage image) {
            if (!self)
                return;
            // Cleared before ready() goes out, so a slot that calls enqueue() may start the next
            // job at once; the pump() below then returns early.
            self->m_running = false;
            if (generation == self->m_generation)
                emit self->ready(key, image);
            self->pump();
        });
}

} // namespace davu
