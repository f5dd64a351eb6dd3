#pragma once
// Comparisons run both sides on the same two processors: the benchmark pins
// itself before it starts anything, and every program it starts inherits
// the pinning.
#include <QByteArray>
#include <QString>

#include <sched.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace davu::bench {

// Keeps this benchmark and every process it starts on the same two cores
// (DAVU_BENCH_CPUS="2,3" names them; by default the last two this process
// may use), so that both sides of a comparison get the same processors
// whatever else the machine runs. Says which on standard output.
inline void pinToTwoCores()
{
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (sched_getaffinity(0, sizeof allowed, &allowed) != 0)
        return;
    std::vector<int> chosen;
    if (const char* wanted = std::getenv("DAVU_BENCH_CPUS")) {
        for (const QByteArray& part : QByteArray(wanted).split(',')) {
            bool ok = false;
            const int cpu = part.trimmed().toInt(&ok);
            if (ok && cpu >= 0 && cpu < CPU_SETSIZE)
                chosen.push_back(cpu);
        }
    } else {
        for (int cpu = CPU_SETSIZE - 1; cpu >= 0 && chosen.size() < 2; --cpu)
            if (CPU_ISSET(cpu, &allowed))
                chosen.insert(chosen.begin(), cpu);
    }
    cpu_set_t set;
    CPU_ZERO(&set);
    for (int cpu : chosen)
        CPU_SET(cpu, &set);
    if (chosen.empty() || sched_setaffinity(0, sizeof set, &set) != 0) {
        std::printf("not pinned: both sides share whatever cores the machine gives\n");
        return;
    }
    std::printf("pinned with every process it starts to cores %d%s\n", chosen.front(),
                chosen.size() > 1 ? qPrintable(QStringLiteral(",%1").arg(chosen.back())) : "");
}

} // namespace davu::bench
