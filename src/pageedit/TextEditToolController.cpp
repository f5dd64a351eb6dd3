/*
 * Drives editing of text blocks and images on the page: it finds what can be edited on the visible
 * pages, outlines it on the overlay and opens the image editor. Blocks, images and glyph
 * rectangles are worked out per page on first use and cached until the document changes or the
 * tool is deactivated. The view's observer calls refreshOverlay, which fills those caches and maps
 * page rectangles to the host widget. Scanned pages get provisional blocks first; when recognition
 * finishes, its callback drops the page's cached blocks and refreshes. A generation number ties
 * each recognition request to the document state it was made for.
 */
#include "pageedit/TextEditToolController.h"

#include "pageedit/InlineTextEditor.h"
#include "pageedit/ScannedPageBlocks.h"
#include "pageedit/TextEditOverlayView.h"
#include "pagetext/PDFTextEditEngine.h"
#include "pagetext/PageTextExtraction.h"
#include "pdfraw/PDFRawFile.h"
#include "platform/pdf/PdfPage.h"
#include "strings/Strings.h"
#include "tools/controllers/ToolContext.h"

#include <QFileDialog>
#include <QLineF>
#include <QImageReader>
#include <QTextEdit>

namespace davu {

namespace {

// Renders the media box, the same box that imagePreview takes its view transform from; with
// another box the region would be cut from the wrong place. Annotations are left out, so they do
// not end up in the preview picture.
PdfRenderOptions mediaBoxRender()
{
    PdfRenderOptions options;
    options.box = PdfBox::Media;
    options.annotations = false;
    return options;
}

} // namespace

TextEditToolController::TextEditToolController(ToolContext& context, TextEditToolControllerDelegate delegate)
    : ToolController(context), m_delegate(std::move(delegate))
{
}

TextEditToolController::~TextEditToolController()
{
    // Closes the editors and drops the observer, whose callback captures this, while the overlay
    // still exists. Deactivating an inactive tool does nothing, and deleting a null overlay is
    // harmless.
    deactivate();
    delete m_overlay.data();
}

void TextEditToolController::activate(Mode mode)
{
    QWidget* host = m_delegate.hostView ? m_delegate.hostView() : nullptr;
    auto view = context().pdfView();
    if (!host || !view)
        return;
    // A change of mode closes open editors without committing them. Activating the current mode
    // again leaves them open and only shows the hint anew.
    if (m_active && mode != m_mode) {
        closeTextEditor(false);
        closeImageEditor();
    }
    m_mode = mode;
    if (!m_overlay)
        m_overlay = new TextEditOverlayView(host);
    m_overlay->setParent(host);
    m_overlay->setGeometry(host->rect());
    m_overlay->show();
    m_overlay->raise();
    // The observer is registered once per activation; a mode switch keeps the one in place, so the
    // view does not call refreshOverlay twice for one change.
    if (!m_active) {
        m_active = true;
        m_observer = view->observe([this] { refreshOverlay(); });
    }
    // The hint first: a message about recognition from the rescan replaces it.
    if (mode == Mode::editText) {
        m_overlay->flash(Strings::textEditHintClickHold());
    } else {
        bool anyImage = false;
        for (int page : visiblePages())
            anyImage = anyImage || !imagesForPage(page).empty();
        m_overlay->flash(anyImage ? Strings::imageEditHintClick() : Strings::imageEditNoImages());
    }
    refreshOverlay();
}

void TextEditToolController::deactivate()
{
    if (!m_active)
        return;
    cancelHold();
    closeTextEditor(false);
    closeImageEditor();
    m_active = false;
    m_didShowOCRBusy = false;
    // Recognition replies still under way carry the old number and are ignored when they arrive,
    // even if the tool has been activated again by then.
    ++m_ocrGeneration;
    m_ocr.invalidateAll();
    m_observer.reset();
    if (m_overlay)
        m_overlay->hide();
    m_blocksByPage.clear();
    m_imagesByPage.clear();
    m_glyphRectsByPage.clear();
    m_imageSource.reset();
}

void TextEditToolController::documentDidChange()
{
    if (!m_active)
        return;
    cancelHold();
    closeTextEditor(false);
    closeImageEditor();
    // Raised before refreshOverlay below, which may request recognition: the new requests must
    // carry the new number, and results for the old document must not match it.
    ++m_ocrGeneration;
    m_ocr.invalidateAll();
    m_blocksByPage.clear();
    m_imagesByPage.clear();
    m_glyphRectsByPage.clear();
    m_imageSource.reset();
    refreshOverlay();
}

// Gives the page's blocks, reading the page only on the first call. An empty list is cached as
// well, so a page without blocks is not read again at each refresh. The reference points into the
// cache and ends when the entry is erased, which a finished recognition does; copy what must live
// longer.
const QList<PageTextBlock>& TextEditToolController::blocksForPage(int pageIndex)
{
    auto it = m_blocksByPage.find(pageIndex);
    if (it == m_blocksByPage.end()) {
        const PdfDocument document = m_delegate.document ? m_delegate.document() : PdfDocument();
        QList<PageTextBlock> blocks;
        if (!document.isNull()) {
            const PdfPage page = document.page(pageIndex);
            blocks = extractTextBlocks(page, pageIndex);
            // A page whose text could not be read in time is refused, and
            // says so: it is not a page without text.
            if (!page.isNull() && page.textStopped()) {
                if (m_overlay)
                    m_overlay->flash(Strings::textEditPageTooSlow());
                // The refusal is cached too. Otherwise each scroll would read the slow page again
                // and repeat the message.
                return m_blocksByPage.emplace(pageIndex, QList<PageTextBlock>()).first->second;
            }
            // A page without text, or one a picture fills (a scan under its
            // text layer), is a scan. A turned scan keeps its text layer as
            // it is; no recognition.
            const bool scanned = !page.isNull()
                && (PageOCRService::pageNeedsOCR(page) || PageOCRService::hasPageSizedImage(page));
            // A rotation of 0 or 360 counts as unturned; at 90, 180 or 270 the extracted blocks
            // are kept as they are.
            if (scanned && page.rotation() % 360 == 0)
                blocks = scannedPageBlocks(page, pageIndex, std::move(blocks));
        }
        it = m_blocksByPage.emplace(pageIndex, std::move(blocks)).first;
    }
    return it->second;
}

// The document in the two forms that locating images needs, both made from the same normalized
// bytes, so that page indices mean the same in each. The file may be used only when ok is true;
// until then it is empty.
struct TextEditToolController::ImageSource {
    bool ok = false;
    std::optional<PDFRawFile> file;
    PdfDocument document;
};

const TextEditToolController::ImageSource& TextEditToolController::imageSource()
{
    // The object is stored before anything is read, so a failure is remembered as ok == false.
    // Later pages then get empty lists at once instead of opening the document again, until
    // deactivate or documentDidChange resets it.
    if (!m_imageSource) {
        // Read once per document version, not once per page: a protected
        // document through its password, as the edit itself will read it.
        m_imageSource = std::make_shared<ImageSource>();
        const QByteArray bytes = m_delegate.documentBytes ? m_delegate.documentBytes() : QByteArray();
        const std::optional<QString> password = m_delegate.password ? m_delegate.password() : std::nullopt;
        if (!bytes.isEmpty()) {
            if (auto normalized = PDFTextEditEngine::openNormalized(bytes, password); normalized.ok()) {
                auto file = PDFRawFile::parse(normalized.value().data);
                auto document = PdfDocument::openData(normalized.value().data);
                if (file.ok() && document.ok()) {
                    m_imageSource->file = std::move(file.value());
                    m_imageSource->document = document.value();
                    m_imageSource->ok = true;
                }
            }
        }
    }
    return *m_imageSource;
}

// Rectangles of the glyphs the engine can edit on the page, used to tell drawn text from a scan's
// text layer. If the document could not be opened the list is empty, and that is cached like any
// other result.
const QList<QRectF>& TextEditToolController::glyphRectsForPage(int pageIndex)
{
    auto it = m_glyphRectsByPage.find(pageIndex);
    if (it == m_glyphRectsByPage.end()) {
        const ImageSource& source = imageSource();
        QList<QRectF> rects;
        if (source.ok)
            rects = PDFTextEditEngine::editableGlyphRects(pageIndex, source.document);
        it = m_glyphRectsByPage.emplace(pageIndex, std::move(rects)).first;
    }
    return it->second;
}

const std::vector<PDFImageEditEngine::LocatedImage>& TextEditToolController::imagesForPage(int pageIndex)
{
    auto it = m_imagesByPage.find(pageIndex);
    if (it == m_imagesByPage.end()) {
        const ImageSource& source = imageSource();
        std::vector<PDFImageEditEngine::LocatedImage> images;
        // The lower bound is tested before the cast, since a negative index would turn into a huge
        // size_t. A failed search is cached as a page without images.
        if (source.ok && pageIndex >= 0 && size_t(pageIndex) < source.file->pages().size()) {
            auto located = PDFImageEditEngine::locateImages(pageIndex, *source.file, source.document);
            if (located.ok())
                images = located.value();
        }
        it = m_imagesByPage.emplace(pageIndex, std::move(images)).first;
    }
    return it->second;
}

// Works in two passes. Without a recognition result it returns the page's own text, starts
// recognition and lets the caller cache that provisional list. The callback erases the entry and
// refreshes, so blocksForPage comes here again, finds the result and adds the recognised lines.
QList<PageTextBlock> TextEditToolController::scannedPageBlocks(const PdfPage& page, int pageIndex,
                                                              QList<PageTextBlock> blocks)
{
    if (const std::optional<QString> warning = takeVietnameseRecognitionWarning(PageOCRService::supportsVietnamese());
        warning && m_overlay)
        m_overlay->flash(*warning);
    // Text the page really draws is edited as text; the invisible text layer
    // of a scan is painted over, not cut out.
    DrawnAndLayerBlocks split = splitDrawnAndLayerBlocks(blocks, glyphRectsForPage(pageIndex));
    // Collected from all the blocks before the split, so that recognised text is kept off the
    // layer's lines as well as the drawn ones.
    QList<QRectF> textRects;
    for (const PageTextBlock& block : blocks)
        textRects += block.lineRects;
    QList<PageTextBlock> out = std::move(split.drawn);
    const std::optional<PageOCRService::PageResult> result = m_ocr.cachedResult(pageIndex, m_ocrGeneration);
    if (!result) {
        // White stands in until the recognition result is there to sample the real background
        // from.
        out += markedScanned(std::move(split.layer), QColor(Qt::white));
        // Shown once per activation, not once per page: scrolling through a long scan would
        // otherwise flash it again and again. Only deactivate resets the flag.
        if (!m_didShowOCRBusy && m_overlay) {
            m_didShowOCRBusy = true;
            m_overlay->flash(Strings::textEditOCRRunning());
        }
        // Copied now, because the member may have moved on when the callback runs. A request made
        // at generation 3 is dropped if the document has changed since and the member is 4.
        const int generation = m_ocrGeneration;
        m_ocr.requestPage(page, pageIndex, generation, [this, generation, pageIndex, page](auto found) {
            if (!m_active || generation != m_ocrGeneration || !found)
                return;
            // A page that has a text layer can still be edited through it, so finding no lines is
            // reported only for pages that depend on recognition.
            if (found->lines.empty() && PageOCRService::pageNeedsOCR(page) && m_overlay)
                m_overlay->flash(Strings::textEditOCRNoText());
            // Must come before the refresh, which would otherwise draw the provisional blocks from
            // the cache again.
            m_blocksByPage.erase(pageIndex);
            refreshOverlay();
        });
        return out;
    }
    for (PageTextBlock& block : split.layer) {
        block.isScanned = true;
        block.backgroundColor = PageOCRService::sampleBackgroundColor(block.lineRects, *result);
    }
    out += split.layer;
    // Recognised lines over any of the page's own text, drawn or not, are left out.
    out += PageOCRService::textBlocks(*result, pageIndex, textRects);
    return out;
}

// Returns a copy, so the caller's block stays valid if the cache entry is erased later. The davu::
// prefix is needed because this member hides the free function of the same name.
std::optional<PageTextBlock> TextEditToolController::blockAt(int pageIndex, const QPointF& pagePoint)
{
    const QList<PageTextBlock>& blocks = blocksForPage(pageIndex);
    if (const std::optional<qsizetype> hit = davu::blockAt(blocks, pagePoint, blockTolerance))
        return blocks[*hit];
    return std::nullopt;
}

QRectF TextEditToolController::pageRectInHost(int pageIndex, const QRectF& pageRect) const
{
    auto view = context().pdfView();
    QWidget* host = m_overlay ? m_overlay->parentWidget() : nullptr;
    if (!view || !host)
        return {};
    const QRectF inView = view->pageToViewTransform(pageIndex).mapRect(pageRect);
    QWidget* viewWidget = view->viewWidget();
    if (!viewWidget || viewWidget == host)
        return inView;
    // The page view may be nested inside the host, so the two origins are compared through global
    // coordinates. A view widget at (20, 30) in the host moves the rectangle by that much.
    const QPointF offset = host->mapFromGlobal(viewWidget->mapToGlobal(QPointF(0, 0)));
    return inView.translated(offset);
}

QList<int> TextEditToolController::visiblePages() const
{
    QList<int> pages;
    auto view = context().pdfView();
    if (!view)
        return pages;
    QWidget* viewWidget = view->viewWidget();
    const QRectF visible = viewWidget ? QRectF(viewWidget->rect()) : QRectF();
    for (int i = 0; i < view->pageCount(); ++i) {
        const QRectF shown = view->pageToViewTransform(i).mapRect(view->pageGeometry(i).box);
        // With no view widget, or one of zero size, there is nothing to test against and every
        // page counts as visible.
        if (visible.isEmpty() || shown.intersects(visible))
            pages.append(i);
    }
    return pages;
}

// Recomputes all the outlines from the view's current transforms, then has an open editor follow.
// It runs on each change the view reports; the caches keep that affordable, as only pages seen for
// the first time are read.
void TextEditToolController::refreshOverlay()
{
    if (!m_active || !m_overlay)
        return;
    // The overlay covers the host from its origin, so host coordinates are also overlay
    // coordinates. The clip and the rectangles set below depend on that.
    if (QWidget* host = m_overlay->parentWidget())
        m_overlay->setGeometry(host->rect());
    auto view = context().pdfView();
    if (view && view->viewWidget() && m_overlay->parentWidget()) {
        QWidget* viewWidget = view->viewWidget();
        const QPointF offset = m_overlay->parentWidget()->mapFromGlobal(viewWidget->mapToGlobal(QPointF(0, 0)));
        m_overlay->setClipRect(QRectF(viewWidget->rect()).translated(offset));
    }
    QList<QRectF> blockRects;
    QList<QRectF> imageRects;
    for (int page : visiblePages()) {
        if (m_mode == Mode::editText) {
            for (const PageTextBlock& block : blocksForPage(page))
                blockRects.append(pageRectInHost(page, block.pageRect));
        }
        // Images are offered in both modes: a click on one in text mode opens it too.
        for (const auto& image : imagesForPage(page))
            imageRects.append(pageRectInHost(page, image.rect));
    }
    m_overlay->setBlockRects(blockRects);
    m_overlay->setImageRects(imageRects);
    if (m_imageEditor && view)
        m_imageEditor->relayout();
    if (m_textEditor && view)
        m_textEditor->updateLayout();
}

void TextEditToolController::closeTextEditor(bool commit)
{
    if (!m_textEditor)
        return;
    // The member is cleared before the editor is told to finish, so a call back into this
    // controller meanwhile finds no open editor and cannot close it a second time.
    InlineTextEditor* editor = m_textEditor;
    m_textEditor = nullptr;
    if (commit)
        editor->commit();
    else
        editor->cancel();
}

QTransform TextEditToolController::pageToHost(int pageIndex) const
{
    auto view = context().pdfView();
    QWidget* host = m_overlay ? m_overlay->parentWidget() : nullptr;
    if (!view || !host)
        return QTransform(0, 0, 0, 0, 0, 0); // not invertible: nothing to convert through
    QTransform transform = view->pageToViewTransform(pageIndex);
    if (QWidget* viewWidget = view->viewWidget(); viewWidget && viewWidget != host) {
        const QPointF offset = host->mapFromGlobal(viewWidget->mapToGlobal(QPointF(0, 0)));
        // Qt applies the left factor first: page to view, then the shift to the host. In the other
        // order the shift would be taken in page units and scaled with the zoom.
        transform *= QTransform::fromTranslate(offset.x(), offset.y());
    }
    return transform;
}

// Opens the editor for one image. A text edit in progress is committed first and an image editor
// already open is finished, even if the new one then cannot open because the host or the page is
// missing.
void TextEditToolController::openImageEditor(int pageIndex, const PDFImageEditEngine::LocatedImage& image)
{
    closeTextEditor(true);
    if (m_imageEditor)
        m_imageEditor->done();
    QWidget* host = m_overlay ? m_overlay->parentWidget() : nullptr;
    const PdfDocument document = m_delegate.document ? m_delegate.document() : PdfDocument();
    const PdfPage page = document.isNull() ? PdfPage() : document.page(pageIndex);
    if (!host || page.isNull())
        return;
    m_imagePage = pageIndex;
    m_image = image;
    // The editor gets a function rather than a fixed transform, so that each call gives the
    // mapping for the current scroll position and zoom.
    auto* editor = new InlineImageEditor(image.rect, page.mediaBox(),
                                         [this, pageIndex] { return pageToHost(pageIndex); }, host);
    m_imageEditor = editor;
    const ImagePreview preview = imagePreview(page, image.rect);
    editor->setPreview(preview.image, preview.pageColor);
    auto commit = m_delegate.commitImageEdit;
    QPointer<InlineImageEditor> weak(editor);
    // Captures copies of the delegate's function, the page index and the image, not this, so the
    // commit describes the image that was opened even if m_image has changed since.
    editor->onCommit = [commit, pageIndex, image](const InlineImageEditor::Outcome& outcome) {
        if (!commit)
            return;
        PageImageEditAction action;
        switch (outcome.kind) {
        case InlineImageEditor::Outcome::Kind::transform:
            action.kind = PageImageEditAction::Transform{outcome.frame};
            break;
        case InlineImageEditor::Outcome::Kind::replace:
            action.kind = PageImageEditAction::Replace{outcome.jpegData, outcome.alphaMask, outcome.pixelWidth,
                                                       outcome.pixelHeight, outcome.frame};
            break;
        case InlineImageEditor::Outcome::Kind::remove: action.kind = PageImageEditAction::Delete{}; break;
        }
        commit(action, image, pageIndex);
    };
    // The callback is stored in the editor itself; deleting the editor at once would destroy the
    // function while it runs. deleteLater waits for the event loop.
    editor->onEnd = [weak] {
        if (weak)
            weak->deleteLater();
    };
    editor->chooseImage = [weak]() -> std::optional<QImage> {
        QStringList patterns;
        // Offers what the installed image plugins can read: the format png becomes the pattern
        // *.png.
        for (const QByteArray& format : QImageReader::supportedImageFormats())
            patterns << QStringLiteral("*.") + QString::fromLatin1(format);
        const QString path = QFileDialog::getOpenFileName(weak ? weak->window() : nullptr, QString(), QString(),
                                                          QObject::tr("Images (%1)").arg(patterns.join(' ')));
        if (path.isEmpty())
            return std::nullopt;
        QImageReader reader(path);
        // Applies the orientation stored in the file, so a photo taken sideways comes in upright.
        reader.setAutoTransform(true);
        // A huge picture is read at a bounded size rather than decoded whole.
        const QSize size = reader.size();
        // The larger side becomes the limit and the other follows: a picture twice as wide as high
        // gets the full limit by half of it. If the format cannot tell its size beforehand, the
        // picture is read unscaled.
        if (size.isValid() && std::max(size.width(), size.height()) > InlineImageEditor::maximumPixels)
            reader.setScaledSize(size.scaled(InlineImageEditor::maximumPixels, InlineImageEditor::maximumPixels,
                                             Qt::KeepAspectRatio));
        QImage image = reader.read();
        // An unreadable file ends like a cancelled dialog, with no image.
        if (image.isNull())
            return std::nullopt;
        return image;
    };
    editor->show();
    editor->raise();
    editor->setFocus();
    if (m_overlay)
        m_overlay->update();
}

TextEditToolController::ImagePreview TextEditToolController::imagePreview(const PdfPage& page, const QRectF& imageRect)
{
    ImagePreview preview;
    if (page.isNull())
        return preview;
    // Only the image's own region, as the page is displayed (turned when the
    // page is), at up to 3 pixels a point and never more than the preview bound.
    const QRectF region = page.viewTransform(PdfBox::Media).mapRect(imageRect);
    const double longest = std::max(region.width(), region.height());
    // A region of a point or less gets no preview image, which also keeps the division below away
    // from zero. A side of 200 points gives 600 pixels at scale 3, if the bound allows that many;
    // beyond the bound the scale shrinks so that the longest side just meets it.
    if (longest > 1) {
        const double scale = std::min(3.0, InlineImageEditor::maximumPreviewPixels / longest);
        if (auto rendered = page.render(region, scale, mediaBoxRender()); rendered.ok())
            preview.image = rendered.value();
    }
    // The page's colour near its top-left corner hides the image's old place.
    if (auto corner = page.render(QRectF(2, 2, 1, 1), 1, mediaBoxRender()); corner.ok() && !corner.value().isNull())
        preview.pageColor = corner.value().pixelColor(0, 0);
    // Made opaque whatever alpha the rendered pixel had, since a see-through colour would let the
    // old image show.
    preview.pageColor.setAlpha(255);
    return preview;
}

void TextEditToolController::closeImageEditor()
{
    if (InlineImageEditor* editor = m_imageEditor) {
        // Cleared first for the same reason as in closeTextEditor.
        m_imageEditor = nullptr;
        editor->cancel();
    }
}

std::optional<QCursor> TextEditToolController::cursor(const ToolMouse& mouse)
{
    // The first move over a page not yet cached reads its blocks here; later moves only search the
    // cached list.
    if (m_active && m_mode == Mode::editText && blockAt(mouse.pageIndex, mouse.pdfPoint))
        return QCursor(Qt::IBeamCursor);
    return std::nullopt;
}

bool TextEditToolController::keyDown(const ToolKeyEvent& key)
{
    // Escape cancels the open editor rather than committing it. Text comes first, and one press
    // closes only one editor; with none open the key is reported as not handled.
    if (key.key == Qt::Key_Escape && m_textEditor) {
        closeTextEditor(false);
        return true;
    }
    if (key.key == Qt::Key_Escape && m_imageEditor) {
        closeImageEditor();
        return true;
    }
    return false;
}

} // namespace davu
