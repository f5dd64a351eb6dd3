#pragma once
// The tools that only open the chosen PDF in the editor, each with its launch action.

#include "doctools_ui/ToolsRouter.h"

namespace davu {

void runOrganizePagesFlow(ToolsRouter& router, const ToolTask& task);
void runSignFlow(ToolsRouter& router, const ToolTask& task);
void runAnnotateFlow(ToolsRouter& router, const ToolTask& task);
void runEditTextFlow(ToolsRouter& router, const ToolTask& task);
void runAddImageFlow(ToolsRouter& router, const ToolTask& task);
void runRedactFlow(ToolsRouter& router, const ToolTask& task);
void runFillFormFlow(ToolsRouter& router, const ToolTask& task);

} // namespace davu
