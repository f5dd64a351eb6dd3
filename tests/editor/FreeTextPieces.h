#pragma once
// The free-text controller with the pieces the window gives it: the pages'
// geometry, the canvas that hides the open box, the interaction view that
// takes the keys back, the inspector and the annotation dialogs (which type
// turned boxes). Nothing is opened yet.
#include "editor/EditorAnnotationDialogs.h"
#include "editor/EditorFreeTextController.h"
#include "editor/SessionPieces.h"
#include "inspector/SwatchInspectorView.h"
#include "tools/canvas/AnnotationCanvasView.h"
#include "tools/controllers/InteractionView.h"
#include "tools/geometry/PageViewGeometry.h"

#include <memory>

namespace davu::test {

struct FreeTextPieces : SessionPieces {
    std::shared_ptr<PageViewGeometry> geometry = std::make_shared<PageViewGeometry>(&pageView);
    AnnotationCanvasView* canvas = new AnnotationCanvasView(pageView.viewport());
    InteractionView* interaction = new InteractionView(pageView.viewport());
    SwatchInspectorView inspector;
    EditorAnnotationDialogs dialogs{session, toolState, &pageView};
    EditorFreeTextController freeText{session, toolState, geometry, dialogs,
                                      EditorFreeTextController::Views{&pageView, canvas, interaction, &inspector}};

    FreeTextPieces() { canvas->attach(geometry); }
};

} // namespace davu::test
