#pragma once
// The chrome's commands on one editor's pieces, laid out as the window lays
// them out: the chrome (title bar and tool strip) over the side panels in the
// editor's view, with the zoom controls in the strip. The commands reach the
// pieces' registry and tool state; what they ask of the window is recorded.
#include "editor/EditorChrome.h"
#include "editor/EditorChromeCommands.h"
#include "editor/EditorDisplayController.h"
#include "editor/EditorSidePanels.h"
#include "editor/EditorZoomControls.h"

#include "editor/SessionPieces.h"

#include <QCoreApplication>
#include <QVBoxLayout>

#include <vector>

namespace davu::test {

struct ChromeCommandsPieces : SessionPieces {
    // The editor's view: the chrome's width follows its width.
    QWidget host;
    EditorDisplayController* display = new EditorDisplayController(&pageView, &host);
    EditorZoomControls* zoomControls = new EditorZoomControls(display, &pageView, &host);
    EditorChrome* chrome = new EditorChrome(zoomControls, &host);
    // The pages' place in the panels; the page view itself stays with the pieces.
    EditorSidePanels* panels = new EditorSidePanels(new QWidget, &host);
    EditorChromeCommands* chromeCommands = new EditorChromeCommands(*chrome, *panels, *zoomControls, &host);
    std::vector<EditorTab> tabsChosen;

    ChromeCommandsPieces()
    {
        auto* layout = new QVBoxLayout(&host);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        layout->addWidget(chrome);
        layout->addWidget(panels, 1);
        chromeCommands->connectTo(commands, toolState);
        chromeCommands->registerCommands(commands, session);
        chromeCommands->wire();
        QObject::connect(chromeCommands, &EditorChromeCommands::tabChosen, &host,
                         [this](EditorTab tab) { tabsChosen.push_back(tab); });
        host.resize(1200, 700);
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
