#pragma once

#include "model/AnyAnnotation.h"
#include "platform/pdf/PdfPage.h"

#include <QImage>
#include <QRectF>
#include <QTransform>
#include <functional>
#include <optional>
#include <vector>

namespace davu {

// The largest width in the lists; none when every list is empty.
std::optional<double> maxPointWidth(const std::vector<std::vector<double>>& widths);

// Renders annotations of one page into a transparent bitmap cropped to them,
// upright as the page is shown.
namespace AnnotationImageExporter {

struct Rendered {
    QImage image;    // premultiplied RGBA
    QRectF regionPx; // in pixels of the upright page at scale, from its shown top-left (not rounded)
    double scale = 0;
};

// Draws one annotation into a painter set up for the target (y down); the
// transform maps page space onto it and scale is its pixels per point. The
// live canvas provides this, so an export looks exactly as on screen.
using Drawer = std::function<void(const AnyAnnotation&, QPainter&, const QTransform& pageToTarget, double scale)>;

// The annotation's rectangle on a target reached through pageToTarget,
// turned by its own rotation about its centre.
QRectF canvasRect(const AnyAnnotation& annotation, const QTransform& pageToTarget);

// Stroke padding around the kept annotations (at least 4 points).
double padding(const std::vector<AnyAnnotation>& annotations);

std::optional<Rendered> render(const std::vector<AnyAnnotation>& annotations, const QRectF& pageBounds,
                               int pageRotation, qint64 pageIndex, double scale, const Drawer& draw);
std::optional<Rendered> render(const std::vector<AnyAnnotation>& annotations, const PdfPage& page,
                               qint64 pageIndex, PdfBox box, double scale, const Drawer& draw);

constexpr int maximumSide = 4096;

} // namespace AnnotationImageExporter
} // namespace davu
