#pragma once
// A whole process timed from start to exit, with its peak resident memory
// as the kernel accounts it, and the comparison benchmarks make of two such
// processes: interleaved pairs, the median of the per-pair ratios.
#include <QByteArray>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QStringList>
#include <QTemporaryFile>

#include "support/TwoCores.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

#include <fcntl.h>
#include <sched.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace davu::bench {

struct Measured {
    double seconds = -1; // -1: it failed to start, crashed or exited non-zero
    double peakMiB = 0;
    bool ok() const { return seconds >= 0; }
};

// The kernel starts a new program's peak count from the memory of the
// process that started it, so a small program started straight from a
// benchmark (itself a Qt program holding documents) would show the
// benchmark's size. GNU time, a small program, starts it instead and reports
// its peak; without it the peak is the kernel's count as it comes.
inline QString peakReporter()
{
    static const QString time = QFileInfo(QStringLiteral("/usr/bin/time")).isExecutable() ? QStringLiteral("/usr/bin/time")
                                                                                           : QString();
    return time;
}

// Runs `program` with `args`, its output thrown away, to its end.
inline Measured runMeasured(const QString& program, const QStringList& args)
{
    std::vector<QByteArray> storage;
    QTemporaryFile peakFile;
    const bool reported = !peakReporter().isEmpty() && peakFile.open();
    if (reported)
        storage = {QFile::encodeName(peakReporter()), "-f", "%M", "-o", QFile::encodeName(peakFile.fileName())};
    storage.push_back(QFile::encodeName(program));
    for (const QString& a : args)
        storage.push_back(a.toLocal8Bit());
    std::vector<char*> argv;
    for (QByteArray& s : storage)
        argv.push_back(s.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    QElapsedTimer timer;
    timer.start();
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return {};
    int status = 0;
    struct rusage usage {};
    if (wait4(pid, &status, 0, &usage) != pid)
        return {};
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return {};
    double peakKb = double(usage.ru_maxrss);
    if (reported) {
        bool read = false;
        const double kb = peakFile.readAll().trimmed().split('\n').last().toDouble(&read);
        if (!read)
            return {};
        peakKb = kb;
    }
    return {seconds, peakKb / 1024.0};
}

inline double medianOf(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

struct Comparison {
    double ours = 0, theirs = 0;        // median seconds
    double ratio = 0;                   // median of per-pair ratios
    double oursPeak = 0, theirsPeak = 0; // median MiB
    bool ok = false;
};

// Runs the two in turn, `runs` pairs, after one warm-up pair; `before`
// (when given) runs before every run of either side, to clear outputs.
inline Comparison compare(const QString& ours, const QStringList& oursArgs, const QString& theirs,
                          const QStringList& theirsArgs, int runs, const std::function<void()>& before = {})
{
    Comparison c;
    auto run = [&before](const QString& program, const QStringList& args) {
        if (before)
            before();
        return runMeasured(program, args);
    };
    run(ours, oursArgs);
    run(theirs, theirsArgs);
    std::vector<double> a, b, r, pa, pb;
    for (int i = 0; i < runs; ++i) {
        const Measured x = run(ours, oursArgs);
        const Measured y = run(theirs, theirsArgs);
        if (!x.ok() || !y.ok())
            return c;
        a.push_back(x.seconds);
        b.push_back(y.seconds);
        r.push_back(x.seconds / y.seconds);
        pa.push_back(x.peakMiB);
        pb.push_back(y.peakMiB);
    }
    c = {medianOf(a), medianOf(b), medianOf(r), medianOf(pa), medianOf(pb), true};
    return c;
}

inline void printComparison(const char* what, const Comparison& c)
{
    if (!c.ok) {
        std::printf("%s: a run failed\n", what);
        return;
    }
    std::printf("%s: ours %.3f s, theirs %.3f s, ratio %.2f (median of pair ratios); peak ours %.0f MiB, theirs "
                "%.0f MiB (%.2fx)\n",
                what, c.ours, c.theirs, c.ratio, c.oursPeak, c.theirsPeak, c.oursPeak / std::max(1.0, c.theirsPeak));
}

} // namespace davu::bench
