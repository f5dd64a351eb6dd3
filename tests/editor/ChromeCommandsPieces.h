#pragma once
// The chrome's commands with the pieces the window gives them, laid out as the
// window lays them out: the chrome (title bar and tool strip, with the zoom
// controls) over the side panels, in a view of their own.
#include "editor/EditorChrome.h"
#include "editor/EditorChromeCommands.h"
#include "editor/EditorCommands.h"
#include "editor/EditorDisplayController.h"
#include "editor/EditorDocumentSession.h"
#include "editor/EditorSidePanels.h"
#include "editor/EditorZoomControls.h"
#include "platform/ui/PageView.h"
#include "tools/state/EditorToolState.h"

#include "editor/SessionPieces.h"

#include <QCoreApplication>
#include <QVBoxLayout>

#include <memory>
#include <vector>

namespace davu::test {

// The session, page view, registry and tool state are the caller's, so a test
// can make the panels under settings it wrote first and can let the
// controller go while the registry stays.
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
        layout->setSpacing(0);
        layout->addWidget(chrome);
        layout->addWidget(panels, 1);
        chromeCommands->connectTo(commands, std::move(toolState));
        if (registerAnswers)
            chromeCommands->registerCommands(commands, session);
        chromeCommands->wire();
        host->resize(1200, 700);
    }
};

// The same on one editor's own pieces, shown: the chrome's width follows the
// view's, and the tabs the commands choose are recorded.
struct ShownChromeCommands : SessionPieces {
    ChromeCommandsPieces built{session, pageView, commands, toolState};
    QWidget& host = *built.host;
    EditorDisplayController* display = built.display;
    EditorZoomControls* zoomControls = built.zoomControls;
    EditorChrome* chrome = built.chrome;
    EditorSidePanels* panels = built.panels;
    EditorChromeCommands* chromeCommands = built.chromeCommands;
    std::vector<EditorTab> tabsChosen;

    ShownChromeCommands()
    {
        QObject::connect(chromeCommands, &EditorChromeCommands::tabChosen, &host,
                         [this](EditorTab tab) { tabsChosen.push_back(tab); });
        host.show();
        QCoreApplication::processEvents();
    }

    // The view at `width`, the chrome fitted to it as the window fits it on a resize.
    void resize(int width)
    {
        host.resize(width, host.height());
        QCoreApplication::processEvents();
        chromeCommands->fitChromeToWidth();
    }
};

} // namespace davu::test
