/*
 * Produces PDF bytes in two passes: QPdfWriter draws the pages on a whole-point page size into a
 * memory buffer, then an incremental update gives each page its exact, possibly fractional box.
 * The context starts its painter with the first page and keeps it for the later ones, so a run
 * without pages never touches the writer and is answered with a hand-built file instead. Drawing
 * must be ended before the buffer is read, because the writer completes the file only then.
 */
#include "render/UIGraphicsPDFRenderer.h"

#include "pdfraw/PDFIncrementalWriter.h"
#include "pdfraw/PDFRawFile.h"

#include <QBuffer>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <cmath>
#include <utility>

namespace davu {

namespace {

// A file with a catalog and an empty page tree.
QByteArray emptyDocument()
{
    // Each object's byte offset is noted just before the object is appended, since the xref table
    // must point at its first byte. The catalog starts after the 9-byte header, so its entry reads
    // 0000000009. Changing any text here is fine as long as offsets are still taken from
    // out.size().
    QByteArray out = "%PDF-1.4\n";
    const qsizetype catalog = out.size();
    out += "1 0 obj\n<< /Type /Catalog /Pages 2 0 R >>\nendobj\n";
    const qsizetype pages = out.size();
    out += "2 0 obj\n<< /Type /Pages /Kids [] /Count 0 >>\nendobj\n";
    const qsizetype xref = out.size();
    out += "xref\n0 3\n0000000000 65535 f \n";
    out += QByteArray::number(catalog).rightJustified(10, '0') + " 00000 n \n";
    out += QByteArray::number(pages).rightJustified(10, '0') + " 00000 n \n";
    out += "trailer\n<< /Size 3 /Root 1 0 R >>\nstartxref\n" + QByteArray::number(xref) + "\n%%EOF\n";
    return out;
}

PDFRawObject numberObject(double v)
{
    // Whole values are written as integers, 612.0 as 612, while 595.28 stays real. The 1e15 limit
    // keeps the cast well inside int64_t.
    if (v == std::trunc(v) && std::fabs(v) < 1e15)
        return PDFRawObject::makeInteger(int64_t(v));
    return PDFRawObject::makeReal(v);
}

// The writer keeps page boxes in whole points: put the exact box on every
// page with an update of our own. Bytes that do not parse are kept as written.
QByteArray withExactMediaBox(const QByteArray& pdf, const QRectF& bounds)
{
    auto parsed = PDFRawFile::parse(pdf);
    if (!parsed.ok())
        return pdf;
    const PDFRawFile& file = parsed.value();
    const PDFRawObject box = PDFRawObject::makeArray({numberObject(bounds.left()), numberObject(bounds.top()),
                                                      numberObject(bounds.right()), numberObject(bounds.bottom())});
    PDFIncrementalWriter update(file, pdf);
    for (const auto& page : file.pages()) {
        // Works on a copy of the page dictionary, so its other entries are carried over and only
        // MediaBox is replaced or added.
        PDFRawDictionary dict = page.dict;
        dict.insert_or_assign("MediaBox", box);
        update.replaceObject(PDFRawObject::makeDictionary(std::move(dict)), page.objNum);
    }
    return update.finish();
}

} // namespace

UIGraphicsPDFRendererContext::UIGraphicsPDFRendererContext(QPdfWriter* writer, const QRectF& bounds,
                                                           double pageHeight)
    : m_writer(writer), m_bounds(bounds), m_pageHeight(pageHeight)
{
}

UIGraphicsPDFRendererContext::~UIGraphicsPDFRendererContext() { end(); }

void UIGraphicsPDFRendererContext::beginPage()
{
    // A later page first undoes the previous page's save, so its shift and any state left by the
    // action do not carry over. The first page needs no newPage, because beginning the painter
    // already opens one.
    if (m_pageOpen) {
        m_painter->restore();
        if (!m_writer->newPage())
            return;
    } else if (!m_painter) {
        m_painter = std::make_unique<QPainter>();
        if (!m_painter->begin(m_writer)) {
            // Dropping the painter keeps painter() null and the page count unchanged when the
            // writer cannot be started.
            m_painter.reset();
            return;
        }
    }
    // Pairs with the restore in the next beginPage or in end. For a height of 841.89 on an
    // 842-point page the shift below is 0.11.
    m_painter->save();
    m_painter->setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    // The writer maps painter y to (whole-point page height − y); shift so
    // that y = 0 is the top of the exact box.
    m_painter->translate(0, m_pageHeight - m_bounds.height());
    m_pageOpen = true;
    ++m_pageCount;
}

void UIGraphicsPDFRendererContext::end()
{
    // Makes a second call harmless: pdfData ends the context itself and the destructor calls this
    // again.
    if (!m_painter)
        return;
    if (m_pageOpen)
        m_painter->restore();
    m_painter->end();
    m_painter.reset();
    m_pageOpen = false;
}

QByteArray UIGraphicsPDFRenderer::pdfData(const std::function<void(UIGraphicsPDFRendererContext&)>& actions) const
{
    // Turns negative widths or heights into positive ones, so the box array later runs from the
    // smaller to the larger corner.
    const QRectF b = m_bounds.normalized();
    if (!std::isfinite(b.width()) || !std::isfinite(b.height()) || !std::isfinite(b.left()) ||
        !std::isfinite(b.top()))
        return {};
    QBuffer buffer;
    if (!buffer.open(QIODevice::WriteOnly))
        return {};
    // Rounded up so the whole-point page is never smaller than the bounds: 595.28 becomes 596. An
    // empty size still gets one point.
    const int pageWidth = std::max(1, int(std::ceil(b.width())));
    const int pageHeight = std::max(1, int(std::ceil(b.height())));
    int pages = 0;
    {
        QPdfWriter writer(&buffer);
        // At 72 dots per inch one painter unit is one point.
        writer.setResolution(72);
        writer.setCreator(QString());
        writer.setTitle(QString());
        writer.setPageLayout(QPageLayout(QPageSize(QSize(pageWidth, pageHeight), QString(), QPageSize::ExactMatch),
                                         QPageLayout::Portrait, QMarginsF(0, 0, 0, 0), QPageLayout::Point,
                                         QMarginsF(0, 0, 0, 0)));
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        // Declared after the writer and therefore destroyed before it, which matters because the
        // context's painter draws on that writer.
        UIGraphicsPDFRendererContext context(&writer, b, pageHeight);
        if (actions)
            actions(context);
        pages = context.pageCount();
        context.end();
    }
    if (pages == 0)
        return emptyDocument();
    return withExactMediaBox(buffer.data(), b);
}

} // namespace davu
