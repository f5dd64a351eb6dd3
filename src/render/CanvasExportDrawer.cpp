/*
 * Builds the callback that lets the image exporter draw through AnnotationPainter, with the page
 * rotation worked out from the transform.
 */
#include "render/CanvasExportDrawer.h"

#include "model/ImageStorageService.h"
#include "platform/gui/PageGeometry.h"
#include "render/AnnotationPainter.h"

#include <QPainter>
#include <cmath>

namespace davu {

int pageRotationOfTransform(const QTransform& t)
{
    const QPointF up = t.map(QPointF(0, 1)) - t.map(QPointF(0, 0));
    // An upright page sends up to (0, -1), giving 0; up landing on (1, 0) gives 90. Rounding
    // absorbs floating-point noise.
    return PageGeometry::normalisedRotation(int(std::lround(std::atan2(up.x(), -up.y()) * 180 / M_PI)));
}

AnnotationImageExporter::Drawer canvasExportDrawer(std::weak_ptr<ImageStorageService> images)
{
    return [images](const AnyAnnotation& annotation, QPainter& painter, const QTransform& pageToTarget,
                    double scale) {
        // The lock keeps the service alive during this call; once it is gone, the painter gets
        // null.
        const auto service = images.lock();
        AnnotationPainter drawer(pageToTarget, scale, pageRotationOfTransform(pageToTarget), service.get());
        if (painter.device())
            drawer.setVisibleArea(QRectF(0, 0, painter.device()->width(), painter.device()->height()));
        drawer.drawAnnotation(annotation, painter);
    };
}

} // namespace davu
