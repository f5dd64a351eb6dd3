/*
 * Turns a press, drag and release into one page-space rectangle and hands it to the derived tool's
 * act. The start point and page, set by the press and cleared after the release, show that a drag
 * is under way.
 */
#include "tools/controllers/RectDragToolController.h"

#include "model/AnnotationStore.h"
#include "model/ModelHelpers.h"
#include "tools/controllers/ToolContext.h"
#include "tools/controllers/ToolPlacement.h"

namespace davu {

void RectDragToolController::mouseDown(const ToolMouse& m)
{
    startPDF = ToolPlacement::clampToBox(m.pdfPoint, m.page.box);
    page = m.page;
    pageIndex = m.pageIndex;
}

void RectDragToolController::mouseDragged(const ToolMouse& m)
{
    auto* canvas = context().canvas();
    if (!startPDF || !page || !canvas)
        return;
    canvas->shapePreviewStart = *startPDF;
    canvas->shapePreviewEnd = ToolPlacement::clampToBox(m.pdfPoint, page->box);
    canvas->shapePreviewType = ShapeType::rectangle;
    auto colour = colorFromHex(context().toolState().currentToolDefaults().color);
    if (colour)
        colour->setAlphaF(1);
    canvas->shapePreviewColor = colour.value_or(m_fallbackColor);
    canvas->shapePreviewLineWidth = 1.5;
    canvas->shapePreviewPage = pageIndex;
    canvas->setNeedsDisplay();
}

void RectDragToolController::mouseUp(const ToolMouse& m)
{
    if (startPDF && page) {
        // The corner is computed from the release itself, so the result does not depend on a
        // preview having been drawn. Both sides must exceed the minimum: with 6, a drag of 6 by 40
        // does nothing.
        const QRectF rect = ToolPlacement::rectBetween(*startPDF, ToolPlacement::clampToBox(m.pdfPoint, page->box));
        if (rect.width() > m_minimumSide && rect.height() > m_minimumSide)
            act(rect);
    }
    // Runs for rejected rectangles too, and after act, which may still need the page.
    clearPreview();
}

void RectDragToolController::clearPreview()
{
    if (auto* canvas = context().canvas())
        canvas->clearShapePreview();
    startPDF.reset();
    page.reset();
}

} // namespace davu
