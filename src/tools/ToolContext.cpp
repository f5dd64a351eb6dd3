/*
 * Builds the context that tools work through, keeping the store, geometry provider and canvas it
 * is given.
 */
#include "tools/ToolContext.h"

#include "tools/canvas/AnnotationCanvasView.h"

namespace davu {

ToolContext::ToolContext(std::shared_ptr<AnnotationStore> store, std::shared_ptr<PageGeometryProvider> pdfView,
                         AnnotationCanvasView* canvas)
    : m_store(std::move(store)), m_pdfView(pdfView), m_canvas(canvas)
{
}

} // namespace davu
