#pragma once
// Protect and unlock: the two tools that never put the input's password back.

#include "doctools_ui/ToolsRouter.h"

namespace davu {

void runProtectFlow(ToolsRouter& router, const ToolTask& task);
void runUnlockFlow(ToolsRouter& router, const ToolTask& task);

} // namespace davu
