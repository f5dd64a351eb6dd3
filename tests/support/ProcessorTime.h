#pragma once
// The processor time the process has spent: what a bound on work counts in
// a test, since other work on the machine stretches the clock's time but
// not this.
#include <QtGlobal>

#include <ctime>

namespace davu::test {

// In milliseconds, every thread of the process together; or one thread's,
// by its clock (pthread_getcpuclockid).
inline qint64 processorMs(clockid_t clock = CLOCK_PROCESS_CPUTIME_ID)
{
    timespec spent{};
    clock_gettime(clock, &spent);
    return qint64(spent.tv_sec) * 1000 + spent.tv_nsec / 1000000;
}

} // namespace davu::test
