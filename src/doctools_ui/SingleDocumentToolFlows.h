#pragma once
// Greyscale and invert colours (a confirmation first), and the one-PDF tools that run at once.

#include "doctools_ui/ToolsRouter.h"

namespace davu {

void runGrayscaleFlow(ToolsRouter& router, const ToolTask& task);
void runInvertColorsFlow(ToolsRouter& router, const ToolTask& task);
void runFlattenFlow(ToolsRouter& router, const ToolTask& task);
void runRemoveBlankPagesFlow(ToolsRouter& router, const ToolTask& task);

} // namespace davu
