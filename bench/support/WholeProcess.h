#pragma once
// Benchmarks compare our work with another program's as whole processes:
// both sides started afresh and timed from start to exit.
#include <QByteArray>
#include <QElapsedTimer>
#include <QProcess>
#include <QStringList>

#include <algorithm>
#include <vector>

namespace davu::bench {

struct ProcessRun {
    double wallMs = -1; // -1: the program failed to start, crashed or exited non-zero
    QByteArray out;     // its standard output

    bool ok() const { return wallMs >= 0; }
    double seconds() const { return ok() ? wallMs / 1000 : -1; }
};

// Runs program to its end (at most ten minutes).
inline ProcessRun runWholeProcess(const QString& program, const QStringList& args)
{
    QProcess process;
    QElapsedTimer timer;
    timer.start();
    process.start(program, args);
    if (!process.waitForFinished(600000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return {};
    return {timer.nsecsElapsed() / 1e6, process.readAllStandardOutput()};
}

inline double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

} // namespace davu::bench
