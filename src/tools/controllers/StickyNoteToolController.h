#pragma once

#include "tools/controllers/ToolController.h"

#include <QPointF>
#include <optional>

namespace davu {

struct StickyNoteAnnotation;

// The sticky-note tool: a click opens the editor's note dialog on the note
// under the pointer, or for a new note at the clicked point. A locked note
// only brings up the locked hint.
class StickyNoteToolController : public ToolController {
public:
    explicit StickyNoteToolController(ToolContext& context) : ToolController(context) {}

    void mouseDown(const ToolMouse& m) override;
    void mouseUp(const ToolMouse& m) override;

    // The stored bounds grown by 5 page points, rotation not considered.
    static bool hitsNote(const StickyNoteAnnotation& note, const QPointF& pdfPoint);

    static constexpr double clickTolerance = 6; // view points

    std::optional<QPointF> downPoint;
};

} // namespace davu
