#include "SerialQueue.h"

#include <QRunnable>

namespace davu {

SerialQueue::SerialQueue(QString label, Mode mode) : m_label(std::move(label)), m_mode(mode)
{
    // One thread and a first-in first-out queue make the pool a serial queue.
    m_pool.setMaxThreadCount(1);
    m_pool.setObjectName(m_label);
}

SerialQueue::~SerialQueue()
{
    m_pool.waitForDone();
}

void SerialQueue::async(std::function<void()> work)
{
    const QByteArray tag = "[" + m_label.toUtf8() + "]";
    m_pool.start(QRunnable::create([work = std::move(work), tag] { Dispatch::runGuarded(tag.constData(), work); }));
}

void SerialQueue::waitForDone()
{
    m_pool.waitForDone();
}

} // namespace davu
