/*
 * Lays an edit box over a page view and turns drags, typing and style bar clicks into a new text
 * and frame. The page-space m_pageFrame is the stored position: drags write it, and updateLayout
 * derives the box, edit frame and bar from it in layer pixels, while the masks follow their own
 * page rectangles. installChrome has to run first, since loading and layout do nothing without its
 * widgets. A text change runs fitHeight, which measures the wrap width, sets the height and ends
 * in updateLayout. Commit, delete and cancel go through close, whose m_finished flag bars a second
 * ending.
 */
#include "pageedit/InlineTextEditor.h"

#include "pageedit/InlineEditBackground.h"
#include "pageedit/InlineEditFrameView.h"
#include "pageedit/InlineEditLayout.h"
#include "pageedit/InlineEditMaskView.h"
#include "pageedit/InlineEditStyleBar.h"
#include "tools/geometry/PageGeometryProvider.h"

#include <QAbstractScrollArea>
#include <QEvent>
#include <QScrollBar>
#include <QTextDocument>
#include <QTextFrame>

#include <algorithm>
#include <cmath>

namespace davu {

// Only a weak reference to the page view is kept, so the editor does not prolong its life. Without
// a view the scale falls back to 1. The editor has no parent and stays hidden until installChrome.
InlineTextEditor::InlineTextEditor(const PageTextBlock& block, const PdfPage& page, bool isNewBlock, QWidget* host,
                                   std::shared_ptr<PageGeometryProvider> pdfView)
    : InlineEditLayerView(nullptr), m_block(block), m_page(page), m_host(host), m_pdfView(pdfView),
      m_scale(pdfView ? pdfView->scaleFactor() : 1), m_isNewBlock(isNewBlock), m_pageFrame(block.pageRect)
{
    hide();
}

void InlineTextEditor::installChrome(const PageTextBlock& block)
{
    // A second call would build a second set of masks and widgets, so it returns here, as does a
    // call after the host is gone.
    if (m_installed || !m_host)
        return;
    m_installed = true;
    setParent(m_host);
    setGeometry(m_host->rect());
    m_host->installEventFilter(this);

    if (!m_isNewBlock) {
        // A scanned block, or any block without a page, takes its stored colour, or white when
        // none is stored. Otherwise the colour is sampled from the page.
        const QColor color = block.isScanned || m_page.isNull()
                                 ? block.backgroundColor.value_or(QColor(Qt::white))
                                 : sampleBackgroundColor(block.lineRects, m_page, block.color);
        for (const QRectF& rect : block.lineRects) {
            auto* mask = new InlineEditMaskView(this);
            mask->setColor(color);
            m_masks.push_back(Mask{mask, rect});
        }
    }

    // Sibling widgets stack in the order they are made: masks lowest, then the box, the edit frame
    // and the style bar. A mask made after the box would cover its text.
    m_box = new QWidget(this);
    m_textView = new InlineEditTextView(m_box);
    // The box keeps the light look in every theme: dark text over the page.
    QPalette palette = m_textView->palette();
    palette.setColor(QPalette::Text, Qt::black);
    palette.setColor(QPalette::Base, Qt::transparent);
    palette.setColor(QPalette::Window, Qt::transparent);
    palette.setColor(QPalette::Highlight, QColor(179, 215, 255));
    palette.setColor(QPalette::HighlightedText, Qt::black);
    m_textView->setPalette(palette);
    m_textView->viewport()->setAutoFillBackground(false);
    m_textView->setAutoFillBackground(false);
    m_textView->setFrameShape(QFrame::NoFrame);
    m_textView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_textView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_textView->setAcceptRichText(true);
    m_textView->setUndoRedoEnabled(true);
    // The text wraps where the saved text will (fitHeight), not at the box's edge.
    m_textView->setLineWrapMode(QTextEdit::FixedPixelWidth);
    m_textView->setTabChangesFocus(false);
    m_textView->document()->setDocumentMargin(0);
    // The fonts' own advances, as the saved text is laid out.
    m_textView->document()->setUseDesignMetrics(true);

    // The callbacks hold a guarded pointer instead of this, so one that runs after the editor is
    // destroyed does nothing.
    QPointer<InlineTextEditor> self(this);
    m_textView->onToggleTrait = [self](InlineEditTextView::Trait trait) {
        if (self)
            self->toggleTrait(trait);
    };
    m_textView->onDone = [self] {
        if (self)
            self->commit();
    };
    m_textView->onCancel = [self] {
        if (self)
            self->cancel();
    };
    connect(m_textView, &QTextEdit::textChanged, this, [self] {
        if (self && !self->m_finished)
            self->fitHeight(false);
    });
    connect(m_textView, &QTextEdit::cursorPositionChanged, this, [self] {
        if (self && !self->m_finished)
            self->syncStyleBar();
    });

    m_frameView = new InlineEditFrameView(this);
    m_frameView->setGeometry(rect());
    m_frameView->setDragReference(this);
    // The drag phase is ignored: each delta is applied at once to the frame as it then stands.
    m_frameView->onMove = [self](QPointF delta, InlineEditDragPhase) {
        if (self)
            self->moveBox(delta);
    };
    m_frameView->onResize = [self](EditFrameHandle handle, QPointF delta, InlineEditDragPhase) {
        if (self)
            self->resizeBox(handle, delta);
    };

    m_styleBar = new InlineEditStyleBar(this);
    m_styleBar->onFontFamily = [self](const QString& family) {
        if (self)
            self->applyFontFamily(family);
    };
    m_styleBar->onSizeStep = [self](double step) {
        if (self)
            self->applySizeStep(step);
    };
    m_styleBar->onBold = [self] {
        if (self)
            self->toggleTrait(InlineEditTextView::Trait::bold);
    };
    m_styleBar->onItalic = [self] {
        if (self)
            self->toggleTrait(InlineEditTextView::Trait::italic);
    };
    m_styleBar->onColor = [self](const QColor& color) {
        if (self)
            self->applyColor(color);
    };
    m_styleBar->onDelete = [self] {
        if (self)
            self->deleteBlock();
    };
    m_styleBar->onCancel = [self] {
        if (self)
            self->cancel();
    };
    m_styleBar->onDone = [self] {
        if (self)
            self->commit();
    };
    // setParent hides a widget, so it has to be shown again afterwards.
    show();
    raise();
}

std::vector<InlineEditMaskView*> InlineTextEditor::maskViews() const
{
    std::vector<InlineEditMaskView*> views;
    for (const Mask& mask : m_masks)
        views.push_back(mask.view);
    return views;
}

bool InlineTextEditor::canLayout() const
{
    // Drags check this before converting anything. With the view gone, layerToPage returns an
    // empty rectangle, which would otherwise overwrite m_pageFrame.
    return parentWidget() && m_box && !m_pdfView.expired();
}

QRectF InlineTextEditor::pageToLayer(const QRectF& pageRect) const
{
    auto view = m_pdfView.lock();
    if (!view)
        return {};
    const QRectF inView = view->pageToViewTransform(m_block.pageIndex).mapRect(pageRect);
    QWidget* viewWidget = view->viewWidget();
    if (!viewWidget || viewWidget == this)
        return inView;
    // The view and the layer can have different origins, so the offset goes through global
    // coordinates. A view that starts 20 pixels to the right of the layer adds 20 to x.
    return inView.translated(mapFromGlobal(viewWidget->mapToGlobal(QPointF(0, 0))));
}

QRectF InlineTextEditor::layerToPage(const QRectF& layerRect) const
{
    auto view = m_pdfView.lock();
    if (!view)
        return {};
    QRectF inView = layerRect;
    // This undoes pageToLayer in reverse order: first the offset between the widgets, then the
    // page transform.
    if (QWidget* viewWidget = view->viewWidget(); viewWidget && viewWidget != this)
        inView.translate(-mapFromGlobal(viewWidget->mapToGlobal(QPointF(0, 0))));
    return view->pageToViewTransform(m_block.pageIndex).inverted().mapRect(inView);
}

std::optional<QRectF> InlineTextEditor::pageBoundsInLayer() const
{
    auto view = m_pdfView.lock();
    if (!view || !view->hasPage(m_block.pageIndex))
        return std::nullopt;
    // The 4 extra pixels on each side let a dragged box hang slightly over the page's edge.
    return pageToLayer(view->pageGeometry(m_block.pageIndex).box).adjusted(-4, -4, 4, 4);
}

QRectF InlineTextEditor::visibleInLayer() const
{
    auto view = m_pdfView.lock();
    QWidget* viewWidget = view ? view->viewWidget() : nullptr;
    if (!viewWidget)
        return QRectF(rect());
    QWidget* area = viewWidget;
    if (auto* scroll = qobject_cast<QAbstractScrollArea*>(viewWidget))
        area = scroll->viewport();
    else if (QAbstractScrollArea* inner = findScrollView(viewWidget))
        area = inner->viewport();
    return QRectF(mapFromGlobal(area->mapToGlobal(QPointF(0, 0))), QSizeF(area->size()));
}

void InlineTextEditor::updateLayout()
{
    if (!canLayout())
        return;
    if (m_host && geometry() != m_host->rect())
        setGeometry(m_host->rect());
    const QRectF boxRect = pageToLayer(m_pageFrame);
    // Lines the saved text keeps whole may reach a little past the frame;
    // less than a pixel over is the measuring's own rounding.
    QRect box = boxRect.toRect();
    // A wrap width of 200.6 over a 200-pixel box gives ceil(199.6) = 200 and changes nothing;
    // 203.2 widens it to 203. Before the first fitHeight m_wrapWidth is 0 and the box's own width
    // wins.
    box.setWidth(std::max(box.width(), int(std::ceil(m_wrapWidth - 1))));
    m_box->setGeometry(box);
    m_textView->setGeometry(m_box->rect());
    // One more pixel on each side and rounding outwards keep the patch from ending up smaller than
    // the line it hides.
    for (const Mask& mask : m_masks)
        mask.view->setGeometry(pageToLayer(mask.pageRect).adjusted(-1, -1, 1, 1).toAlignedRect());
    const QSize barSize = m_styleBar->preferredSize();
    // The bar is placed clear of the box by 3 pixels and within the visible area. The edit frame
    // is told which side it took.
    const StyleBarPlacement placement = placeStyleBar(boxRect.adjusted(-3, -3, 3, 3), barSize, visibleInLayer());
    m_styleBar->setGeometry(placement.frame.toRect());
    m_frameView->setGeometry(rect());
    m_frameView->layoutAround(boxRect, placement.below);
    updateHitRegion();
}

void InlineTextEditor::fitHeight(bool anchorBottom)
{
    if (!canLayout())
        return;
    m_wrapWidth = measureWrapWidth();
    // The view takes whole pixels; the document the exact width.
    m_textView->setLineWrapColumnOrWidth(int(std::ceil(m_wrapWidth - 0.001)));
    QTextDocument* doc = m_textView->document();
    // This has to come after the call above, which lays the document out at the whole-pixel width.
    // It also ends the unwrapped state measureWrapWidth leaves behind.
    doc->setTextWidth(m_wrapWidth);
    // The document's own height holds the 2-point insets above and below.
    const double content = doc->size().height() / m_scale;
    // A height set by dragging is a floor, not a fixed size: with 50 dragged, text of 30 points
    // leaves the box at 50 and text of 60 grows it to 60.
    const double h = std::max({minHeightPage, content, m_manualHeightPage.value_or(0)});
    // Page space is y up: top() is the bottom edge on the page.
    const double minY = anchorBottom ? m_pageFrame.top() : m_pageFrame.bottom() - h;
    m_pageFrame = QRectF(m_pageFrame.left(), minY, m_pageFrame.width(), h);
    updateLayout();
}

double InlineTextEditor::measureWrapWidth()
{
    // The page lays the text out in exact points, the screen in whole
    // pixels: an 11-point font at 150% is drawn 17 pixels high rather than
    // 16.5, and its lines come out 3% longer than the page's. The box wraps
    // where the saved text will, measured the way the screen draws this text.
    const double boxWidth = pageToLayer(m_pageFrame).width();
    const AttributedText shown = currentText();
    // Blank text has no line to compare, so the box's plain width serves.
    if (shown.string().trimmed().isEmpty())
        return boxWidth;
    const PatchWrap saved = patchWrap(scaleAttributedText(shown, 1 / m_scale), m_pageFrame.width());
    QTextDocument* doc = m_textView->document();
    // A width of -1 turns wrapping off, so idealWidth gives the longest paragraph line as the
    // screen draws it. fitHeight sets the real width afterwards.
    doc->setTextWidth(-1);
    const double widest = doc->idealWidth();
    if (saved.widestLine <= 0 || widest <= 0)
        return boxWidth;
    // The saved wrap width is stretched by the ratio of the screen's line to the page's. With a
    // saved width of 200, a widest line of 400 points and 618 pixels on screen, the box wraps at
    // 309, not at the 300 a zoom of 1.5 alone would give.
    return saved.width * widest / saved.widestLine;
}

void InlineTextEditor::moveBox(const QPointF& delta)
{
    if (!canLayout())
        return;
    const QRectF r = pageToLayer(m_pageFrame);
    QPointF origin = r.topLeft() + delta;
    if (const std::optional<QRectF> b = pageBoundsInLayer()) {
        // The box stops at the page bounds: with bounds from 0 to 600 and a width of 200, a left
        // edge at 350 moved by 100 ends at 400, not 450. A box larger than the bounds is held at
        // their left and top.
        origin.setX(std::min(std::max(b->left(), r.left() + delta.x()), std::max(b->left(), b->right() - r.width())));
        origin.setY(std::min(std::max(b->top(), r.top() + delta.y()), std::max(b->top(), b->bottom() - r.height())));
    }
    m_pageFrame = layerToPage(QRectF(origin, r.size()));
    updateLayout();
}

void InlineTextEditor::resizeBox(EditFrameHandle handle, const QPointF& delta)
{
    if (!canLayout())
        return;
    const QRectF r = pageToLayer(m_pageFrame);
    // A page the view does not know has no edge to stop at.
    const QRectF b = pageBoundsInLayer().value_or(QRectF(QPointF(-1e9, -1e9), QPointF(1e9, 1e9)));
    // The minimum size is in page points, so it grows with the zoom: 40 points at a scale of 1.5
    // are 60 pixels.
    const double minW = minWidthPage * m_scale;
    const double minH = minHeightPage * m_scale;
    double left = r.left(), right = r.right(), top = r.top(), bottom = r.bottom();
    const bool rightEdge = handle == EditFrameHandle::ne || handle == EditFrameHandle::e || handle == EditFrameHandle::se;
    const bool leftEdge = handle == EditFrameHandle::nw || handle == EditFrameHandle::w || handle == EditFrameHandle::sw;
    const bool bottomEdge = handle == EditFrameHandle::se || handle == EditFrameHandle::s || handle == EditFrameHandle::sw;
    const bool topEdge = handle == EditFrameHandle::nw || handle == EditFrameHandle::n || handle == EditFrameHandle::ne;
    // A dragged edge stops at the page bounds but also at the minimum size, which wins if the two
    // conflict. With left at 100, right at 300 and a minimum of 60, a delta of -180 would give 120
    // and is held at 160.
    if (rightEdge)
        right = std::min(std::max(r.left() + minW, b.right()), std::max(r.left() + minW, r.right() + delta.x()));
    if (leftEdge)
        left = std::max(std::min(r.right() - minW, b.left()), std::min(r.right() - minW, r.left() + delta.x()));
    if (bottomEdge)
        bottom = std::min(std::max(r.top() + minH, b.bottom()), std::max(r.top() + minH, r.bottom() + delta.y()));
    if (topEdge)
        top = std::max(std::min(r.bottom() - minH, b.top()), std::min(r.bottom() - minH, r.top() + delta.y()));
    m_pageFrame = layerToPage(QRectF(QPointF(left, top), QPointF(right, bottom)));
    // A pure width drag leaves m_manualHeightPage as it was, and the height follows the newly
    // wrapped text.
    if (handle == EditFrameHandle::e || handle == EditFrameHandle::w) {
        fitHeight(false);
        return;
    }
    // The dragged height becomes the floor for later fits. Passing topEdge anchors the edge
    // opposite the dragged one, so it stays put even when the text needs more height.
    m_manualHeightPage = m_pageFrame.height();
    fitHeight(topEdge);
}

void InlineTextEditor::deliver(const CommitResult& result)
{
    // Once ended (also by a cancel) nothing more is delivered.
    if (m_committed || m_finished)
        return;
    // The flags are set before the callback runs, so a commit or cancel called from within
    // onCommit returns at once.
    m_committed = true;
    close();
    if (onCommit)
        onCommit(result);
}

void InlineTextEditor::close()
{
    m_finished = true;
    if (m_textView)
        m_textView->document()->clearUndoRedoStacks();
    if (m_host)
        m_host->removeEventFilter(this);
    hide();
}

void InlineTextEditor::commit()
{
    if (m_finished || !m_textView)
        return;
    const AttributedText text = trimAttributedWhitespace(currentText());
    // A new block left blank counts as a cancel, so no empty text is handed over. An existing
    // block emptied by the user is delivered without text instead, which asks for its removal.
    if (text.isEmpty() && m_isNewBlock) {
        close();
        if (onCancel)
            onCancel();
        return;
    }
    if (text.isEmpty())
        return deliver(CommitResult{std::nullopt, m_pageFrame});
    const double back = 1 / m_scale;
    // The text goes back to page size: at a scale of 1.5 a run of 16.5 view points is delivered as
    // 11. The factor is skipped when it is practically 1.
    deliver(CommitResult{std::abs(back - 1) > 0.0001 ? scaleAttributedText(text, back) : text, m_pageFrame});
}

void InlineTextEditor::deleteBlock()
{
    // No check is needed here, since deliver ignores the call once the editor has ended.
    deliver(CommitResult{std::nullopt, m_pageFrame});
}

void InlineTextEditor::cancel()
{
    if (m_finished)
        return;
    // m_finished is set before onCancel runs, so a later commit or delete delivers nothing.
    close();
    if (onCancel)
        onCancel();
}

bool InlineTextEditor::eventFilter(QObject* watched, QEvent* event)
{
    // The host's resize is only observed, and the event still goes on to the base class.
    if (watched == m_host && event->type() == QEvent::Resize && !m_finished)
        updateLayout();
    return InlineEditLayerView::eventFilter(watched, event);
}

} // namespace davu
