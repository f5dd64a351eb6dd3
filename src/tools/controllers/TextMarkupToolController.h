#pragma once

#include "platform/pdf/PdfPage.h"
#include "tools/controllers/ToolController.h"

#include <QPointF>
#include <QRectF>
#include <functional>
#include <optional>
#include <vector>

namespace davu {

// The rectangles a markup dragged from start to end covers (page space): one
// per line of the page text selected between the two points, or, where the
// drag selects no text, the dragged rectangle itself. Rectangles of width or
// height 1 or less are dropped. A null page has no text.
std::vector<QRectF> textMarkupQuads(const PdfPage& page, const QPointF& start, const QPointF& end);

// The highlight, underline, strike-through and squiggly tools (the tool
// state's currentTextMarkupType picks the kind at every step): a drag over page text
// previews the line rectangles and the release adds one text markup.
class TextMarkupToolController : public ToolController {
public:
    // pageAt gives the document's page of a page index (a null page when the
    // document is gone); the selection is read from it.
    TextMarkupToolController(ToolContext& context, std::function<PdfPage(int)> pageAt);

    void mouseDown(const ToolMouse& m) override;
    void mouseDragged(const ToolMouse& m) override;
    void mouseUp(const ToolMouse& m) override;

    std::optional<QPointF> startPDF;
    std::optional<PageGeometry> page;
    int pageIndex = 0;

private:
    std::vector<QRectF> quadsTo(const QPointF& end) const;
    void reset();
    std::function<PdfPage(int)> m_pageAt;
};

} // namespace davu
