/*
 * Draws pages through a callback into an in-memory PDF whose page box has the exact, possibly
 * fractional size asked for. pdfData opens a Qt PDF writer on a buffer with the size rounded up to
 * whole points and hands a context to the callback, which calls beginPage before drawing each
 * page. Once context and writer are finished, the exact box is written into the bytes and the
 * cross-reference table corrected to match. If no page was begun, the result is a hand-built
 * document without pages.
 */
#include "tools/UIGraphicsPDFRenderer.h"

#include <QBuffer>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QRegularExpression>
#include <cmath>
#include <utility>
#include <vector>

namespace davu {

namespace {

// Keeps at most four decimals and cuts trailing zeros and a bare point: 595.2760 becomes 595.276.
// The loop stops once the point is gone, so 100.0000 becomes 100, not 1. A tiny negative value
// ends as -0 and is written as 0.
QByteArray pdfNumber(double v)
{
    QByteArray text = QByteArray::number(v, 'f', 4);
    while (text.contains('.') && (text.endsWith('0') || text.endsWith('.')))
        text.chop(1);
    return text.isEmpty() || text == "-0" ? QByteArray("0") : text;
}

// The numbers are two opposite corners, not an origin and a size: a 100 by 50 box at (10, 20)
// gives [10 20 110 70].
QByteArray mediaBoxText(const QRectF& b)
{
    return "/MediaBox [" + pdfNumber(b.left()) + ' ' + pdfNumber(b.top()) + ' ' + pdfNumber(b.right()) + ' ' +
           pdfNumber(b.bottom()) + ']';
}

// A file with a catalog and an empty page tree.
QByteArray emptyDocument()
{
    QByteArray out = "%PDF-1.4\n";
    // Each offset is taken just before its object is appended, so it names the object's first
    // byte: 9 for the catalog, 58 for the page tree.
    const qsizetype catalog = out.size();
    out += "1 0 obj\n<< /Type /Catalog /Pages 2 0 R >>\nendobj\n";
    const qsizetype pages = out.size();
    out += "2 0 obj\n<< /Type /Pages /Kids [] /Count 0 >>\nendobj\n";
    const qsizetype xref = out.size();
    // Table entries must be exactly 20 bytes, hence the zero padding and the space before each
    // newline.
    out += "xref\n0 3\n0000000000 65535 f \n";
    out += QByteArray::number(catalog).rightJustified(10, '0') + " 00000 n \n";
    out += QByteArray::number(pages).rightJustified(10, '0') + " 00000 n \n";
    out += "trailer\n<< /Size 3 /Root 1 0 R >>\nstartxref\n" + QByteArray::number(xref) + "\n%%EOF\n";
    return out;
}

// The writer keeps page boxes in whole points. Put the exact box in and move
// the cross-reference offsets by what each edit before them added.
QByteArray withExactMediaBox(const QByteArray& pdf, const QRectF& bounds)
{
    // The newline in the pattern keeps startxref from matching. With no table the sum is 0 and the
    // bytes go back unchanged.
    const qsizetype xrefAt = pdf.lastIndexOf("\nxref") + 1;
    if (xrefAt <= 0)
        return pdf;
    static const QRegularExpression box(QStringLiteral("/MediaBox\\s*\\[[^\\]]*\\]"));
    const QByteArray replacement = mediaBoxText(bounds);
    // Latin-1 gives one character per byte, so match positions are also byte offsets.
    const QString head = QString::fromLatin1(pdf.left(xrefAt));
    QByteArray out;
    std::vector<std::pair<qsizetype, qsizetype>> shifts; // (position, bytes added)
    qsizetype copied = 0;
    for (auto it = box.globalMatch(head); it.hasNext();) {
        const auto m = it.next();
        out += pdf.mid(copied, m.capturedStart() - copied) + replacement;
        shifts.emplace_back(m.capturedStart(), replacement.size() - m.capturedLength());
        copied = m.capturedEnd();
    }
    out += pdf.mid(copied, xrefAt - copied);
    // With one edit at 300 that added 5 bytes, offset 400 becomes 405 and 200 stays.
    auto moved = [&](qsizetype offset) {
        qsizetype result = offset;
        for (const auto& [at, added] : shifts)
            if (at < offset)
                result += added;
        return result;
    };
    QString tail = QString::fromLatin1(pdf.mid(xrefAt));
    static const QRegularExpression entry(QStringLiteral("(\\d{10}) (\\d{5}) n"));
    const qsizetype trailerAt = tail.indexOf(QStringLiteral("trailer"));
    QString table = tail.left(trailerAt < 0 ? tail.size() : trailerAt);
    QString rest = tail.mid(table.size());
    QString newTable;
    qsizetype last = 0;
    for (auto it = entry.globalMatch(table); it.hasNext();) {
        const auto m = it.next();
        newTable += table.mid(last, m.capturedStart() - last);
        newTable += QString::number(moved(m.captured(1).toLongLong())).rightJustified(10, u'0') + u' ' +
                    m.captured(2) + QStringLiteral(" n");
        last = m.capturedEnd();
    }
    newTable += table.mid(last);
    static const QRegularExpression startxref(QStringLiteral("startxref\\s*\\d+"));
    rest.replace(startxref, QStringLiteral("startxref\n") + QString::number(moved(xrefAt)));
    return out + newTable.toLatin1() + rest.toLatin1();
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
    // The writer starts with its first page, so newPage is needed only from the second on.
    // Restoring first drops the pen, clip and transform the last page left.
    if (m_pageOpen) {
        m_painter->restore();
        if (!m_writer->newPage())
            return;
    } else if (!m_painter) {
        m_painter = std::make_unique<QPainter>();
        if (!m_painter->begin(m_writer)) {
            m_painter.reset();
            return;
        }
    }
    m_painter->save();
    m_painter->setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    // The writer maps painter y to (whole-point page height − y); shift so
    // that y = 0 is the top of the exact box.
    m_painter->translate(0, m_pageHeight - m_bounds.height());
    m_pageOpen = true;
    ++m_pageCount;
}

// Runs from pdfData and again from the destructor, where the missing painter makes it do nothing.
void UIGraphicsPDFRendererContext::end()
{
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
    const QRectF b = m_bounds.normalized();
    if (!std::isfinite(b.width()) || !std::isfinite(b.height()) || !std::isfinite(b.left()) ||
        !std::isfinite(b.top()))
        return {};
    QBuffer buffer;
    if (!buffer.open(QIODevice::WriteOnly))
        return {};
    // Rounded up so the exact box fits: 595.276 by 841.89 becomes 596 by 842, and beginPage then
    // shifts by 0.11.
    const int pageWidth = std::max(1, int(std::ceil(b.width())));
    const int pageHeight = std::max(1, int(std::ceil(b.height())));
    int pages = 0;
    {
        // The closing brace destroys the context before the writer it draws to, and both before
        // the buffer is read.
        QPdfWriter writer(&buffer);
        writer.setResolution(72);
        writer.setCreator(QString());
        writer.setTitle(QString());
        writer.setPageLayout(QPageLayout(QPageSize(QSize(pageWidth, pageHeight), QString(), QPageSize::ExactMatch),
                                         QPageLayout::Portrait, QMarginsF(0, 0, 0, 0), QPageLayout::Point,
                                         QMarginsF(0, 0, 0, 0)));
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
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
