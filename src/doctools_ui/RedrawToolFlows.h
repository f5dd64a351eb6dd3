#pragma once
// Rasterize: every page of one PDF replaced by a picture of itself at a
// chosen resolution.

#include "doctools_ui/ToolOptionRow.h"
#include "doctools_ui/ToolsRouter.h"

namespace davu {

void runRasterizeFlow(ToolsRouter& router, const ToolTask& task);

std::vector<ToolOptionRow> rasterizeOptionRows();
// The render scale (pixels per point): the "scale" value, 0 when missing.
double rasterizeScaleFromValues(const ToolOptionValues& values);

} // namespace davu
