/*
 * Decides at release whether a press was a click, then finds the text box under it and asks the
 * editor to open.
 */
#include "tools/controllers/TextToolController.h"

#include "model/AnnotationStore.h"
#include "tools/controllers/ToolContext.h"
#include "tools/controllers/ToolPlacement.h"

namespace davu {

void TextToolController::mouseDown(const ToolMouse& m)
{
    downPoint = m.viewPoint;
}

bool TextToolController::hitsFreeText(const FreeTextAnnotation& text, const QPointF& pdfPoint)
{
    // Normalized before growing: a width of -20 would otherwise become -10 and the area would
    // shrink.
    return text.bounds.normalized().adjusted(-5, -5, 5, 5).contains(pdfPoint);
}

void TextToolController::mouseUp(const ToolMouse& m)
{
    const auto down = std::exchange(downPoint, std::nullopt);
    if (down && ToolPlacement::distance(*down, m.viewPoint) > clickTolerance)
        return;
    const auto onPage = context().store().annotationsOnPage(m.pageIndex);
    std::optional<FreeTextAnnotation> hit;
    for (auto it = onPage.rbegin(); it != onPage.rend(); ++it) {
        const auto* text = it->as<FreeTextAnnotation>();
        if (text && hitsFreeText(*text, m.pdfPoint)) {
            hit = *text;
            break;
        }
    }
    // A locked box found first ends the click: neither an unlocked box beneath it nor a new one is
    // opened.
    if (hit && hit->isLocked) {
        if (context().showLockedHint)
            context().showLockedHint();
        return;
    }
    if (context().requestTextEditor)
        context().requestTextEditor(hit, ToolPlacement::clampToBox(m.pdfPoint, m.page.box), m.pageIndex);
}

} // namespace davu
