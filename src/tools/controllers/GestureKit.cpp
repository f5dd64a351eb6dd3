/*
 * Holds the gesture arithmetic that the tools call while the pointer or trackpad moves.
 * Conversions go through the context's page view and canvas and fall back to a plain value when
 * these are absent. Sizes are computed from the frame at the press, while rotations are summed
 * step by step in a small state struct that the caller keeps. The trackpad routine decides only
 * when to start, apply and end; the hooks do the work on the annotations.
 */
#include "tools/controllers/GestureKit.h"

#include "model/AnnotationStore.h"
#include "strings/Strings.h"
#include "tools/geometry/SnapGuides.h"
#include "tools/controllers/ToolContext.h"
#include "tools/controllers/ToolController.h"
#include "tools/canvas/AnnotationCanvasView.h"

#include <QLineF>
#include <algorithm>
#include <cmath>

namespace davu::GestureKit {

bool passedThreshold(const QPointF& downView, const QPointF& viewPoint)
{
    return QLineF(downView, viewPoint).length() >= dragThreshold;
}

QPointF canvasToPage(const ToolContext& context, int page, const QPointF& canvasPoint)
{
    AnnotationCanvasView* canvas = context.canvas();
    if (!canvas || !context.pdfView())
        return canvasPoint;
    // A transform that cannot be inverted, such as one with zero scale, gives the point back
    // unconverted.
    bool invertible = false;
    const QTransform back = canvas->pageToCanvasTransform(page).inverted(&invertible);
    return invertible ? back.map(canvasPoint) : canvasPoint;
}

QPointF pageToCanvas(const ToolContext& context, int page, const QPointF& pagePoint)
{
    AnnotationCanvasView* canvas = context.canvas();
    if (!canvas || !context.pdfView())
        return pagePoint;
    return canvas->convertPointFromPage(page, pagePoint);
}

QPointF viewToPage(const ToolContext& context, int page, const QPointF& viewPoint, const QPointF& fallback)
{
    const auto view = context.pdfView();
    if (!view || !view->hasPage(page))
        return fallback;
    return view->convertPointToPage(page, viewPoint);
}

int pageRotation(const ToolContext& context, int page)
{
    const auto view = context.pdfView();
    if (!view || !view->hasPage(page))
        return 0;
    return PageGeometry::normalisedRotation(view->pageGeometry(page).rotation);
}

std::optional<QRectF> pageBox(const ToolContext& context, int page)
{
    const auto view = context.pdfView();
    if (!view || !view->hasPage(page))
        return std::nullopt;
    return view->pageGeometry(page).box;
}

std::optional<Snap> snapMoving(const ToolContext& context, int page, const QSet<QUuid>& exclude,
                               const QRectF& movingCanvas)
{
    AnnotationCanvasView* canvas = context.canvas();
    const auto view = context.pdfView();
    if (!canvas || !view)
        return std::nullopt;
    // Snapping runs relative to the page's top left corner, so the page spans 0 to its width and
    // height. The origin is taken off the rectangles here and added back to the guides below.
    const QRectF P = view->hasPage(page) ? canvas->convertRectFromPage(page, view->pageGeometry(page).box) : QRectF();
    const QPointF origin = P.topLeft();
    std::vector<QRectF> others;
    for (const AnyAnnotation& a : context.store().annotationsOnPage(page))
        if (!exclude.contains(a.id()) && canvas->showsAnnotation(a.id()))
            others.push_back(canvas->canvasRect(a, page).translated(-origin));
    const SnapGuides::Result r =
        SnapGuides::snap(others, movingCanvas.translated(-origin), P.width(), P.height(), snapThreshold);
    if (r.guides.empty())
        return std::nullopt;
    Snap out{QPointF(r.dx, r.dy), {}};
    // For a vertical guide pos is an x and from and to are y values; a horizontal one swaps them.
    // With the origin at (100, 50), a vertical guide at 200 from 10 to 90 runs from (300, 60) to
    // (300, 140).
    for (const SnapGuides::Guide& g : r.guides) {
        if (g.vertical)
            out.segments.emplace_back(origin + QPointF(g.pos, g.from), origin + QPointF(g.pos, g.to));
        else
            out.segments.emplace_back(origin + QPointF(g.from, g.pos), origin + QPointF(g.to, g.pos));
    }
    return out;
}

void showGuides(AnnotationCanvasView* canvas, Segments segments)
{
    if (!canvas)
        return;
    if (canvas->snapGuideSegments.empty() && segments.empty())
        return;
    if (canvas->snapGuideSegments == segments)
        return;
    canvas->snapGuideSegments = std::move(segments);
    canvas->setNeedsDisplay();
}

std::pair<int, int> handleSigns(EditFrameHandle h)
{
    switch (h) {
    case EditFrameHandle::nw: return {-1, 1};
    case EditFrameHandle::n: return {0, 1};
    case EditFrameHandle::ne: return {1, 1};
    case EditFrameHandle::e: return {1, 0};
    case EditFrameHandle::se: return {1, -1};
    case EditFrameHandle::s: return {0, -1};
    case EditFrameHandle::sw: return {-1, -1};
    case EditFrameHandle::w: return {-1, 0};
    }
    return {0, 0};
}

double handleAngle(EditFrameHandle h)
{
    // Indexed by the enum's integer value, so this order and the declaration order of
    // EditFrameHandle must change together.
    static constexpr double angles[] = {225, 270, 315, 0, 45, 90, 135, 180};
    return angles[int(h)];
}

QSizeF resizedSize(double w, double h, int sx, int sy, double lx, double ly, bool keepAspect)
{
    // A side of 100 dragged down to 3 stops at 8, while a side that was 5 at the press stops at 5.
    auto side = [](double size, double grown) {
        return std::max(std::min(size, minimumSide), std::min(grown, maximumGrowth * size));
    };
    if (!keepAspect)
        return {sx == 0 ? w : side(w, w + lx * sx), sy == 0 ? h : side(h, h + ly * sy)};
    // An edge handle takes the scale from its own axis. A corner projects the travel onto the
    // diagonal: 100 × 50 dragged by (20, 10) at signs (1, 1) gives 1 + 2500 / 12500 = 1.2, so 120
    // × 60. Both sides must be above zero, as they are divisors.
    double s = 1;
    if (sy == 0)
        s = (w + lx * sx) / w;
    else if (sx == 0)
        s = (h + ly * sy) / h;
    else
        s = 1 + (lx * w * sx + ly * h * sy) / ((w * sx) * (w * sx) + (h * sy) * (h * sy));
    // The scale at which the shorter side reaches the minimum: 100 × 20 gives 0.4, so it stops at
    // 40 × 8. When a side is already at or below 8, m is 1 or more and the frame cannot shrink at
    // all.
    const double m = std::max(minimumSide / w, minimumSide / h);
    double S = 0;
    if (s >= maximumGrowth)
        S = maximumGrowth;
    else
        S = std::max(s, m >= 1 ? 1.0 : m);
    return {w * S, h * S};
}

long roundHalfAway(double value)
{
    return std::lround(value);
}

double normalizedDegrees(double degrees)
{
    // The remainder keeps the sign and stays within a full turn, so one correction is enough: 270
    // becomes −90 and −180 becomes 180.
    double a = std::fmod(degrees, 360.0);
    if (a <= -180)
        a += 360;
    else if (a > 180)
        a -= 360;
    return std::abs(a) < 0.001 ? 0 : a;
}

QString sizeLabel(double width, double height, int pageRotation)
{
    long a = roundHalfAway(width), b = roundHalfAway(height);
    // Brings negative rotations into range too, so −90 counts as 270 and swaps the sides.
    const int r = ((pageRotation % 360) + 360) % 360;
    if (r == 90 || r == 270)
        std::swap(a, b);
    return Strings::format(Strings::selectionSizeFormat(), int(a), int(b));
}

QString angleLabel(double degrees)
{
    return Strings::format(Strings::selectionAngleFormat(), int(roundHalfAway(degrees)));
}

void RotationTracker::begin(const QPointF& center, const QPointF& down)
{
    lastAngle = std::atan2(down.y() - center.y(), down.x() - center.x());
    accumulated = 0;
}

double RotationTracker::step(const QPointF& center, const QPointF& pointer)
{
    const double a = std::atan2(pointer.y() - center.y(), pointer.x() - center.x());
    // The angle jumps at ±180 degrees: going from 179 to −179 reads as −358 and is corrected to 2.
    // This holds as long as the pointer turns less than half a circle between two steps.
    double d = a - lastAngle;
    if (d > M_PI)
        d -= 2 * M_PI;
    else if (d < -M_PI)
        d += 2 * M_PI;
    accumulated += d;
    lastAngle = a;
    return accumulated * 180 / M_PI;
}

// Reads active but never sets it, and never resets total or engaged, so the hooks have to keep
// those fields. The cancel hook serves both to drop a gesture still open at a new start and to
// close one that ends.
bool driveTrackpad(TrackpadRotation& s, const ToolRotateGesture& g, const TrackpadHooks& hooks)
{
    using Phase = ToolRotateGesture::Phase;
    switch (g.phase) {
    case Phase::began: {
        if (s.active)
            hooks.cancel();
        const bool started = hooks.begin(g.canvasPoint);
        s.declined = !started;
        if (!started)
            return false;
        break;
    }
    case Phase::changed:
        // A rotation may arrive without its start, so the first step tries to begin. A refusal is
        // remembered, which keeps later steps from trying again until the end clears it.
        if (!s.active) {
            if (s.declined)
                return false;
            if (!hooks.begin(g.canvasPoint)) {
                s.declined = true;
                return false;
            }
        }
        break;
    case Phase::ended:
        if (!s.active) {
            s.declined = false;
            return false;
        }
        break;
    }
    // Steps of 2, 2 and 2 degrees apply nothing twice, then engage and apply 6. Once engaged, the
    // total may fall back below the dead zone and still be applied.
    s.total += g.rotation;
    if (s.engaged || std::abs(s.total) >= trackpadDeadZone) {
        if (!s.engaged) {
            s.engaged = true;
            hooks.engage();
        }
        hooks.apply(s.total, g.shift);
    }
    if (g.phase == Phase::ended)
        hooks.cancel();
    return true;
}

bool blocksUndo(const AnnotationStore& store, const EditorToolState& toolState, const ToolController* activeTool)
{
    return toolState.isInteracting() || store.isContinuousChangeRunning() || (activeTool && activeTool->hasOpenGesture());
}

} // namespace davu::GestureKit
