#pragma once

#include "tools/geometry/EditFrameHandle.h"
#include "tools/controllers/ToolMouse.h"

#include <QPointF>
#include <QRectF>
#include <QSet>
#include <QSizeF>
#include <QString>
#include <QUuid>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace davu {

class AnnotationCanvasView;
class AnnotationStore;
class EditorToolState;
class ToolContext;
class ToolController;

// What the select tool and the multi-select tool share: the drag threshold,
// conversions, snapping while moving, resize limits, the rotation
// accumulator, the trackpad rotation state machine and the drag labels. One
// kit keeps a single annotation and a group behaving alike.
namespace GestureKit {

inline constexpr double dragThreshold = 3;     // view points
inline constexpr double handleRadius = 10;     // canvas points
inline constexpr double snapThreshold = 6;     // canvas points
inline constexpr double trackpadDeadZone = 5;  // degrees
inline constexpr double minimumSide = 8;       // page points
inline constexpr double maximumGrowth = 10;    // times the size at the press

// The pointer has travelled far enough from the press to count as a drag.
bool passedThreshold(const QPointF& downView, const QPointF& viewPoint);

// Conversions through the page view; without the view or the canvas the
// point comes back unconverted.
QPointF canvasToPage(const ToolContext& context, int page, const QPointF& canvasPoint);
QPointF pageToCanvas(const ToolContext& context, int page, const QPointF& pagePoint);
QPointF viewToPage(const ToolContext& context, int page, const QPointF& viewPoint, const QPointF& fallback);
// The page's display rotation in degrees 0…270; 0 without a view or page.
int pageRotation(const ToolContext& context, int page);
std::optional<QRectF> pageBox(const ToolContext& context, int page);

using Segments = std::vector<std::pair<QPointF, QPointF>>;
struct Snap {
    QPointF correction; // canvas points
    Segments segments;  // guides, canvas coordinates
};
// The correction that aligns a moving canvas rectangle with the page's centre
// lines or with the other annotations of the page (those not in exclude).
// None without a page view or canvas, and none when no guide would show: a
// correction is only ever applied together with the guide that explains it.
std::optional<Snap> snapMoving(const ToolContext& context, int page, const QSet<QUuid>& exclude,
                               const QRectF& movingCanvas);
// Shows these guides (none clears them); redraws only when something changes.
void showGuides(AnnotationCanvasView* canvas, Segments segments);

// Direction of a handle in page space (y up): (-1, +1) for nw and so on.
std::pair<int, int> handleSigns(EditFrameHandle handle);
// Outward direction of a handle on the canvas, degrees clockwise from east.
double handleAngle(EditFrameHandle handle);

// The new size of a frame w × h dragged by the travel (lx, ly) in its own
// frame at a handle of signs (sx, sy). A side never shrinks below 8 points
// (or its size at the press when smaller) and never grows past 10 times.
// With keepAspect both sides scale by the travel projected onto the handle's
// direction.
QSizeF resizedSize(double w, double h, int sx, int sy, double lx, double ly, bool keepAspect);

// Halves away from zero.
long roundHalfAway(double value);
// An angle brought into (−180, 180], tiny values becoming 0.
double normalizedDegrees(double degrees);
// "W × H pt", width and height swapped on a page shown a quarter turn.
QString sizeLabel(double width, double height, int pageRotation);
QString angleLabel(double degrees);

// The angle a drag turns about a centre, accumulated from wrapped steps so
// that circling the centre keeps counting past a full turn.
struct RotationTracker {
    double lastAngle = 0;   // radians
    double accumulated = 0; // radians
    void begin(const QPointF& center, const QPointF& down);
    // Degrees turned since begin.
    double step(const QPointF& center, const QPointF& pointer);
};

// A two-finger rotation: refused gestures stay refused until they end; an
// accepted one waits for 5 degrees, then applies its whole total.
struct TrackpadRotation {
    bool active = false;
    bool declined = false;
    bool engaged = false;
    double total = 0; // degrees
};
struct TrackpadHooks {
    std::function<void()> cancel;             // ends the running gesture
    std::function<bool(QPointF)> begin;       // tries to start at a canvas point
    std::function<void()> engage;             // the dead zone was passed
    std::function<void(double, bool)> apply;  // total degrees, Shift
};
// True when the tool used the step.
bool driveTrackpad(TrackpadRotation& state, const ToolRotateGesture& gesture, const TrackpadHooks& hooks);

// Undo and Redo stay disabled while a gesture is open: an undo then would
// restore values the gesture overwrites at its next step, or tangle its
// continuous change. The editor's menu validation asks this.
bool blocksUndo(const AnnotationStore& store, const EditorToolState& toolState, const ToolController* activeTool);

} // namespace GestureKit
} // namespace davu
