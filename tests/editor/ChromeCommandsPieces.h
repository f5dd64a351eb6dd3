#pragma once
// The chrome's commands with the pieces the window gives them, laid out in a
// view of their own: the chrome with its zoom controls above the side panels.
// The session, page view, registry and tool state are the caller's, so a test
// can make the panels under settings it wrote first and can let the
// controller go while the registry stays.
#include "editor/EditorChrome.h"
#include "editor/EditorChromeCommands.h"
#include "editor/EditorCommands.h"
#include "editor/EditorDisplayController.h"
#include "editor/EditorDocumentSession.h"
#include "editor/EditorSidePanels.h"
#include "editor/EditorZoomControls.h"
#include "platform/ui/PageView.h"
#include "tools/state/EditorToolState.h"

#include <QVBoxLayout>

#include <memory>

namespace davu::test {

struct ChromeCommandsPieces {
    // Owns every piece below; the controller goes with it.
    std::unique_ptr<QWidget> host = std::make_unique<QWidget>();
    EditorDisplayController* display;
    EditorZoomControls* zoomControls;
    EditorChrome* chrome;
    EditorSidePanels* panels;
    EditorChromeCommands* chromeCommands;

    // Registers the controller's own answers unless told not to. The panels
    // get a place of their own for the pages; the page view stays the caller's.
    ChromeCommandsPieces(EditorDocumentSession& session, PageView& pageView, EditorCommands& commands,
                         std::shared_ptr<EditorToolState> toolState, bool registerAnswers = true)
        : display(new EditorDisplayController(&pageView, host.get()))
        , zoomControls(new EditorZoomControls(display, &pageView, host.get()))
        , chrome(new EditorChrome(zoomControls, host.get()))
        , panels(new EditorSidePanels(new QWidget, host.get()))
        , chromeCommands(new EditorChromeCommands(*chrome, *panels, *zoomControls, host.get()))
    {
        auto* layout = new QVBoxLayout(host.get());
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(chrome);
        layout->addWidget(panels, 1);
        chromeCommands->connectTo(commands, std::move(toolState));
        if (registerAnswers)
            chromeCommands->registerCommands(commands, session);
        chromeCommands->wire();
        host->resize(1200, 700);
    }
};

} // namespace davu::test
