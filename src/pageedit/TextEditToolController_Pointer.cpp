// The text-edit tool's pointer: what a click chooses (a block, an image or
// empty space), the press-and-hold that starts a new block, and opening the
// inline text editor.
#include "pageedit/TextEditToolController.h"

#include "pagetext/PageTextExtraction.h"
#include "platform/pdf/PdfPage.h"
#include "strings/Strings.h"
#include "tools/controllers/ToolContext.h"

#include <QLineF>
#include <QTextEdit>

namespace davu {

std::optional<size_t> TextEditToolController::imageAt(const std::vector<PDFImageEditEngine::LocatedImage>& images,
                                                      const QPointF& pagePoint, double maxArea)
{
    std::optional<size_t> best;
    double bestArea = INFINITY;
    for (size_t i = 0; i < images.size(); ++i) {
        const QRectF& r = images[i].rect;
        const double area = r.width() * r.height();
        if (area >= maxArea)
            continue;
        if (!r.adjusted(-imageTolerance, -imageTolerance, imageTolerance, imageTolerance).contains(pagePoint))
            continue;
        if (area < bestArea) { // strictly smaller: of equal areas the first stays
            best = i;
            bestArea = area;
        }
    }
    return best;
}

void TextEditToolController::mouseDown(const ToolMouse& mouse)
{
    cancelHold();
    // While an inline editor is open, a click that reaches the tool is ignored:
    // the editor ends only through its own Done, Cancel or Delete.
    if (!m_active || textEditor() || imageEditor())
        return;
    if (m_mode == Mode::editImage) {
        const auto& images = imagesForPage(mouse.pageIndex);
        if (const std::optional<size_t> hit = imageAt(images, mouse.pdfPoint))
            openImageEditor(mouse.pageIndex, images[*hit]);
        return;
    }
    clickInTextMode(mouse);
}

void TextEditToolController::clickInTextMode(const ToolMouse& mouse)
{
    if (std::optional<PageTextBlock> block = blockAt(mouse.pageIndex, mouse.pdfPoint)) {
        openTextEditor(*block);
        return;
    }
    const PdfDocument document = m_delegate.document ? m_delegate.document() : PdfDocument();
    const PdfPage page = document.isNull() ? PdfPage() : document.page(mouse.pageIndex);
    if (page.isNull())
        return;
    const bool scanned = PageOCRService::pageNeedsOCR(page) || PageOCRService::hasPageSizedImage(page);
    if (scanned && page.rotation() % 360 != 0) {
        if (m_overlay)
            m_overlay->flash(Strings::textEditRotatedUnsupported());
        return;
    }
    // On a scan the page-filling picture is the page itself, not an image to edit.
    const QRectF crop = page.cropBox();
    const double maxArea = scanned ? scanImageShare * crop.width() * crop.height() : INFINITY;
    const auto& images = imagesForPage(mouse.pageIndex);
    if (const std::optional<size_t> hit = imageAt(images, mouse.pdfPoint, maxArea)) {
        openImageEditor(mouse.pageIndex, images[*hit]);
        return;
    }
    startHold(mouse);
}

void TextEditToolController::startHold(const ToolMouse& mouse)
{
    cancelHold();
    m_holdOrigin = mouse;
    m_holdTimer = std::make_unique<QTimer>();
    m_holdTimer->setSingleShot(true);
    QObject::connect(m_holdTimer.get(), &QTimer::timeout, [this] { holdFired(); });
    m_holdTimer->start(holdMilliseconds);
}

void TextEditToolController::mouseDragged(const ToolMouse& mouse)
{
    if (m_holdTimer && QLineF(mouse.viewPoint, m_holdOrigin.viewPoint).length() > holdTolerance)
        cancelHold();
}

void TextEditToolController::mouseUp(const ToolMouse&)
{
    if (!m_holdTimer)
        return;
    // Released too soon: tell the user how to add text.
    cancelHold();
    if (m_overlay)
        m_overlay->flash(Strings::textEditHintHoldToAdd());
}

void TextEditToolController::cancelHold() { m_holdTimer.reset(); }

void TextEditToolController::holdFired()
{
    const ToolMouse origin = m_holdOrigin;
    cancelHold();
    if (!m_active || m_mode != Mode::editText || textEditor() || imageEditor())
        return;
    const PdfDocument document = m_delegate.document ? m_delegate.document() : PdfDocument();
    const PdfPage page = document.isNull() ? PdfPage() : document.page(origin.pageIndex);
    if (page.isNull())
        return;
    openTextEditor(makeEmptyTextBlock(page.cropBox(), origin.pageIndex, origin.pdfPoint), true);
}

void TextEditToolController::openTextEditor(const PageTextBlock& block, bool isNew)
{
    closeTextEditor(true);
    QWidget* host = m_overlay ? m_overlay->parentWidget() : nullptr;
    auto view = context().pdfView();
    if (!host || !view)
        return;
    const PdfDocument document = m_delegate.document ? m_delegate.document() : PdfDocument();
    const PdfPage page = document.isNull() ? PdfPage() : document.page(block.pageIndex);
    auto* editor = new InlineTextEditor(block, page, isNew, host, view);
    m_textEditor = editor;
    QPointer<InlineTextEditor> weak(editor);
    auto commit = m_delegate.commitTextEdits;
    // The block as it was when the editor opened goes with the result.
    editor->onCommit = [commit, block, weak](const InlineTextEditor::CommitResult& result) {
        if (weak)
            weak->deleteLater();
        if (commit)
            commit(block, result);
    };
    editor->onCancel = [weak] {
        if (weak)
            weak->deleteLater();
    };
    editor->installChrome(block);
    editor->loadBlockText(block);
    editor->fitHeight(false);
    editor->show();
    editor->raise();
    editor->textView()->setFocus();
    // An existing block opens with its text selected, ready to be typed over.
    if (isNew)
        editor->textView()->moveCursor(QTextCursor::End);
    else
        editor->textView()->selectAll();
    if (m_overlay)
        m_overlay->update();
}

} // namespace davu
