#pragma once
// What the editor's broad controllers (menu commands, context menus, the
// document loader) reach of one editor: its document session, its views and
// the controllers that do the work. The window builds the pieces and fills
// this value as it goes; the pieces it names live as long as the window, and
// a controller holding the value must not outlive it. Controllers that need
// only one or two pieces are handed those instead.
#include "editor/EditorDocumentSession.h"

class QWidget;

namespace davu {

class AnnotationCanvasView;
class EditorAnnotationDialogs;
class EditorBanners;
class EditorChrome;
class EditorChromeCommands;
class EditorDisplayController;
class EditorEditCommands;
class EditorFreeTextController;
class EditorInsertsController;
class EditorMeasurement;
class EditorPageEditController;
class EditorPagesController;
class EditorReadingCommands;
class EditorSaveController;
class EditorSecurityController;
class EditorSelectionImage;
class EditorShareExportController;
class EditorSidePanels;
class EditorToolActivation;
class EditorZoomControls;
class MenuResponder;
class PageView;
class ToolContext;

struct EditorServices {
    EditorDocumentSession* session = nullptr;

    // The window's widget (dialogs and menus open over it) and its answer
    // to the command table's commands.
    QWidget* host = nullptr;
    MenuResponder* responder = nullptr;

    // Views.
    PageView* pageView = nullptr;
    AnnotationCanvasView* canvas = nullptr;
    EditorChrome* chrome = nullptr;
    EditorSidePanels* panels = nullptr;
    EditorDisplayController* display = nullptr;
    EditorZoomControls* zoomControls = nullptr;

    // Controllers.
    ToolContext* toolContext = nullptr;
    EditorToolActivation* activation = nullptr;
    EditorEditCommands* edits = nullptr;
    EditorReadingCommands* reading = nullptr;
    EditorPagesController* pages = nullptr;
    EditorSaveController* save = nullptr;
    EditorShareExportController* shareExport = nullptr;
    EditorSecurityController* security = nullptr;
    EditorSelectionImage* selectionImage = nullptr;
    EditorFreeTextController* freeText = nullptr;
    EditorChromeCommands* chromeCommands = nullptr;
    EditorInsertsController* inserts = nullptr;
    EditorPageEditController* pageEdits = nullptr;
    EditorBanners* banners = nullptr;
    EditorAnnotationDialogs* dialogs = nullptr;
    EditorMeasurement* measurement = nullptr;

    PdfDocument document() const { return session->pdfDocument; }
    AnnotationStore& store() const { return *session->store; }
};

} // namespace davu
