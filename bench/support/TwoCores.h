#pragma once
// Comparisons run both sides on the same two processors: the benchmark pins
// itself before it starts anything, and every program it starts inherits
// the pinning. The last two processors it may use, away from the first ones
// the system's own work tends to take.
#include <sched.h>

#include <cstdio>
#include <vector>

namespace davu::bench {

inline void pinToTwoCores()
{
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (sched_getaffinity(0, sizeof allowed, &allowed) != 0)
        return;
    std::vector<int> cpus;
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
        if (CPU_ISSET(cpu, &allowed))
            cpus.push_back(cpu);
    if (cpus.size() < 2)
        return;
    cpu_set_t two;
    CPU_ZERO(&two);
    CPU_SET(cpus[cpus.size() - 2], &two);
    CPU_SET(cpus.back(), &two);
    if (sched_setaffinity(0, sizeof two, &two) == 0)
        std::printf("pinned to processors %d and %d, both sides alike\n", cpus[cpus.size() - 2], cpus.back());
}

} // namespace davu::bench
