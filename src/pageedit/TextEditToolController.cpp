#include "pageedit/TextEditToolController.h"

#include "pageedit/InlineTextEditor.h"
#include "pageedit/TextEditOverlayView.h"
#include "pagetext/PageTextExtraction.h"
#include "platform/pdf/PdfPage.h"
#include "strings/Strings.h"
#include "tools/ToolContext.h"

#include <QFileDialog>
#include <QLineF>
#include <QImageReader>
#include <QTextEdit>

namespace davu {

TextEditToolController::TextEditToolController(ToolContext& context, TextEditToolControllerDelegate delegate)
    : ToolController(context), m_delegate(std::move(delegate))
{
}

TextEditToolController::~TextEditToolController()
{
    deactivate();
    delete m_overlay.data();
}

void TextEditToolController::activate(Mode mode)
{
    QWidget* host = m_delegate.hostView ? m_delegate.hostView() : nullptr;
    auto view = context().pdfView();
    if (!host || !view)
        return;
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
    ++m_ocrGeneration;
    m_ocr.invalidateAll();
    m_observer.reset();
    if (m_overlay)
        m_overlay->hide();
    m_blocksByPage.clear();
    m_imagesByPage.clear();
    m_imageBytes.clear();
}

void TextEditToolController::documentDidChange()
{
    if (!m_active)
        return;
    cancelHold();
    closeTextEditor(false);
    closeImageEditor();
    ++m_ocrGeneration;
    m_ocr.invalidateAll();
    m_blocksByPage.clear();
    m_imagesByPage.clear();
    m_imageBytes.clear();
    refreshOverlay();
}

const QList<PageTextBlock>& TextEditToolController::blocksForPage(int pageIndex)
{
    auto it = m_blocksByPage.find(pageIndex);
    if (it == m_blocksByPage.end()) {
        const PdfDocument document = m_delegate.document ? m_delegate.document() : PdfDocument();
        QList<PageTextBlock> blocks;
        if (!document.isNull()) {
            const PdfPage page = document.page(pageIndex);
            blocks = extractTextBlocks(page, pageIndex);
            // A turned scanned page keeps its text layer as it is; no recognition.
            if (!page.isNull() && page.rotation() % 360 == 0 && PageOCRService::pageNeedsOCR(page))
                blocks = scannedPageBlocks(page, pageIndex, std::move(blocks));
        }
        it = m_blocksByPage.emplace(pageIndex, std::move(blocks)).first;
    }
    return it->second;
}

const std::vector<PDFImageEditEngine::LocatedImage>& TextEditToolController::imagesForPage(int pageIndex)
{
    auto it = m_imagesByPage.find(pageIndex);
    if (it == m_imagesByPage.end()) {
        if (m_imageBytes.isEmpty() && m_delegate.documentBytes)
            m_imageBytes = m_delegate.documentBytes();
        std::vector<PDFImageEditEngine::LocatedImage> images;
        if (!m_imageBytes.isEmpty()) {
            auto located = PDFImageEditEngine::locateImages(pageIndex, m_imageBytes);
            if (located.ok())
                images = located.value();
        }
        it = m_imagesByPage.emplace(pageIndex, std::move(images)).first;
    }
    return it->second;
}

QList<PageTextBlock> TextEditToolController::scannedPageBlocks(const PdfPage& page, int pageIndex,
                                                              QList<PageTextBlock> blocks)
{
    // The text layer of a scan is invisible: its blocks are painted over, not cut out.
    QList<QRectF> layerRects;
    for (PageTextBlock& block : blocks) {
        block.isScanned = true;
        layerRects += block.lineRects;
    }
    const std::optional<PageOCRService::PageResult> result = m_ocr.cachedResult(pageIndex, m_ocrGeneration);
    if (!result) {
        for (PageTextBlock& block : blocks)
            block.backgroundColor = QColor(Qt::white);
        if (!m_didShowOCRBusy && m_overlay) {
            m_didShowOCRBusy = true;
            m_overlay->flash(Strings::textEditOCRRunning());
        }
        const int generation = m_ocrGeneration;
        m_ocr.requestPage(page, pageIndex, generation, [this, generation, pageIndex, page](auto found) {
            if (!m_active || generation != m_ocrGeneration || !found)
                return;
            if (found->lines.empty() && PageOCRService::pageNeedsOCR(page) && m_overlay)
                m_overlay->flash(Strings::textEditOCRNoText());
            m_blocksByPage.erase(pageIndex);
            refreshOverlay();
        });
        return blocks;
    }
    for (PageTextBlock& block : blocks)
        block.backgroundColor = PageOCRService::sampleBackgroundColor(block.lineRects, *result);
    blocks += PageOCRService::textBlocks(*result, pageIndex, layerRects);
    return blocks;
}

std::optional<PageTextBlock> TextEditToolController::blockAt(int pageIndex, const QPointF& pagePoint)
{
    const QList<PageTextBlock>& blocks = blocksForPage(pageIndex);
    if (const std::optional<qsizetype> hit = davu::blockAt(blocks, pagePoint))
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
        if (visible.isEmpty() || shown.intersects(visible))
            pages.append(i);
    }
    return pages;
}

void TextEditToolController::refreshOverlay()
{
    if (!m_active || !m_overlay)
        return;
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
        } else {
            for (const auto& image : imagesForPage(page))
                imageRects.append(pageRectInHost(page, image.rect));
        }
    }
    m_overlay->setBlockRects(blockRects);
    m_overlay->setImageRects(imageRects);
    if (m_imageEditor && view)
        m_imageEditor->setFrame(pageRectInHost(m_imagePage, m_image.rect));
    if (m_textEditor && view)
        m_textEditor->updateLayout(pageRectInHost(m_textEditor->block().pageIndex, m_textEditor->block().pageRect),
                                   view->scaleFactor());
}

void TextEditToolController::openTextEditor(const PageTextBlock& block)
{
    closeTextEditor(true);
    QWidget* host = m_overlay ? m_overlay->parentWidget() : nullptr;
    auto view = context().pdfView();
    if (!host || !view)
        return;
    auto* editor = new InlineTextEditor(block, view->scaleFactor(), host);
    m_textEditor = editor;
    auto commit = m_delegate.commitTextEdits;
    editor->onCommit = [commit](const PageTextBlock& edited, const TextEditCommitResult& result) {
        if (commit)
            commit(edited, result);
    };
    QPointer<InlineTextEditor> weak(editor);
    editor->onEnd = [weak] {
        if (weak)
            weak->deleteLater();
    };
    editor->updateLayout(pageRectInHost(block.pageIndex, block.pageRect), view->scaleFactor());
    editor->show();
    editor->raise();
    editor->textView()->setFocus();
}

void TextEditToolController::closeTextEditor(bool commit)
{
    if (!m_textEditor)
        return;
    InlineTextEditor* editor = m_textEditor;
    m_textEditor = nullptr;
    if (commit)
        editor->commit();
    else
        editor->cancel();
}

void TextEditToolController::mouseDown(const ToolMouse& mouse)
{
    if (!m_active)
        return;
    if (m_mode == Mode::editText) {
        cancelHold();
        if (std::optional<PageTextBlock> block = blockAt(mouse.pageIndex, mouse.pdfPoint)) {
            openTextEditor(*block);
            return;
        }
        const bool hadEditor = textEditor() != nullptr;
        closeTextEditor(true);
        if (hadEditor)
            return; // this press only ended the open edit
        m_holdOrigin = mouse;
        m_holdTimer = std::make_unique<QTimer>();
        m_holdTimer->setSingleShot(true);
        QObject::connect(m_holdTimer.get(), &QTimer::timeout, [this] { holdFired(); });
        m_holdTimer->start(holdMilliseconds);
        return;
    }
    // The topmost image under the press: the last one the page draws.
    const auto& images = imagesForPage(mouse.pageIndex);
    for (auto it = images.rbegin(); it != images.rend(); ++it) {
        if (it->rect.contains(mouse.pdfPoint)) {
            openImageEditor(mouse.pageIndex, *it);
            return;
        }
    }
    if (m_imageEditor)
        m_imageEditor->done();
}

void TextEditToolController::mouseDragged(const ToolMouse& mouse)
{
    if (m_holdTimer && QLineF(mouse.viewPoint, m_holdOrigin.viewPoint).length() > holdTolerance)
        cancelHold();
}

void TextEditToolController::mouseUp(const ToolMouse&) { cancelHold(); }

void TextEditToolController::cancelHold() { m_holdTimer.reset(); }

void TextEditToolController::holdFired()
{
    const ToolMouse origin = m_holdOrigin;
    cancelHold();
    if (!m_active || m_mode != Mode::editText)
        return;
    const PdfDocument document = m_delegate.document ? m_delegate.document() : PdfDocument();
    const PdfPage page = document.isNull() ? PdfPage() : document.page(origin.pageIndex);
    if (page.isNull())
        return;
    if (page.rotation() % 360 != 0 && PageOCRService::pageNeedsOCR(page)) {
        if (m_overlay)
            m_overlay->flash(Strings::textEditRotatedUnsupported());
        return;
    }
    openTextEditor(makeEmptyTextBlock(page.cropBox(), origin.pageIndex, origin.pdfPoint));
}

QRectF TextEditToolController::hostRectToPage(int pageIndex, const QRectF& hostRect) const
{
    auto view = context().pdfView();
    QWidget* host = m_overlay ? m_overlay->parentWidget() : nullptr;
    if (!view || !host)
        return {};
    QRectF inView = hostRect;
    if (QWidget* viewWidget = view->viewWidget(); viewWidget && viewWidget != host)
        inView.translate(-host->mapFromGlobal(viewWidget->mapToGlobal(QPointF(0, 0))));
    // Through the page's own transform, so a rotated page gets its frame back unturned.
    return view->pageToViewTransform(pageIndex).inverted().mapRect(inView);
}

void TextEditToolController::openImageEditor(int pageIndex, const PDFImageEditEngine::LocatedImage& image)
{
    closeTextEditor(true);
    if (m_imageEditor)
        m_imageEditor->done();
    QWidget* host = m_overlay ? m_overlay->parentWidget() : nullptr;
    if (!host)
        return;
    m_imagePage = pageIndex;
    m_image = image;
    auto* editor = new InlineImageEditor(pageRectInHost(pageIndex, image.rect), host);
    m_imageEditor = editor;
    auto commit = m_delegate.commitImageEdit;
    QPointer<InlineImageEditor> weak(editor);
    editor->onCommit = [this, commit, pageIndex, image](const InlineImageEditor::Outcome& outcome) {
        if (!commit)
            return;
        const QRectF frame = hostRectToPage(pageIndex, outcome.frame);
        PageImageEditAction action;
        switch (outcome.kind) {
        case InlineImageEditor::Outcome::Kind::transform: action.kind = PageImageEditAction::Transform{frame}; break;
        case InlineImageEditor::Outcome::Kind::replace:
            action.kind = PageImageEditAction::Replace{outcome.jpegData, outcome.alphaMask, outcome.pixelWidth,
                                                       outcome.pixelHeight, frame};
            break;
        case InlineImageEditor::Outcome::Kind::remove: action.kind = PageImageEditAction::Delete{}; break;
        }
        commit(action, image, pageIndex);
    };
    editor->onEnd = [weak] {
        if (weak)
            weak->deleteLater();
    };
    editor->chooseImage = [weak]() -> std::optional<QImage> {
        QStringList patterns;
        for (const QByteArray& format : QImageReader::supportedImageFormats())
            patterns << QStringLiteral("*.") + QString::fromLatin1(format);
        const QString path = QFileDialog::getOpenFileName(weak ? weak->window() : nullptr, QString(), QString(),
                                                          QObject::tr("Images (%1)").arg(patterns.join(' ')));
        if (path.isEmpty())
            return std::nullopt;
        QImageReader reader(path);
        reader.setAutoTransform(true);
        // A huge picture is read at a bounded size rather than decoded whole.
        const QSize size = reader.size();
        if (size.isValid() && std::max(size.width(), size.height()) > InlineImageEditor::maximumPixels)
            reader.setScaledSize(size.scaled(InlineImageEditor::maximumPixels, InlineImageEditor::maximumPixels,
                                             Qt::KeepAspectRatio));
        QImage image = reader.read();
        if (image.isNull())
            return std::nullopt;
        return image;
    };
    editor->show();
    editor->raise();
    editor->setFocus();
}

void TextEditToolController::closeImageEditor()
{
    if (InlineImageEditor* editor = m_imageEditor) {
        m_imageEditor = nullptr;
        editor->cancel();
    }
}

std::optional<QCursor> TextEditToolController::cursor(const ToolMouse& mouse)
{
    if (m_active && m_mode == Mode::editText && blockAt(mouse.pageIndex, mouse.pdfPoint))
        return QCursor(Qt::IBeamCursor);
    return std::nullopt;
}

bool TextEditToolController::keyDown(const ToolKeyEvent& key)
{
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
