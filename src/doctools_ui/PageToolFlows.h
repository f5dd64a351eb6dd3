#pragma once
// Split, extract, delete, rotate, reverse, n-up and combine to one page.

#include "doctools/PageOrganisation.h"
#include "doctools_ui/ToolsRouter.h"

namespace davu {

void runSplitFlow(ToolsRouter& router, const ToolTask& task);
void runExtractPagesFlow(ToolsRouter& router, const ToolTask& task);
void runDeletePagesFlow(ToolsRouter& router, const ToolTask& task);
void runRotatePagesFlow(ToolsRouter& router, const ToolTask& task);
void runNUpFlow(ToolsRouter& router, const ToolTask& task);
void runCombineSinglePageFlow(ToolsRouter& router, const ToolTask& task);
void runReversePagesFlow(ToolsRouter& router, const ToolTask& task);

// How the sheets' values become engine arguments.
// Split mode 1 reads "chunk" (2 when it is no whole number), mode 2 "ranges";
// any other mode, or none, splits every page.
SplitMode splitModeFromValues(const ToolOptionValues& values, int pageCount);
std::optional<QString> splitOptionsError(const ToolOptionValues& values, int pageCount);
// Index 0, 1, 2: 90, 180, 270 degrees clockwise; anything else 90.
int rotationDegreesFromIndex(qint64 index);
// Absent or 0: two per sheet; 2: nine; anything else four.
int nUpLayoutFromIndex(std::optional<qint64> index);

} // namespace davu
