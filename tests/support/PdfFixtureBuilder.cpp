/*
 * Turns a list of page descriptions into the bytes of a PDF. The setters only store pages and
 * options and return the builder for chaining; build() does the work with a fresh Writer, so it
 * can be called again after more pages are added. Writer hands out object numbers before the
 * objects exist, which lets a page name its parent while the page tree is still unwritten. It
 * notes the byte offset of each object as it is appended, and finish() turns those offsets into
 * the cross-reference table, so it must come last.
 */
#include "PdfFixtureBuilder.h"

#include <QFile>
#include <zlib.h>

namespace davu::test {
namespace {

// PDF numbers have no exponent form, hence fixed notation. Zeros are cut only while a point
// remains: 14.4000 becomes 14.4, and 600.0000 becomes 600, not 6.
QByteArray num(double v)
{
    QByteArray s = QByteArray::number(v, 'f', 4);
    while (s.contains('.') && (s.endsWith('0') || s.endsWith('.')))
        s.chop(1);
    return s.isEmpty() || s == "-" ? QByteArray("0") : s;
}

QByteArray rectArray(const QRectF& r)
{
    // With y up, top() is the smaller y and so the lower edge, which gives the lower-left then
    // upper-right corners that PDF expects.
    return "[" + num(r.left()) + " " + num(r.top()) + " " + num(r.right()) + " " + num(r.bottom()) + "]";
}

// PDF literal string of Latin-1 text with the three special characters escaped.
QByteArray literal(const QString& text)
{
    QByteArray out("(");
    for (char c : text.toLatin1()) {
        if (c == '(' || c == ')' || c == '\\')
            out += '\\';
        out += c;
    }
    return out + ")";
}

QByteArray deflate(const QByteArray& in)
{
    // compressBound gives the worst-case size; compress2 then sets size to the bytes really
    // written, and the resize below drops the rest.
    uLongf size = compressBound(uLong(in.size()));
    QByteArray out(int(size), '\0');
    compress2(reinterpret_cast<Bytef*>(out.data()), &size,
              reinterpret_cast<const Bytef*>(in.constData()), uLong(in.size()), 6);
    out.resize(int(size));
    return out;
}

class Writer {
public:
    // Numbers start at 1. The -1 holds the place until object() is called for that number, which
    // must happen before finish().
    int reserve() { m_offsets.push_back(-1); return int(m_offsets.size()); }
    void object(int id, const QByteArray& body)
    {
        m_offsets[size_t(id - 1)] = m_out.size();
        m_out += QByteArray::number(id) + " 0 obj\n" + body + "\nendobj\n";
    }
    void stream(int id, const QByteArray& dict, const QByteArray& data)
    {
        // /Length counts the data alone, not the line break before endstream.
        object(id, "<<" + dict + " /Length " + QByteArray::number(data.size()) + ">>\nstream\n" + data + "\nendstream");
    }
    QByteArray finish(int rootId, int infoId)
    {
        const qsizetype xref = m_out.size();
        m_out += "xref\n0 " + QByteArray::number(qsizetype(m_offsets.size()) + 1) + "\n0000000000 65535 f \n";
        // Each entry must be exactly 20 bytes, so the space before the newline matters. Offset 15
        // gives "0000000015 00000 n ".
        for (qsizetype off : m_offsets)
            m_out += QByteArray::number(off).rightJustified(10, '0') + " 00000 n \n";
        m_out += "trailer\n<< /Size " + QByteArray::number(qsizetype(m_offsets.size()) + 1) + " /Root "
                 + QByteArray::number(rootId) + " 0 R";
        if (infoId > 0)
            m_out += " /Info " + QByteArray::number(infoId) + " 0 R";
        m_out += " >>\nstartxref\n" + QByteArray::number(xref) + "\n%%EOF\n";
        return m_out;
    }
    QByteArray m_out = "%PDF-1.7\n%\xE2\xE3\xCF\xD3\n";

private:
    std::vector<qsizetype> m_offsets;
};

} // namespace

PdfFixtureBuilder& PdfFixtureBuilder::addPage(FixturePage page)
{
    m_pages.push_back(std::move(page));
    return *this;
}

PdfFixtureBuilder& PdfFixtureBuilder::addPages(int count, QSizeF size)
{
    for (int i = 0; i < count; ++i) {
        FixturePage p;
        p.size = size;
        // Numbering counts the pages already added: after one addPage(), addPages(2) writes "Page
        // 2" and "Page 3".
        p.lines = {QStringLiteral("Page %1").arg(m_pages.size() + 1)};
        m_pages.push_back(p);
    }
    return *this;
}

PdfFixtureBuilder& PdfFixtureBuilder::setInfo(const QString& title, const QString& author)
{
    // Both values are replaced, so leaving out the author clears an earlier one.
    m_title = title;
    m_author = author;
    return *this;
}

PdfFixtureBuilder& PdfFixtureBuilder::setCompressContent(bool on)
{
    // Applies at build() to the content of every page, whenever it was added; image pixels are
    // deflated either way.
    m_compress = on;
    return *this;
}

QByteArray PdfFixtureBuilder::build() const
{
    Writer w;
    const int catalog = w.reserve();
    const int pagesId = w.reserve();
    const int font = w.reserve();
    w.object(font, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>");

    QByteArray kids;
    for (const FixturePage& page : m_pages) {
        const QRectF media = page.mediaBox.value_or(QRectF(QPointF(0, 0), page.size));
        QByteArray content;
        QByteArray xobjects;
        if (page.image && !page.image->isNull()) {
            const QImage rgb = page.image->convertToFormat(QImage::Format_RGB888);
            QByteArray pixels;
            // Rows are copied one by one because QImage pads them to 4 bytes: a row 5 pixels wide
            // holds 15 bytes of colour in 16.
            for (int y = 0; y < rgb.height(); ++y)
                pixels.append(reinterpret_cast<const char*>(rgb.constScanLine(y)), rgb.width() * 3);
            const int img = w.reserve();
            w.stream(img, "/Type /XObject /Subtype /Image /Width " + QByteArray::number(rgb.width()) + " /Height "
                              + QByteArray::number(rgb.height())
                              + " /ColorSpace /DeviceRGB /BitsPerComponent 8 /Filter /FlateDecode",
                     deflate(pixels));
            const QRectF r = page.imageRect.value_or(media);
            // An image is drawn in a unit square, so the matrix scales it to the rectangle and
            // moves it there. q and Q keep that matrix away from the text that follows.
            content += "q " + num(r.width()) + " 0 0 " + num(r.height()) + " " + num(r.left()) + " " + num(r.top())
                       + " cm /Im0 Do Q\n";
            xobjects = " /XObject << /Im0 " + QByteArray::number(img) + " 0 R >>";
        }
        if (!page.lines.isEmpty()) {
            const double lead = page.fontSize * 1.2;
            // Text starts 72 points in from the left and top edges. On a 612 by 792 page at size
            // 12, the first baseline is at y 720 and the next, 14.4 lower, at 705.6.
            content += "BT /F1 " + num(page.fontSize) + " Tf " + num(lead) + " TL " + num(media.left() + 72) + " "
                       + num(media.top() + media.height() - 72) + " Td\n";
            for (const QString& line : page.lines)
                content += literal(line) + " Tj T*\n";
            content += "ET\n";
        }
        content += page.extraContent;
        const int contents = w.reserve();
        if (m_compress)
            w.stream(contents, "/Filter /FlateDecode", deflate(content));
        else
            w.stream(contents, QByteArray(), content);
        const int pageId = w.reserve();
        QByteArray dict = "<< /Type /Page /Parent " + QByteArray::number(pagesId) + " 0 R /MediaBox "
                          + rectArray(media);
        if (page.cropBox)
            dict += " /CropBox " + rectArray(*page.cropBox);
        if (page.rotate != 0)
            dict += " /Rotate " + QByteArray::number(page.rotate);
        dict += " /Resources << /Font << /F1 " + QByteArray::number(font) + " 0 R >>" + xobjects + " >> /Contents "
                + QByteArray::number(contents) + " 0 R >>";
        w.object(pageId, dict);
        kids += QByteArray::number(pageId) + " 0 R ";
    }
    // Written after the loop, once the number of every page is known.
    w.object(pagesId, "<< /Type /Pages /Kids [" + kids.trimmed() + "] /Count "
                          + QByteArray::number(qsizetype(m_pages.size())) + " >>");
    w.object(catalog, "<< /Type /Catalog /Pages " + QByteArray::number(pagesId) + " 0 R >>");
    int info = 0;
    if (!m_title.isEmpty() || !m_author.isEmpty()) {
        info = w.reserve();
        w.object(info, "<< /Title " + literal(m_title) + " /Author " + literal(m_author) + " >>");
    }
    return w.finish(catalog, info);
}

bool PdfFixtureBuilder::writeTo(const QString& path) const
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    const QByteArray bytes = build();
    return f.write(bytes) == bytes.size();
}

} // namespace davu::test
