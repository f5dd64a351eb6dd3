#pragma once

#include "pageedit/InlineImageEditor.h"
#include "pageedit/InlineTextEditor.h"
#include "pageedit/TextEditCommit.h"
#include "pageedit/TextEditOverlayView.h"
#include "pagetext/PageOCRService.h"
#include "pagetext/PageTextBlock.h"
#include "pdfedit/PDFImageEditEngine.h"
#include "platform/pdf/PdfDocument.h"
#include "tools/geometry/PageGeometryProvider.h"
#include "tools/controllers/ToolController.h"

#include <QPointer>
#include <QTimer>
#include <functional>
#include <cmath>
#include <map>
#include <vector>

namespace davu {

// What the editor gives the text-edit tool. Each callback holds the editor weakly.
struct TextEditToolControllerDelegate {
    // The view the overlay and the inline editors are laid over (the editor's root view).
    std::function<QWidget*()> hostView;
    std::function<PdfDocument()> document;
    // The document's current bytes, for finding the images pages draw.
    std::function<QByteArray()> documentBytes;
    // The password the document was opened with; a protected document is
    // read with it, never without.
    std::function<std::optional<QString>()> password;
    std::function<void(const PageTextBlock&, const TextEditCommitResult&)> commitTextEdits;
    std::function<void(const PageImageEditAction&, const PDFImageEditEngine::LocatedImage&, int pageIndex)>
        commitImageEdit;
};

// The editText and editImage tools: outlines what can be edited on the
// visible pages, and opens an inline editor on the text block a click hits.
// Committed edits go to the editor through the delegate.
class TextEditToolController : public ToolController {
public:
    enum class Mode { editText, editImage };

    TextEditToolController(ToolContext& context, TextEditToolControllerDelegate delegate);
    ~TextEditToolController() override;

    void activate(Mode mode);
    void deactivate();
    bool isActive() const { return m_active; }
    Mode mode() const { return m_mode; }
    // The document was rewritten: editors are discarded and caches dropped.
    void documentDidChange();

    // The page's blocks (cached until the document changes).
    const QList<PageTextBlock>& blocksForPage(int pageIndex);
    const std::vector<PDFImageEditEngine::LocatedImage>& imagesForPage(int pageIndex);
    // The block at a page point, up to blockTolerance outside it.
    std::optional<PageTextBlock> blockAt(int pageIndex, const QPointF& pagePoint);

    // A click this close to a block (page points) still opens it; the first
    // block in reading order wins.
    static constexpr double blockTolerance = 4;
    // A click this close to an image (page points) still selects it.
    static constexpr double imageTolerance = 2;
    // On a scanned page an image covering this share of the page is the scan itself.
    static constexpr double scanImageShare = 0.7;
    // The image a click selects: of those whose rectangle, grown by
    // imageTolerance, holds the point, the smallest; of equal areas the
    // first. Images of at least `maxArea` are skipped.
    static std::optional<size_t> imageAt(const std::vector<PDFImageEditEngine::LocatedImage>& images,
                                         const QPointF& pagePoint, double maxArea = INFINITY);

    // Recognition of scanned pages; tests install a recognizer of their own.
    PageOCRService& ocr() { return m_ocr; }
    int ocrGeneration() const { return m_ocrGeneration; }

    TextEditOverlayView* overlay() const { return m_overlay; }
    // The open editors; null once they have ended.
    InlineTextEditor* textEditor() const
    {
        return m_textEditor && !m_textEditor->isFinished() ? m_textEditor.data() : nullptr;
    }
    InlineImageEditor* imageEditor() const
    {
        return m_imageEditor && !m_imageEditor->isFinished() ? m_imageEditor.data() : nullptr;
    }
    // Opens the image editor on an image of a page (an open editor ends first).
    void openImageEditor(int pageIndex, const PDFImageEditEngine::LocatedImage& image);
    // Opens the inline editor on a block (an open one is committed first).
    // An existing block opens with its whole text selected.
    void openTextEditor(const PageTextBlock& block, bool isNew = false);
    void refreshOverlay();

    // What the image editor shows while open: the page under the image,
    // rendered at a bounded size, and the page's colour.
    struct ImagePreview {
        QImage image;
        QColor pageColor = Qt::white;
    };
    static ImagePreview imagePreview(const PdfPage& page, const QRectF& imageRect);

    // A press held this long on empty page space starts a new block there.
    static constexpr int holdMilliseconds = 400;
    // A drag further than this (view points) during the hold cancels it.
    static constexpr double holdTolerance = 6;
    bool isHolding() const { return m_holdTimer != nullptr; }
    // Starts the new block at once (the hold's timer calls this).
    void holdFired();

    void mouseDown(const ToolMouse& mouse) override;
    void mouseDragged(const ToolMouse& mouse) override;
    void mouseUp(const ToolMouse& mouse) override;
    std::optional<QCursor> cursor(const ToolMouse& mouse) override;
    bool keyDown(const ToolKeyEvent& key) override;
    void cancelInteraction() override { deactivate(); }

private:
    QRectF pageRectInHost(int pageIndex, const QRectF& pageRect) const;
    QList<int> visiblePages() const;
    void closeTextEditor(bool commit);
    void closeImageEditor();
    void cancelHold();
    void startHold(const ToolMouse& mouse);
    void clickInTextMode(const ToolMouse& mouse);
    QList<PageTextBlock> scannedPageBlocks(const PdfPage& page, int pageIndex, QList<PageTextBlock> blocks);
    struct ImageSource;
    const ImageSource& imageSource();
    // Page-space rectangles of the glyphs the page really paints (cached until the document changes).
    const QList<QRectF>& glyphRectsForPage(int pageIndex);
    QTransform pageToHost(int pageIndex) const;

    TextEditToolControllerDelegate m_delegate;
    QPointer<TextEditOverlayView> m_overlay;
    QPointer<InlineTextEditor> m_textEditor;
    QPointer<InlineImageEditor> m_imageEditor;
    int m_imagePage = -1;
    PDFImageEditEngine::LocatedImage m_image;
    PageGeometryProvider::Token m_observer;
    bool m_active = false;
    Mode m_mode = Mode::editText;
    std::map<int, QList<PageTextBlock>> m_blocksByPage;
    std::map<int, std::vector<PDFImageEditEngine::LocatedImage>> m_imagesByPage;
    std::map<int, QList<QRectF>> m_glyphRectsByPage;
    // The document read once for finding images and glyphs, until it changes.
    std::shared_ptr<ImageSource> m_imageSource;
    PageOCRService m_ocr;
    int m_ocrGeneration = 0; // only grows; results of an older document are ignored
    bool m_didShowOCRBusy = false;
    std::unique_ptr<QTimer> m_holdTimer;
    ToolMouse m_holdOrigin;
};

} // namespace davu
