#pragma once
// The context menus over a session's pages with the pieces the window gives
// them: the tool context and activation that decide what a click hit, and the
// edit and reading commands registered as the window registers them, so the
// menus' standard items run the same answers. The tools that become current
// need no controller of their own here.
#include "editor/EditorContextMenus.h"
#include "editor/EditorEditCommands.h"
#include "editor/EditorReadingCommands.h"
#include "editor/EditorToolActivation.h"
#include "tools/controllers/ToolContext.h"
#include "tools/controllers/ToolController.h"
#include "tools/geometry/PageViewGeometry.h"

#include "editor/SessionPieces.h"

#include <memory>

namespace davu::test {

struct ContextMenuPieces {
    ToolContext context;
    EditorToolActivation activation;
    EditorEditCommands edits;
    EditorReadingCommands reading;
    EditorContextMenus menus;

    // `geometry`: the pages' geometry other pieces of the test already use;
    // a new one over the page view when none is given.
    explicit ContextMenuPieces(SessionPieces& pieces, std::shared_ptr<PageViewGeometry> geometry = nullptr)
        : context(pieces.session.store,
                  geometry ? std::move(geometry) : std::make_shared<PageViewGeometry>(&pieces.pageView), nullptr,
                  pieces.toolState)
        , activation(context, [](const EditorTool&, ToolContext& c) { return std::make_unique<ToolController>(c); })
        , edits(pieces.session, pieces.toolState, pieces.pageView)
        , reading(pieces.pageView, edits)
        , menus(EditorContextMenus::Pieces{pieces.session, pieces.pageView, context, activation, pieces.commands, edits,
                                           reading})
    {
        activation.leaveFamily = nullptr;
        activation.prepare = nullptr;
        activation.activate(EditorTool(EditorTool::Kind::select));
        edits.registerCommands(pieces.commands);
        reading.registerCommands(pieces.commands);
    }
};

} // namespace davu::test
