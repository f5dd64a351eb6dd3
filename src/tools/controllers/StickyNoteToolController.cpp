/*
 * Turns a click into a request to edit a note, decided at release. mouseDown only remembers the
 * press; mouseUp drops drags, looks for a note and calls the editor's callback.
 */
#include "tools/controllers/StickyNoteToolController.h"

#include "model/AnnotationStore.h"
#include "tools/controllers/ToolContext.h"
#include "tools/controllers/ToolPlacement.h"

namespace davu {

void StickyNoteToolController::mouseDown(const ToolMouse& m)
{
    downPoint = m.viewPoint;
}

bool StickyNoteToolController::hitsNote(const StickyNoteAnnotation& note, const QPointF& pdfPoint)
{
    return note.bounds.normalized().adjusted(-5, -5, 5, 5).contains(pdfPoint);
}

void StickyNoteToolController::mouseUp(const ToolMouse& m)
{
    // Emptied on every way out, so an old press is not measured against a later release. A release
    // without a recorded press counts as a click.
    const auto down = std::exchange(downPoint, std::nullopt);
    if (down && ToolPlacement::distance(*down, m.viewPoint) > clickTolerance)
        return;
    const auto onPage = context().store().annotationsOnPage(m.pageIndex);
    std::optional<StickyNoteAnnotation> hit;
    // Searched from the back, so of overlapping notes the later one in the list wins.
    for (auto it = onPage.rbegin(); it != onPage.rend(); ++it) {
        const auto* note = it->as<StickyNoteAnnotation>();
        if (note && hitsNote(*note, m.pdfPoint)) {
            hit = *note;
            break;
        }
    }
    if (hit && hit->isLocked) {
        if (context().showLockedHint)
            context().showLockedHint();
        return;
    }
    if (context().requestNoteEditor)
        context().requestNoteEditor(hit, ToolPlacement::clampToBox(m.pdfPoint, m.page.box), m.pageIndex);
}

} // namespace davu
