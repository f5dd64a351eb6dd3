#pragma once
// What the benchmarks' one-shot engine processes share: documents opened as
// the tools open them, and a run's end turned into an exit status.

#include <cstdio>

#include "doctools/ToolRun.h"
#include "platform/pdf/PdfDocument.h"

namespace davu::bench {

// The document at `path`, or a null one (the engine then reports it).
inline PdfDocument openForTool(const QString& path)
{
    auto opened = PdfDocument::openFile(path);
    return opened.ok() ? opened.value() : PdfDocument();
}

// 0 when the engine succeeded and its outputs were published; 2 when it
// failed (its reason on stderr); 3 when publishing failed.
inline int finishTool(ToolRun& run, const ToolStatus& status)
{
    if (!status.ok()) {
        std::fprintf(stderr, "%s\n", qPrintable(status.error().text));
        return 2;
    }
    return run.publish().ok() ? 0 : 3;
}

} // namespace davu::bench
