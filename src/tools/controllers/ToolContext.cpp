/*
 * Sets up the state shared by the tools, with a tool state in every case.
 */
#include "tools/controllers/ToolContext.h"

#include "tools/state/EditorToolState.h"
#include "tools/canvas/AnnotationCanvasView.h"

namespace davu {

// The page view is kept only as a weak reference, so the caller must hold it.
ToolContext::ToolContext(std::shared_ptr<AnnotationStore> store, std::shared_ptr<PageGeometryProvider> pdfView,
                         AnnotationCanvasView* canvas, std::shared_ptr<EditorToolState> toolState)
    : m_store(std::move(store))
    , m_toolState(toolState ? std::move(toolState) : std::make_shared<EditorToolState>())
    , m_pdfView(pdfView)
    , m_canvas(canvas)
{
}

ToolContext::~ToolContext() = default;

} // namespace davu
