/*
 * Collects the pointer's samples in page space from press to release, mirrors them into the canvas
 * after each one, and stores the finished stroke as one ink annotation. For the marker a list of
 * widths grows in step with the points, driven by the pointer's speed. The recorded page marks a
 * stroke as under way: drags without it are ignored, and the reset after the release clears it
 * with both lists. The tool's defaults are read again at each step, so the stored ink takes those
 * in force at the release.
 */
#include "tools/controllers/PenToolController.h"

#include "model/AnnotationStore.h"
#include "model/ModelHelpers.h"
#include "model/StrokeOutline.h"
#include "tools/controllers/ToolContext.h"
#include "tools/controllers/ToolPlacement.h"

#include <QElapsedTimer>
#include <algorithm>

namespace davu {

namespace {

double monotonicSeconds()
{
    // The timer starts at the first call, so only differences between readings mean anything.
    static QElapsedTimer timer = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return double(timer.nsecsElapsed()) / 1e9;
}

// The marker's width range for a base width.
std::pair<double, double> brushRange(double base)
{
    // The floors keep thin bases visible: a base of 2 gives 1 to 6, while 0.4 gives 0.8 to 1.5
    // instead of 0.2 to 1.2.
    return {std::max(base * 0.5, 0.8), std::max(base * 3, 1.5)};
}

} // namespace

PenToolController::PenToolController(ToolContext& context) : ToolController(context), clock(monotonicSeconds) {}

bool PenToolController::isMarker() const
{
    return context().toolState().currentTool().kind == EditorTool::Kind::marker;
}

double PenToolController::storedUniformWidth() const
{
    const double base = context().toolState().currentToolDefaults().lineWidth;
    return context().toolState().currentTool().kind == EditorTool::Kind::highlighter ? 3 * base : base;
}

void PenToolController::mouseDown(const ToolMouse& m)
{
    currentPage = m.page;
    currentPageIndex = m.pageIndex;
    currentPoints = {ToolPlacement::clampToBox(m.pdfPoint, m.page.box)};
    if (isMarker()) {
        lastSampleTime = clock();
        lastViewLocation = m.viewPoint;
        const auto [lo, hi] = brushRange(context().toolState().currentToolDefaults().lineWidth);
        // A single point has no speed yet, so the stroke starts mid-range: a base of 2 gives (1 +
        // 6) / 2 = 3.5.
        currentWidths = {(lo + hi) / 2};
    } else {
        currentWidths.clear();
    }
    syncCanvasStroke();
}

void PenToolController::mouseDragged(const ToolMouse& m)
{
    if (!currentPage)
        return;
    currentPoints.push_back(ToolPlacement::clampToBox(m.pdfPoint, currentPage->box));
    if (isMarker()) {
        const double now = clock();
        // The floor keeps the divisor above zero when two events share a clock reading, and tames
        // very short gaps: 10 view points in 1 ms count as 2400 per second, not 10000.
        const double dt = std::max(now - lastSampleTime, 1.0 / 240);
        // Speed is taken in view points, so the same hand movement gives the same width at any
        // zoom.
        const double speed = ToolPlacement::distance(lastViewLocation, m.viewPoint) / dt;
        const double target = strokeWidthForSpeed(speed, context().toolState().currentToolDefaults().lineWidth);
        const double previous = currentWidths.empty() ? target : currentWidths.back();
        // Blending with the previous width smooths jumps: from 3.5 towards a target of 1 the next
        // width is 1.4 + 0.6 = 2.
        currentWidths.push_back(0.4 * previous + 0.6 * target);
        lastSampleTime = now;
        lastViewLocation = m.viewPoint;
    }
    syncCanvasStroke();
}

void PenToolController::mouseUp(const ToolMouse&)
{
    // A click without a drag leaves one point and adds nothing.
    if (currentPoints.size() < 2) {
        resetStroke();
        return;
    }
    const ToolDefaults defaults = context().toolState().currentToolDefaults();
    InkAnnotation ink;
    static_cast<AnnotationBase&>(ink) = AnnotationBase::fresh(currentPageIndex);
    ink.strokes = {currentPoints};
    ink.color = defaults.color;
    ink.opacity = defaults.opacity;
    // The sizes differ if the tool became the marker in mid-stroke; the ink then falls back to one
    // uniform width.
    if (isMarker() && currentWidths.size() == currentPoints.size()) {
        ink.lineWidth = defaults.lineWidth;
        ink.pointWidths = std::vector<std::vector<double>>{currentWidths};
        // The bounds must enclose the thickest part of the stroke, so the largest width is used
        // and not the base.
        const double widest = *std::max_element(currentWidths.begin(), currentWidths.end());
        ink.bounds = InkAnnotation::strokeBounds(ink.strokes, widest);
    } else {
        ink.lineWidth = storedUniformWidth();
        ink.bounds = InkAnnotation::strokeBounds(ink.strokes, ink.lineWidth);
    }
    context().store().addAnnotation(std::move(ink));
    resetStroke();
}

void PenToolController::syncCanvasStroke()
{
    auto* canvas = context().canvas();
    if (!canvas)
        return;
    const ToolDefaults defaults = context().toolState().currentToolDefaults();
    canvas->currentStrokePoints = currentPoints;
    canvas->currentStrokePage = currentPage ? std::optional<int>(currentPageIndex) : std::nullopt;
    QColor colour = colorFromHex(defaults.color).value_or(QColor(Qt::black));
    colour.setAlphaF(std::clamp(defaults.opacity, 0.0, 1.0));
    canvas->currentStrokeColor = colour;
    canvas->currentStrokeWidth = storedUniformWidth();
    canvas->currentStrokeWidths =
        isMarker() ? std::optional<std::vector<double>>(currentWidths) : std::nullopt;
    canvas->setNeedsDisplay();
}

void PenToolController::resetStroke()
{
    if (auto* canvas = context().canvas()) {
        canvas->currentStrokePoints.clear();
        canvas->currentStrokePage.reset();
        canvas->currentStrokeWidths.reset();
        canvas->setNeedsDisplay();
    }
    currentPoints.clear();
    currentWidths.clear();
    currentPage.reset();
}

} // namespace davu
