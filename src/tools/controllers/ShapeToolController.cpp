/*
 * Turns a drag into a new shape, or into a move of one endpoint of the line drawn last. mouseDown
 * picks the path: a press on an endpoint sets editIndex, otherwise startPDF and page are set, and
 * the later calls follow that choice. Drawing only feeds a preview on the canvas until mouseUp
 * adds the shape, while an endpoint drag writes to the store at each step inside one continuous
 * change. The active shape is held by id and looked up again when needed, so its stored state
 * decides.
 */
#include "tools/controllers/ShapeToolController.h"

#include "model/AnnotationStore.h"
#include "model/ModelHelpers.h"
#include "model/PointGeometry.h"
#include "tools/controllers/ToolContext.h"
#include "tools/controllers/ToolPlacement.h"

namespace davu {

std::optional<ShapeAnnotation> ShapeToolController::activeShape() const
{
    if (!activeShapeID)
        return std::nullopt;
    const auto found = context().store().annotationWithID(*activeShapeID);
    const auto* shape = found ? found->as<ShapeAnnotation>() : nullptr;
    if (!shape || shape->isLocked)
        return std::nullopt;
    return *shape;
}

// Sets the id and tells the canvas in one step; assigning activeShapeID directly would leave the
// canvas with the old one.
void ShapeToolController::setActiveShapeID(const std::optional<QUuid>& id)
{
    activeShapeID = id;
    ToolPlacement::setVertexEditActive(context().canvas(), id);
}

std::optional<std::pair<QPointF, QPointF>> ShapeToolController::shownEndpoints() const
{
    const auto view = context().pdfView();
    const auto shape = activeShape();
    if (!view || !shape || !view->hasPage(shape->pageIndex) || !shape->isLineLike())
        return std::nullopt;
    // The stored endpoints are unrotated, so they are turned about the centre of the bounds before
    // the conversion to view coordinates.
    const QPointF c = shape->bounds.center();
    const auto shown = rotatePoints({shape->startPoint, shape->endPoint}, shape->rotation, c.x(), c.y());
    const int page = int(shape->pageIndex);
    return std::pair{view->convertPointFromPage(page, shown[0]), view->convertPointFromPage(page, shown[1])};
}

std::optional<int> ShapeToolController::endpointHandleAt(const QPointF& viewPoint) const
{
    const auto ends = shownEndpoints();
    if (!ends)
        return std::nullopt;
    const double d0 = ToolPlacement::distance(ends->first, viewPoint);
    const double d1 = ToolPlacement::distance(ends->second, viewPoint);
    // The nearer endpoint wins and a tie goes to the start. With distances 8 and 5 this test fails
    // and the next one returns 1; a distance of exactly 12 misses at the default radius.
    if (d0 < handleHitRadius && d0 <= d1)
        return 0;
    if (d1 < handleHitRadius)
        return 1;
    return std::nullopt;
}

void ShapeToolController::mouseDown(const ToolMouse& m)
{
    if (const auto i = endpointHandleAt(m.viewPoint)) {
        const auto ends = shownEndpoints();
        editIndex = *i;
        editDown = m.viewPoint;
        editHandleStart = *i == 0 ? ends->first : ends->second;
        editMoved = false;
        return;
    }
    page = m.page;
    pageIndex = m.pageIndex;
    startPDF = ToolPlacement::clampToBox(m.pdfPoint, m.page.box);
}

void ShapeToolController::mouseDragged(const ToolMouse& m)
{
    if (editIndex) {
        dragEndpoint(*editIndex, m.viewPoint);
        return;
    }
    auto* canvas = context().canvas();
    if (!page || !startPDF || !canvas)
        return;
    // A new drag gives up the line drawn before; a press without a drag leaves that to mouseUp.
    if (activeShapeID)
        setActiveShapeID(std::nullopt);
    const ToolDefaults defaults = context().toolState().currentToolDefaults();
    canvas->shapePreviewStart = *startPDF;
    canvas->shapePreviewEnd = ToolPlacement::clampToBox(m.pdfPoint, page->box);
    canvas->shapePreviewType = context().toolState().currentShapeType();
    QColor colour = colorFromHex(defaults.color).value_or(QColor(Qt::black));
    colour.setAlphaF(1);
    canvas->shapePreviewColor = colour;
    canvas->shapePreviewLineWidth = defaults.lineWidth;
    canvas->shapePreviewPage = pageIndex;
    canvas->setNeedsDisplay();
}

void ShapeToolController::dragEndpoint(int index, const QPointF& viewPoint)
{
    const auto view = context().pdfView();
    const auto shape = activeShape();
    if (!view || !shape || !view->hasPage(shape->pageIndex))
        return;
    // Nothing is stored until the pointer has left the dead zone, so a mere click on a handle
    // changes nothing. Afterwards editMoved stays true, and small moves back towards the press
    // count too.
    if (!editMoved) {
        if (ToolPlacement::distance(viewPoint, editDown) < editDeadZone)
            return;
        editMoved = true;
        context().store().beginContinuousChange({shape->id}, false);
    }
    const int pageNo = int(shape->pageIndex);
    // Keeps the offset between pointer and handle so the endpoint does not jump. Handle at
    // (100,100), press at (104,103), pointer now at (120,110): the target is (116,107).
    const QPointF target = viewPoint + (editHandleStart - editDown);
    const QPointF onPage = ToolPlacement::clampToBox(view->convertPointToPage(pageNo, target),
                                                     view->pageGeometry(pageNo).box);
    context().store().moveVertex(shape->id, index, onPage);
}

void ShapeToolController::mouseUp(const ToolMouse& m)
{
    if (editIndex) {
        editIndex.reset();
        // The continuous change was begun only if editMoved became true, so it is ended only then.
        if (editMoved)
            context().store().endContinuousChange();
        return;
    }
    if (!page || !startPDF) {
        reset();
        return;
    }
    const QPointF end = ToolPlacement::clampToBox(m.pdfPoint, page->box);
    if (ToolPlacement::distance(*startPDF, end) > 5) {
        const ToolDefaults defaults = context().toolState().currentToolDefaults();
        ShapeAnnotation shape;
        static_cast<AnnotationBase&>(shape) = AnnotationBase::fresh(pageIndex);
        shape.shapeType = context().toolState().currentShapeType();
        shape.startPoint = *startPDF;
        shape.endPoint = end;
        shape.color = defaults.color;
        shape.lineWidth = defaults.lineWidth;
        shape.fillColor = defaults.fillColor;
        shape.opacity = defaults.opacity;
        shape.borderStyle = defaults.borderStyle;
        shape.hatchPattern = defaults.hatchPattern;
        shape.arrowEndStyle = defaults.arrowEndStyle;
        const double w = shape.lineWidth;
        // The bounds take in half the line width on each side: a line from (10,10) to (50,30) of
        // width 4 gets bounds from (8,8) to (52,32).
        shape.bounds = ToolPlacement::rectBetween(*startPDF, end).adjusted(-w / 2, -w / 2, w / 2, w / 2);
        // Both values are read before the shape is moved into the store.
        const QUuid id = shape.id;
        const bool lineLike = shape.isLineLike();
        context().store().addAnnotation(std::move(shape));
        setActiveShapeID(lineLike ? std::optional<QUuid>(id) : std::nullopt);
    } else if (activeShapeID) {
        setActiveShapeID(std::nullopt);
    }
    reset();
}

bool ShapeToolController::keyDown(const ToolKeyEvent& key)
{
    if (!activeShapeID)
        return false;
    switch (key.key) {
    case Qt::Key_Backspace:
    case Qt::Key_Delete: {
        const QUuid id = *activeShapeID;
        // The canvas leaves endpoint editing before the shape it refers to is removed.
        setActiveShapeID(std::nullopt);
        context().store().removeAnnotation(id);
        return true;
    }
    case Qt::Key_Escape:
        setActiveShapeID(std::nullopt);
        return true;
    default:
        return false;
    }
}

// Ends the drawing path only. The active shape is left alone, so a line made active in mouseUp
// stays so after this call.
void ShapeToolController::reset()
{
    if (auto* canvas = context().canvas())
        canvas->clearShapePreview();
    startPDF.reset();
    page.reset();
}

} // namespace davu
