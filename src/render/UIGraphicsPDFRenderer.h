#pragma once

#include <QByteArray>
#include <QRectF>
#include <functional>
#include <memory>

class QBuffer;
class QPainter;
class QPdfWriter;

namespace davu {

class UIGraphicsPDFRenderer;

// The drawing state of one run of UIGraphicsPDFRenderer::pdfData.
class UIGraphicsPDFRendererContext {
public:
    // Ends the open page, if any, and opens a new page of the renderer's
    // bounds; painter() then draws in points from the page's top-left, y down.
    void beginPage();
    // The painter of the open page; null before the first beginPage.
    QPainter* painter() const { return m_painter.get(); }
    QRectF bounds() const { return m_bounds; }
    bool pageOpen() const { return m_pageOpen; }
    int pageCount() const { return m_pageCount; }

    ~UIGraphicsPDFRendererContext();

private:
    friend class UIGraphicsPDFRenderer;
    UIGraphicsPDFRendererContext(QPdfWriter* writer, const QRectF& bounds, double pageHeight);
    void end();

    QPdfWriter* m_writer;
    QRectF m_bounds;
    double m_pageHeight; // of the writer's whole-point page
    std::unique_ptr<QPainter> m_painter;
    bool m_pageOpen = false;
    int m_pageCount = 0;
};

// Draws pages of the given bounds (points) into PDF bytes in memory. Y-up
// page space is handled here: actions draw top-left, y down. The pages'
// media box is exactly the bounds, fractions included; no document
// information is written. A run that opens no page gives a valid PDF
// without pages; a writer that cannot be made gives empty data.
class UIGraphicsPDFRenderer {
public:
    explicit UIGraphicsPDFRenderer(const QRectF& bounds) : m_bounds(bounds) {}
    QRectF bounds() const { return m_bounds; }

    QByteArray pdfData(const std::function<void(UIGraphicsPDFRendererContext&)>& actions) const;

private:
    QRectF m_bounds;
};

} // namespace davu
