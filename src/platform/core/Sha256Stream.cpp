/*
 * Computes a SHA-256 on a background thread from bytes added in pieces. add() copies them into a
 * block, handOver() queues each full block, and run() hashes the queue in order. The mutex guards
 * the queue and the finished flag, while the gathering block belongs to the caller's thread alone,
 * so one thread at a time may add. If no thread can be started, blocks are hashed on the caller's
 * thread.
 */
#include "Sha256Stream.h"

#include <QByteArray>
#include <QCryptographicHash>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <system_error>
#include <thread>

namespace davu {

namespace {

// Pieces are gathered into blocks this large before they are handed over;
// at most this many wait, so memory stays bounded if the hash falls behind.
constexpr qsizetype blockBytes = 4 << 20;
// Four waiting blocks hold 16 MiB; with one being gathered and one being hashed the total is about
// 24 MiB.
constexpr size_t waitingBlocks = 4;

} // namespace

struct Sha256Stream::Worker {
    QCryptographicHash hash{QCryptographicHash::Sha256};
    QByteArray gathering;
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<QByteArray> waiting;
    bool finished = false;
    std::thread thread;

    void run()
    {
        std::unique_lock lock(mutex);
        for (;;) {
            changed.wait(lock, [this] { return finished || !waiting.empty(); });
            // Reached with an empty queue only when finished is set, so blocks still waiting are
            // hashed before the thread ends.
            if (waiting.empty())
                return;
            QByteArray block = std::move(waiting.front());
            waiting.pop_front();
            changed.notify_all();
            // Hashing runs unlocked so that handOver() can queue another block meanwhile.
            lock.unlock();
            hash.addData(block);
            lock.lock();
        }
    }

    void handOver()
    {
        if (gathering.isEmpty())
            return;
        if (!thread.joinable()) {
            hash.addData(gathering);
            gathering.clear();
            return;
        }
        std::unique_lock lock(mutex);
        changed.wait(lock, [this] { return waiting.size() < waitingBlocks; });
        waiting.push_back(std::move(gathering));
        gathering = QByteArray();
        changed.notify_all();
    }

    void stop()
    {
        if (!thread.joinable())
            return;
        {
            std::lock_guard lock(mutex);
            finished = true;
        }
        changed.notify_all();
        thread.join();
    }
};

Sha256Stream::Sha256Stream() : m_worker(std::make_unique<Worker>())
{
    try {
        m_worker->thread = std::thread([worker = m_worker.get()] { worker->run(); });
    } catch (const std::system_error&) {
        // No thread to be had: hashed as the pieces come instead.
    }
}

Sha256Stream::~Sha256Stream()
{
    m_worker->stop();
}

void Sha256Stream::add(const char* data, size_t size)
{
    while (size > 0) {
        if (m_worker->gathering.capacity() < blockBytes)
            m_worker->gathering.reserve(blockBytes);
        const qsizetype room = blockBytes - m_worker->gathering.size();
        // Adding 5 MiB to an empty block takes 4 MiB, hands that over, and leaves 1 MiB gathered.
        const qsizetype taken = qsizetype(std::min<size_t>(size, size_t(room)));
        m_worker->gathering.append(data, taken);
        data += taken;
        size -= size_t(taken);
        if (m_worker->gathering.size() >= blockBytes)
            m_worker->handOver();
    }
}

QString Sha256Stream::finishHex()
{
    // The last, partly filled block must be queued before stop(), whose join also makes the hash
    // ready to read from this thread.
    m_worker->handOver();
    m_worker->stop();
    return QString::fromLatin1(m_worker->hash.result().toHex());
}

} // namespace davu
