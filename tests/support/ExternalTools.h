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

// Each of the first `pages` pages' text as another reader reads it, white
// space folded: Poppler (pdftotext -f N -l N) and MuPDF's own tool (mutool
// draw -F txt) and Ghostscript (its txtwrite device). A page the reader
// cannot read gives an empty text.
QStringList popplerPageTexts(const QString& path, int pages, const QString& password = {});
QStringList mutoolPageTexts(const QString& path, int pages, const QString& password = {});
QStringList ghostscriptPageTexts(const QString& path, int pages);

} // namespace davu::test
