#pragma once

#include <QByteArray>
#include <QList>
#include <QRectF>

namespace davu::test {

// A classic PDF made of the given object bodies, numbered from 1 in order
// (object 1 must be the catalog), with a correct cross-reference table. For
// fixtures whose exact objects matter: odd producers, cycles, broken values.
// A body may hold "stream ... endstream"; its /Length is the caller's.
// `trailerEntries` go into the trailer after /Size and /Root.
inline QByteArray rawObjectsPdf(const QList<QByteArray>& bodies, const QByteArray& trailerEntries = {})
{
    QByteArray out = "%PDF-1.7\n%\xE2\xE3\xCF\xD3\n";
    QList<qsizetype> offsets;
    for (qsizetype i = 0; i < bodies.size(); ++i) {
        offsets.append(out.size());
        out += QByteArray::number(i + 1) + " 0 obj\n" + bodies[i] + "\nendobj\n";
    }
    const qsizetype xref = out.size();
    out += "xref\n0 " + QByteArray::number(bodies.size() + 1) + "\n0000000000 65535 f \n";
    for (qsizetype off : offsets)
        out += QByteArray::number(off).rightJustified(10, '0') + " 00000 n \n";
    // Without extra entries the trailer reads exactly as it always has
    // (fixtures edit it by its text).
    const QByteArray extra = trailerEntries.isEmpty() ? QByteArray() : " " + trailerEntries;
    out += "trailer\n<< /Size " + QByteArray::number(bodies.size() + 1) + " /Root 1 0 R" + extra
        + " >>\nstartxref\n"
        + QByteArray::number(xref) + "\n%%EOF\n";
    return out;
}

// "<< /Length n >>\nstream\n" + data + "\nendstream", with extra dictionary entries.
inline QByteArray rawStream(const QByteArray& data, const QByteArray& entries = {})
{
    return "<< /Length " + QByteArray::number(data.size()) + " " + entries + " >>\nstream\n" + data + "\nendstream";
}

// A rectangle as a PDF array, "[x0 y0 x1 y1]" (y up).
inline QByteArray rawRect(const QRectF& r)
{
    const auto n = [](double v) { return QByteArray::number(v, 'g', 10); };
    return "[" + n(r.left()) + " " + n(r.top()) + " " + n(r.right()) + " " + n(r.bottom()) + "]";
}

} // namespace davu::test
