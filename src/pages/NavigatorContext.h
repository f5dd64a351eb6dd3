#pragma once
// What the navigator's tabs share: the editor's page view (whose document
// they show) and the editor's annotations and images.
#include "model/AnyAnnotation.h"
#include "model/BlendMode.h"
#include "platform/pdf/PdfDocument.h"
#include "platform/ui/PageView.h"

#include <QPointer>

#include <functional>
#include <memory>
#include <vector>

namespace davu {

class ImageStorageService;

struct NavigatorContext {
    QPointer<PageView> pageView;
    // The annotations on a 0-based page, in drawing order.
    std::function<std::vector<AnyAnnotation>(int)> annotationsProvider;
    // Shared with the thumbnail workers, which may still run after the
    // editor that made them is gone.
    std::shared_ptr<ImageStorageService> images;
    // How the annotations read from the document blend with the page.
    std::weak_ptr<const BlendModes> blendModes;

    PdfDocument document() const { return pageView ? pageView->document() : PdfDocument(); }
    std::vector<AnyAnnotation> annotationsOn(int page) const
    {
        return annotationsProvider ? annotationsProvider(page) : std::vector<AnyAnnotation>{};
    }
    BlendModes blendModesNow() const
    {
        const std::shared_ptr<const BlendModes> modes = blendModes.lock();
        return modes ? *modes : BlendModes();
    }
};

} // namespace davu
