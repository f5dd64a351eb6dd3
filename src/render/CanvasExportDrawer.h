#pragma once

#include "render/AnnotationImageExporter.h"

#include <memory>

namespace davu {

class ImageStorageService;

// The canvas's own drawing for the annotation image exporter, so exported
// images match the screen. Stored images come from the given service.
AnnotationImageExporter::Drawer canvasExportDrawer(std::weak_ptr<ImageStorageService> images);

// The quarter turn of the page a page-to-canvas transform shows (0, 90, 180
// or 270), read off where page-space "up" points.
int pageRotationOfTransform(const QTransform& pageToCanvas);

} // namespace davu
