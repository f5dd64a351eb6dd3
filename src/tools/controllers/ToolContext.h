#pragma once

#include "model/AudioAnnotation.h"
#include "model/ChartAnnotation.h"
#include "model/FileAttachAnnotation.h"
#include "model/FreeTextAnnotation.h"
#include "model/LinkAnnotation.h"
#include "model/StickyNoteAnnotation.h"
#include "tools/state/EditorToolState.h"
#include "tools/canvas/AnnotationCanvasView.h"

#include <QPointF>
#include <QPointer>
#include <QRectF>
#include <functional>
#include <memory>
#include <optional>

namespace davu {

class AnnotationStore;
class AttachmentStorageService;
class AudioStorageService;
class ImageStorageService;
class PageGeometryProvider;

// What every tool of one editor window shares: the document's store and the
// editor's tool state (kept alive), the page view and canvas (borrowed), the
// media services (borrowed) and the editor's callbacks. Tools load a borrowed
// object for each use and skip the work when it is gone; they call a callback
// only when it is set.
// Points passed to callbacks are page space; page indexes are 0-based.
class ToolContext {
public:
    // Without a tool state the context makes its own (tools driven on their own).
    ToolContext(std::shared_ptr<AnnotationStore> store, std::shared_ptr<PageGeometryProvider> pdfView,
                AnnotationCanvasView* canvas, std::shared_ptr<EditorToolState> toolState = nullptr);
    ~ToolContext();

    AnnotationStore& store() const { return *m_store; }
    const std::shared_ptr<AnnotationStore>& sharedStore() const { return m_store; }
    EditorToolState& toolState() const { return *m_toolState; }
    const std::shared_ptr<EditorToolState>& sharedToolState() const { return m_toolState; }
    // The page view; null once the editor has dropped it.
    std::shared_ptr<PageGeometryProvider> pdfView() const { return m_pdfView.lock(); }
    AnnotationCanvasView* canvas() const { return m_canvas; }

    std::weak_ptr<ImageStorageService> imageService;
    std::weak_ptr<AudioStorageService> audioService;
    std::weak_ptr<AttachmentStorageService> attachmentService;

    // Open the inline free-text editor on the given text box, or on a new one
    // at a page point of a page.
    std::function<void(const std::optional<FreeTextAnnotation>&, QPointF, int)> requestTextEditor;
    // Open the note dialog for the given note, or for a new one at a page point.
    std::function<void(const std::optional<StickyNoteAnnotation>&, QPointF, int)> requestNoteEditor;
    // Open the link dialog for a new link over a page rectangle.
    std::function<void(QRectF, int)> requestLinkEditor;
    std::function<void(const AudioAnnotation&)> openAudioMarker;
    std::function<void(const FileAttachAnnotation&)> openFileMarker;
    // Ask whether to follow the link or edit it.
    std::function<void(const LinkAnnotation&)> openLink;
    std::function<void(const ChartAnnotation&)> openChart;
    std::function<void(const FreeTextAnnotation&)> editTextAtEnd;
    std::function<void()> showLockedHint;
    std::function<void()> exitPasteStyle;

private:
    std::shared_ptr<AnnotationStore> m_store;
    std::shared_ptr<EditorToolState> m_toolState;
    std::weak_ptr<PageGeometryProvider> m_pdfView;
    QPointer<AnnotationCanvasView> m_canvas;
};

} // namespace davu
