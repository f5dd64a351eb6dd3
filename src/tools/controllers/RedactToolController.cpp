#include "tools/controllers/RedactToolController.h"

#include "model/AnnotationStore.h"
#include "tools/controllers/ToolContext.h"

namespace davu {

void RedactToolController::act(const QRectF& rect)
{
    RedactAnnotation redaction;
    static_cast<AnnotationBase&>(redaction) = AnnotationBase::fresh(pageIndex, rect);
    redaction.color = context().toolState().currentToolDefaults().color;
    redaction.opacity = 1; // a redaction hides what lies below, whatever the tool's opacity
    context().store().addAnnotation(std::move(redaction));
}

} // namespace davu
