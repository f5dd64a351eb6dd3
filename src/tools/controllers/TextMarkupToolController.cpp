/*
 * Turns a drag over a page into one markup made of one or more rectangles. mouseDown records the
 * page and the clamped start; mouseDragged and mouseUp both ask quadsTo, so preview and result
 * follow the same rule. The release works the rectangles out anew instead of reading the preview,
 * and so does not depend on the canvas.
 */
#include "tools/controllers/TextMarkupToolController.h"

#include "model/AnnotationStore.h"
#include "model/ModelHelpers.h"
#include "platform/pdf/PdfSelection.h"
#include "tools/controllers/ToolContext.h"
#include "tools/controllers/ToolPlacement.h"

namespace davu {

std::vector<QRectF> textMarkupQuads(const PdfPage& page, const QPointF& start, const QPointF& end)
{
    std::vector<QRectF> quads;
    if (!page.isNull()) {
        const PdfSelection selection = page.selection(start, end);
        // A selection of white space alone counts as no text and falls through to the dragged
        // rectangle, as does text whose line rectangles are all too small.
        if (!selection.isEmpty() && !selection.string().trimmed().isEmpty()) {
            for (const PdfSelection& line : selection.selectionsByLine()) {
                const QRectF r = line.bounds(page).normalized();
                if (r.width() > 1 && r.height() > 1)
                    quads.push_back(r);
            }
            if (!quads.empty())
                return quads;
        }
    }
    // The result can still be empty: a drag from (10,10) to (60,10.5) without text is only 0.5
    // high.
    const QRectF dragged = ToolPlacement::rectBetween(start, end);
    if (dragged.width() > 1 && dragged.height() > 1)
        quads.push_back(dragged);
    return quads;
}

TextMarkupToolController::TextMarkupToolController(ToolContext& context, std::function<PdfPage(int)> pageAt)
    : ToolController(context), m_pageAt(std::move(pageAt))
{
}

void TextMarkupToolController::mouseDown(const ToolMouse& m)
{
    startPDF = ToolPlacement::clampToBox(m.pdfPoint, m.page.box);
    page = m.page;
    pageIndex = m.pageIndex;
}

// Needs startPDF to be set, which both callers check first. Without m_pageAt a null page is used,
// which leaves the dragged rectangle.
std::vector<QRectF> TextMarkupToolController::quadsTo(const QPointF& end) const
{
    return textMarkupQuads(m_pageAt ? m_pageAt(pageIndex) : PdfPage(), *startPDF, end);
}

void TextMarkupToolController::mouseDragged(const ToolMouse& m)
{
    auto* canvas = context().canvas();
    if (!startPDF || !page || !canvas)
        return;
    const ToolDefaults defaults = context().toolState().currentToolDefaults();
    canvas->textMarkupPreviewQuads = quadsTo(ToolPlacement::clampToBox(m.pdfPoint, page->box));
    canvas->textMarkupPreviewType = context().toolState().currentTextMarkupType();
    QColor colour = colorFromHex(defaults.color).value_or(QColor(255, 204, 0));
    colour.setAlphaF(1);
    canvas->textMarkupPreviewColor = colour;
    canvas->textMarkupPreviewOpacity = defaults.opacity;
    canvas->textMarkupPreviewPage = pageIndex;
    canvas->setNeedsDisplay();
}

void TextMarkupToolController::mouseUp(const ToolMouse& m)
{
    if (startPDF && page) {
        const QPointF end = ToolPlacement::clampToBox(m.pdfPoint, page->box);
        // A drag of 5 page points or less adds nothing, even if the preview showed a rectangle,
        // and the text selection is then not read.
        const auto quads = ToolPlacement::distance(*startPDF, end) > 5 ? quadsTo(end) : std::vector<QRectF>{};
        if (!quads.empty()) {
            const ToolDefaults defaults = context().toolState().currentToolDefaults();
            QRectF bounds;
            // Lines from (10,10) to (90,20) and (10,24) to (50,34) give bounds from (10,10) to
            // (90,34).
            for (const QRectF& q : quads)
                bounds = bounds.isNull() ? q : bounds.united(q);
            TextMarkupAnnotation markup;
            static_cast<AnnotationBase&>(markup) = AnnotationBase::fresh(pageIndex, bounds);
            markup.markupType = context().toolState().currentTextMarkupType();
            markup.quads = quads;
            markup.color = defaults.color;
            markup.opacity = defaults.opacity;
            context().store().addAnnotation(std::move(markup));
        }
    }
    // Runs on every release, so the preview also goes when no markup was added.
    reset();
}

void TextMarkupToolController::reset()
{
    if (auto* canvas = context().canvas()) {
        canvas->textMarkupPreviewQuads.reset();
        canvas->textMarkupPreviewType.reset();
        canvas->textMarkupPreviewPage.reset();
        canvas->setNeedsDisplay();
    }
    startPDF.reset();
    page.reset();
}

} // namespace davu
