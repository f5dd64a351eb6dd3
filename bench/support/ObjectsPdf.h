#pragma once
// Benchmark fixtures written object by object: a classic PDF of the given
// bodies, numbered from 1 in order (object 1 is the catalog), with a correct
// cross-reference table.
#include <QByteArray>
#include <QList>

namespace davu::bench {

inline QByteArray objectsPdf(const QList<QByteArray>& bodies)
{
    QByteArray out = "%PDF-1.7\n";
    QList<qsizetype> offsets;
    for (qsizetype i = 0; i < bodies.size(); ++i) {
        offsets << out.size();
        out += QByteArray::number(i + 1) + " 0 obj\n" + bodies[i] + "\nendobj\n";
    }
    const qsizetype xref = out.size();
    out += "xref\n0 " + QByteArray::number(bodies.size() + 1) + "\n0000000000 65535 f \n";
    for (qsizetype off : offsets)
        out += QByteArray::number(off).rightJustified(10, '0') + " 00000 n \n";
    out += "trailer\n<< /Size " + QByteArray::number(bodies.size() + 1) + " /Root 1 0 R >>\nstartxref\n"
        + QByteArray::number(xref) + "\n%%EOF\n";
    return out;
}

// A document of `pages` A4 pages, each with 45 lines of Helvetica text
// ("Page N line L of the quarterly report text").
inline QByteArray textPagesPdf(int pages)
{
    const QByteArray font = "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /FirstChar 32 /LastChar 126 "
                            "/Widths [" + QByteArray("556 ").repeated(95) + "] >>";
    QList<QByteArray> bodies;
    QByteArray kids;
    for (int i = 0; i < pages; ++i)
        kids += QByteArray::number(4 + 2 * i) + " 0 R ";
    bodies << "<< /Type /Catalog /Pages 2 0 R >>"
           << "<< /Type /Pages /Kids [" + kids + "] /Count " + QByteArray::number(pages) + " >>" << font;
    for (int i = 0; i < pages; ++i) {
        QByteArray content = "BT /F1 11 Tf 72 740 Td 14 TL\n";
        for (int line = 0; line < 45; ++line)
            content += "(Page " + QByteArray::number(i + 1) + " line " + QByteArray::number(line)
                + " of the quarterly report text) '\n";
        content += "ET";
        bodies << "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Contents " + QByteArray::number(5 + 2 * i)
                + " 0 R /Resources << /Font << /F1 3 0 R >> >> >>"
               << "<< /Length " + QByteArray::number(content.size()) + " >>\nstream\n" + content + "\nendstream";
    }
    return objectsPdf(bodies);
}

} // namespace davu::bench
