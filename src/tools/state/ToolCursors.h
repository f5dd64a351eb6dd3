#pragma once

#include <QCursor>
#include <QImage>
#include <functional>
#include <optional>

class QPainter;

namespace davu {

// The cursor a select tool asks for.
struct ToolCursorKind {
    enum class Type { resize, rotate, move, crosshair, pointingHand };
    Type type = Type::move;
    // For resize: outward direction of the handle, degrees clockwise from the
    // positive x axis on the top-down canvas.
    double angle = 0;

    static ToolCursorKind resize(double angle) { return {Type::resize, angle}; }
    static ToolCursorKind rotate() { return {Type::rotate, 0}; }
    static ToolCursorKind move() { return {Type::move, 0}; }
    static ToolCursorKind crosshair() { return {Type::crosshair, 0}; }
    static ToolCursorKind pointingHand() { return {Type::pointingHand, 0}; }
    bool operator==(const ToolCursorKind&) const = default;
};

// The cursors of the select tools. The drawn ones are 24 × 24 points with the
// hot spot at their centre, white outlines around black shapes, made once per
// process (at most ten resize angles, one rotate, one move) on first use.
namespace ToolCursors {

// The direction folded into a half turn and rounded to 15 degrees; 0 and 90
// are the system's own resize cursors.
int resizeStep(double angle);
QCursor resizeCursor(double angle);
QCursor rotateCursor();
QCursor moveCursor();
// Number of drawn resize cursors made so far.
int resizeCacheSize();

// A 24 × 24 cursor drawn by routine into a y-up image; false from the routine
// leaves the image empty.
QCursor makeCursor(const std::function<bool(QPainter*, double size)>& draw);
// The image makeCursor draws (for checks and renders), at a device pixel ratio.
QImage cursorImage(const std::function<bool(QPainter*, double size)>& draw, double pixelRatio = 1);

void drawResizeArrow(QPainter& painter, double size, double angle);
void drawMoveArrows(QPainter& painter, double size);
void drawRotateArrow(QPainter& painter, double size);

// None gives no cursor (the arrow).
std::optional<QCursor> cursor(const std::optional<ToolCursorKind>& kind);

} // namespace ToolCursors
} // namespace davu
