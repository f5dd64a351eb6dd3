#pragma once
// The crop tool: the same margins, as fractions of the page as displayed,
// trimmed off every page's crop box of one PDF.

#include "doctools/ImageConversions.h"
#include "doctools_ui/ToolOptionRow.h"
#include "doctools_ui/ToolsRouter.h"

namespace davu {

void runCropFlow(ToolsRouter& router, const ToolTask& task);

std::vector<ToolOptionRow> cropOptionRows();
// Each missing margin counts as 0.
CropMargins cropMarginsFromValues(const ToolOptionValues& values);
// The sheet's refusal: every margin shown as 0 % crops nothing.
std::optional<QString> cropOptionsError(const CropMargins& margins);

} // namespace davu
