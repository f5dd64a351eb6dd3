#pragma once

#include "tools/geometry/EditFrameHandle.h"
#include "tools/geometry/SelectionHandleSet.h"

#include <QHash>
#include <QPointF>
#include <QRectF>
#include <QSet>
#include <optional>
#include <utility>
#include <vector>

namespace davu {

// Handle positions, the visible-handle rule, rotation snapping and the hit
// tests of one selection frame. Canvas coordinates, y down.
namespace SelectionHandleLayout {

struct Frame;

enum class HitKind { handle, knob, vertex, plus, none };

struct Hit {
    HitKind kind = HitKind::none;
    EditFrameHandle handle = EditFrameHandle::nw; // only for HitKind::handle
    qsizetype index = -1;                         // vertex or plus index, −1 otherwise
    double distance = 0;                          // to the winning centre, 0 when none
    bool operator==(const Hit&) const = default;
};

std::vector<EditFrameHandle> visibleHandles(SelectionPolicy::HandleSet set, double width, double height);
QPointF handlePoint(EditFrameHandle handle, const QRectF& rect, double rotationDeg);
QRectF minimumSizeRect(const QRectF& rect, double minimumSide);
double knobOverflow(const QPointF& center, double halfSide, const QRectF& visible);
std::vector<QPointF> edgeMidpoints(const std::vector<QPointF>& vertices, bool closed);
// The edge or corner of the page-space bounds that a canvas handle moves on a
// page turned by rotation degrees.
EditFrameHandle pageHandle(EditFrameHandle canvasHandle, int rotation);
// (angle, the angle is a multiple of 90).
std::pair<double, bool> snapRotation(bool fineSteps, double angle);
std::optional<EditFrameHandle> effectiveHandle(std::optional<EditFrameHandle> handle, double width,
                                               double height);

// One selection's handle layout as the canvas draws it.
struct Frame {
    QRectF rect;
    double rotationDeg = 0;
    SelectionPolicy::HandleSet handleSet = SelectionPolicy::HandleSet::none;
    bool locked = false;
    QHash<EditFrameHandle, QPointF> centers;
    QSet<EditFrameHandle> visible;
    bool hasKnob = false;
    bool knobBelow = false;
    int knobSide = 0;
    std::optional<QPointF> knob;
    std::optional<QPointF> stemBase;
    std::vector<QPointF> vertexCenters;
    std::vector<QPointF> plusCenters;

    Hit hitTest(const QPointF& point, double tolerance) const;
    Hit hitTestNearBody(const QPointF& point, const std::optional<QRectF>& realRect, double tolerance) const;
    std::vector<QPointF> allPoints() const;

    bool operator==(const Frame&) const = default;
};

} // namespace SelectionHandleLayout
} // namespace davu
