#pragma once
// Finding outside programs (support/ExternalToolsFinder.h) and running them.
#include "support/ExternalToolsFinder.h"

namespace davu::test {

struct ToolRun {
    int exitCode = -1; // -1 when it did not start, timed out or crashed
    QByteArray out;    // standard output, with standard error too when merged
    QByteArray err;    // standard error when kept apart
};

enum class ToolChannels { Merged, Separate };

struct ToolRunOptions {
    ToolChannels channels = ToolChannels::Merged;
    int timeoutMs = 120000;
    QString workingDirectory; // empty: the test's own
};

ToolRun runTool(const QString& program, const QStringList& args, const ToolRunOptions& options = {});

} // namespace davu::test
