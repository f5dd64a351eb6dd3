#pragma once
// Merge, alternate mix and PDFs to ZIP: several PDFs in, one output.

#include "doctools_ui/ToolsRouter.h"

namespace davu {

void runMergeFlow(ToolsRouter& router, const ToolTask& task);
void runAlternateMixFlow(ToolsRouter& router, const ToolTask& task);
void runZipFlow(ToolsRouter& router, const ToolTask& task);

} // namespace davu
