/*
 * Lets tests inject write failures and alter written files through two stored callbacks. Each has
 * an atomic flag that tells whether it is set, so at() and rewrite() return early without locking
 * when it is not. Both callbacks share one mutex.
 */
#include "WriteFaults.h"

#include <atomic>
#include <cerrno>
#include <mutex>
#include <unistd.h>

namespace davu {

namespace {

std::atomic<bool> active{false};

std::mutex& answerLock()
{
    static std::mutex lock;
    return lock;
}

WriteFaults::Answer& answer()
{
    static WriteFaults::Answer set;
    return set;
}

WriteFaults::Rewrite& rewriter()
{
    static WriteFaults::Rewrite set;
    return set;
}

std::atomic<bool> rewriting{false};

} // namespace

void WriteFaults::setRewrite(Rewrite given)
{
    const std::lock_guard<std::mutex> hold(answerLock());
    rewriter() = std::move(given);
    rewriting = bool(rewriter());
}

void WriteFaults::rewrite(int fd)
{
    if (!rewriting.load(std::memory_order_relaxed))
        return;
    // Copied under the lock and called outside it, so the callback may itself call setRewrite() or
    // set() without deadlocking.
    Rewrite current;
    {
        const std::lock_guard<std::mutex> hold(answerLock());
        current = rewriter();
    }
    if (current)
        current(fd);
}

void WriteFaults::set(Answer given)
{
    const std::lock_guard<std::mutex> hold(answerLock());
    answer() = std::move(given);
    active = bool(answer());
}

int WriteFaults::at(Step step)
{
    // The program's own runs never take the lock.
    if (!active.load(std::memory_order_relaxed))
        return 0;
    Answer current;
    {
        const std::lock_guard<std::mutex> hold(answerLock());
        current = answer();
    }
    const int error = current ? current(step) : 0;
    if (error != 0)
        errno = error;
    return error;
}

bool WriteFaults::writeAll(int fd, const QByteArray& bytes, Step step)
{
    if (at(step) != 0)
        return false;
    const char* data = bytes.constData();
    qsizetype left = bytes.size();
    // A write may take only part: if 6 of 10 bytes go out, the next pass sends the remaining 4. An
    // interrupted call is repeated from the same place.
    while (left > 0) {
        const ssize_t done = ::write(fd, data, size_t(left));
        if (done < 0 && errno == EINTR)
            continue;
        if (done <= 0) {
            // A return of 0 sets no errno, so one is supplied for the caller.
            if (done == 0)
                errno = ENOSPC;
            return false;
        }
        data += done;
        left -= done;
    }
    return true;
}

} // namespace davu
