#pragma once

#include "platform/core/WriteFaults.h"

#include <cerrno>
#include <csignal>
#include <set>
#include <sys/stat.h>
#include <thread>

namespace davu::test {

// Has the file system answer as `answer` says on the way a document reaches
// the disk (WriteFaults), for as long as it lives: on the thread that made
// it (so the writes of work in the background go on as they would), or on
// every thread.
class FailingWrites {
public:
    enum class On { thisThread, anyThread };
    explicit FailingWrites(WriteFaults::Answer answer, On on = On::thisThread)
    {
        if (on == On::thisThread && answer) {
            answer = [answer = std::move(answer), self = std::this_thread::get_id()](WriteFaults::Step step) {
                return std::this_thread::get_id() == self ? answer(step) : 0;
            };
        }
        WriteFaults::set(std::move(answer));
    }
    ~FailingWrites() { WriteFaults::set({}); }
    FailingWrites(const FailingWrites&) = delete;
    FailingWrites& operator=(const FailingWrites&) = delete;

    // Every step in `steps` answers `error`.
    static WriteFaults::Answer at(std::set<WriteFaults::Step> steps, int error)
    {
        return [steps = std::move(steps), error](WriteFaults::Step step) { return steps.count(step) ? error : 0; };
    }
    // The process is killed at `step`, as the system would kill it.
    static WriteFaults::Answer killAt(WriteFaults::Step step)
    {
        return [step](WriteFaults::Step now) {
            if (now == step)
                ::raise(SIGKILL);
            return 0;
        };
    }
    // Files cannot be made without a name (as on vfat, NFS or older kernels).
    static WriteFaults::Answer namedOnly(WriteFaults::Answer then = {})
    {
        return [then = std::move(then)](WriteFaults::Step step) {
            if (step == WriteFaults::Step::make)
                return int(EOPNOTSUPP);
            return then ? then(step) : 0;
        };
    }
    // Files cannot be made without a name, and nothing tells a file from
    // one made later in its place but its contents: no birth time, no inode
    // generation (as on vfat through FUSE, or NFS).
    static WriteFaults::Answer namedUntold(WriteFaults::Answer then = {})
    {
        return namedOnly([then = std::move(then)](WriteFaults::Step step) {
            if (step == WriteFaults::Step::identify)
                return int(EOPNOTSUPP);
            return then ? then(step) : 0;
        });
    }
};

// The process's umask for as long as it lives.
class Umask {
public:
    explicit Umask(mode_t mask) : m_saved(::umask(mask)) {}
    ~Umask() { ::umask(m_saved); }
    Umask(const Umask&) = delete;
    Umask& operator=(const Umask&) = delete;

private:
    mode_t m_saved;
};

} // namespace davu::test
