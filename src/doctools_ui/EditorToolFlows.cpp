/*
 * Maps each editor tool to the launch action given to openInEditor, which does the rest. The task
 * is unused, as these tools have no options sheet.
 */
#include "doctools_ui/EditorToolFlows.h"

namespace davu {

void runOrganizePagesFlow(ToolsRouter& router, const ToolTask&)
{
    router.openInEditor(EditorLaunchAction::pageManager());
}

void runSignFlow(ToolsRouter& router, const ToolTask&)
{
    router.openInEditor(EditorLaunchAction::signature());
}

void runAnnotateFlow(ToolsRouter& router, const ToolTask&)
{
    // No launch action: the editor opens without a tool being asked for.
    router.openInEditor(std::nullopt);
}

void runEditTextFlow(ToolsRouter& router, const ToolTask&)
{
    router.openInEditor(EditorLaunchAction::selectTool(EditorTool::Kind::editText));
}

void runAddImageFlow(ToolsRouter& router, const ToolTask&)
{
    router.openInEditor(EditorLaunchAction::selectTool(EditorTool::Kind::image));
}

void runRedactFlow(ToolsRouter& router, const ToolTask&)
{
    router.openInEditor(EditorLaunchAction::selectTool(EditorTool::Kind::redact));
}

void runFillFormFlow(ToolsRouter& router, const ToolTask&)
{
    // Form filling asks for the ordinary text tool.
    router.openInEditor(EditorLaunchAction::selectTool(EditorTool::Kind::text));
}

} // namespace davu
