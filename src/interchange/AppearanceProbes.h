#pragma once

#include <QImage>
#include <QPoint>
#include <QPointF>
#include <QSize>
#include <QRectF>
#include <QTransform>

#include <functional>
#include <optional>
#include <vector>

#include "interchange/AppearanceRotationReader.h"
#include "model/StyleEnums.h"

namespace davu {

class AppearanceCoverage;
class PdfAnnotation;
class PdfPage;

// Judging a native annotation by its own drawing: alpha probes on a small
// transparent rendering, and detectors that recognise turned rectangles,
// ellipses and clouds among the paints the appearance reader captured.

// A detected paint: rotation in degrees (clockwise-positive), width and
// height in the paint's own space, before its matrix.
struct PaintGeometry {
    double rotation = 0;
    double width = 0;
    double height = 0;
    bool operator==(const PaintGeometry&) const = default;
};

// atan2 angle to degrees, clockwise-positive, in (-180, 180], |d| < 0.5 -> 0.
double normalizedImportDegrees(double radians);

// A detected geometry on the page: its angle with the paint's matrix
// rotation added and its size scaled by the matrix.
struct TurnedBox {
    double rotation = 0;
    double width = 0;
    double height = 0;
};
TurnedBox appearanceRotation(const QTransform& ctm, const PaintGeometry& geometry);
// The page angle (degrees, clockwise-positive) of a direction at `paintRadians`
// in a paint's own space: its own angle plus the matrix's turn, or, for a
// mirrored matrix, the angle of the direction as mapped.
double pageDegrees(const QTransform& ctm, double paintRadians);
// hypot(a, b) of a matrix, 1 when it is 0.01 or less.
double matrixScale(const QTransform& ctm);

// The annotation drawn alone on transparent pixels at min(1200 / long side, 2)
// pixels per point; nothing when a side is 1 point or less or it cannot be drawn.
struct ProbeRendering {
    QImage image; // top row first
    double scale = 1;
    QRectF bounds;
    // Alpha (0-255) of the pixel under a page point, clamped into the image.
    int alphaAt(const QPointF& pagePoint) const;
};
// The pixel (column, row from the top) of a drawing of `size` pixels at
// `scale` over `bounds` that lies under a page point, clamped into it.
QPoint probePixel(const QRectF& bounds, double scale, const QSize& size, const QPointF& pagePoint);
std::optional<ProbeRendering> probeRendering(const PdfAnnotation& annotation);

std::optional<double> renderedMaxAlpha(const PdfAnnotation& annotation);
std::optional<double> renderedModeAlpha(const PdfAnnotation& annotation);
std::optional<double> renderedCenterAlpha(const PdfAnnotation& annotation);
std::optional<double> renderedLineAlpha(const PdfAnnotation& annotation, const QPointF& start, const QPointF& end);
std::optional<HatchPattern> renderedHatchPattern(const PdfAnnotation& annotation);

// The same judgements on a rendering already made.
namespace probes {
// Whether pixels the appearance surely paints whole settle a judgement at
// full alpha: any of them (max), the centre's (centre), more than all the
// other pixels that may be painted (mode), one under the segment's middle
// (line).
bool fullMaxAlpha(const AppearanceCoverage& coverage);
bool fullCenterAlpha(const AppearanceCoverage& coverage, const QRectF& bounds);
bool fullModeAlpha(const AppearanceCoverage& coverage);
bool fullLineAlpha(const AppearanceCoverage& coverage, const QRectF& bounds, const QPointF& start, const QPointF& end);
// Whether the probe drawing surely shows nothing, so that every probe of it
// answers nothing: the annotation is hidden or not for the screen, and the
// renderer passes it by.
bool drawsNothing(const PdfAnnotation& annotation);
std::optional<double> maxAlpha(const QImage& image);
std::optional<double> modeAlpha(const QImage& image);
std::optional<HatchPattern> hatchPattern(const QImage& image);
std::optional<double> centerAlpha(const ProbeRendering& rendering);
std::optional<double> lineAlpha(const ProbeRendering& rendering, const QPointF& start, const QPointF& end);
}

std::optional<PaintGeometry> rotatedRectangleGeometry(const AppearanceRotationReader::PaintCapture& paint);
std::optional<PaintGeometry> rotatedEllipseGeometry(const AppearanceRotationReader::PaintCapture& paint);
std::optional<PaintGeometry> rotatedCloudGeometry(const AppearanceRotationReader::PaintCapture& paint, double lineWidth);

// A rectangle drawn with "re" alone: its own width and height, rotation 0 in
// its own space. Used where a box drawn with "re" under a turning matrix
// (as recorded drawings place turned boxes) must count as turned.
std::optional<PaintGeometry> reRectangleGeometry(const AppearanceRotationReader::PaintCapture& paint);

// The paint's subpaths, each as a paint of its own.
std::vector<AppearanceRotationReader::PaintCapture> subpathPaints(const AppearanceRotationReader::PaintCapture& paint);
// A detector's answer for the paint; or, for a stroke recorded as a filled
// outline (an outer and an inner subpath that both answer with one angle),
// the middle of the two, with `outlined` set.
std::optional<PaintGeometry> detectOutlined(
    const AppearanceRotationReader::PaintCapture& paint,
    const std::function<std::optional<PaintGeometry>(const AppearanceRotationReader::PaintCapture&)>& detector,
    bool* outlined = nullptr);
// Twice the area over the perimeter of a closed outline: the width of a
// stroke recorded as its outline, the size of a filled shape otherwise.
double outlineThickness(const std::vector<QPointF>& points);

// Hatching judged from the stroked line segments of the appearance; nothing
// without a page or a readable appearance.
std::optional<HatchPattern> vectorHatchPattern(const PdfAnnotation& annotation, const PdfPage& page, double rotation);
HatchPattern vectorHatchPattern(const AppearanceRotationReader::Result& appearance, double rotation);

} // namespace davu
