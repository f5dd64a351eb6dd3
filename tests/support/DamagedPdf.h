#pragma once
// Small damaged files of three pages, written by hand so the damage sits
// exactly where it shows a fault: one flipped bit, or the file cut short.

#include "support/RawObjectsPdf.h"

#include <QByteArray>
#include <QList>

namespace davu::test {

enum class PdfDamage {
    none,
    kidsEntryFlipped,        // "8 0 R" in /Kids reads "8 0!R": page 2 leaves the tree
    pageTypeFlipped,         // page 2 says /Type /Pagd
    countTooLarge,           // /Count 7 for three kids
    cutAtLastPage,           // the file ends where the third page object begins
    pageObjLineFlipped,      // page 1's "obj" keyword is damaged ("obk"): nothing reads its object
    firstTwoPagesHit,        // page 1 as pageObjLineFlipped, page 2 as pageTypeFlipped
    pageDictTokenFlipped,    // a "$" between two entries of page 2: its dictionary does not parse
    contentsDictTokenFlipped // "<<$/Length": page 2's content stream's dictionary does not parse
};

// Pages "P1", "P2", "P3" of 300 × 400 points. The page objects come last,
// so a file cut short loses its last page first.
inline QByteArray threePagePdf(PdfDamage damage = PdfDamage::none)
{
    const QByteArray font = "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>";
    QList<QByteArray> bodies{"<< /Type /Catalog /Pages 2 0 R >>",
                             "<< /Type /Pages /Kids [7 0 R 8 0 R 9 0 R] /Count 3 >>", font};
    for (int n = 1; n <= 3; ++n)
        bodies.append(rawStream("BT /F1 24 Tf 50 200 Td (P" + QByteArray::number(n) + ") Tj ET"));
    for (int n = 1; n <= 3; ++n)
        bodies.append("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 400] /Resources << /Font << /F1 3 0 R >> >> "
                      "/Contents "
                      + QByteArray::number(3 + n) + " 0 R >>");
    switch (damage) {
    case PdfDamage::kidsEntryFlipped: bodies[1].replace("8 0 R", "8 0!R"); break;
    case PdfDamage::pageTypeFlipped:
    case PdfDamage::firstTwoPagesHit: bodies[7].replace("/Type /Page ", "/Type /Pagd "); break;
    case PdfDamage::countTooLarge: bodies[1].replace("/Count 3", "/Count 7"); break;
    case PdfDamage::pageDictTokenFlipped:
        bodies[7].replace("/Parent 2 0 R ", "/Parent 2 0 R $ ");
        break;
    case PdfDamage::contentsDictTokenFlipped:
        bodies[4].replace("<< /Length", "<<$/Length");
        break;
    default: break;
    }
    QByteArray bytes = rawObjectsPdf(bodies);
    if (damage == PdfDamage::cutAtLastPage)
        bytes.truncate(bytes.indexOf("9 0 obj") + 4);
    if (damage == PdfDamage::pageObjLineFlipped || damage == PdfDamage::firstTwoPagesHit)
        bytes[bytes.indexOf("7 0 obj\n") + 6] = 'k';
    return bytes;
}

// Two pages "Potato" and "Salad" written directly in /Kids, not as objects
// of their own, as some writers do; both with the same resources.
inline QByteArray directKidsPdf()
{
    const auto page = [](int contents) {
        return "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 400] /Resources << /Font << /F1 5 0 R >> >> "
               "/Contents "
               + QByteArray::number(contents) + " 0 R >>";
    };
    return rawObjectsPdf({"<< /Type /Catalog /Pages 2 0 R >>",
                          "<< /Type /Pages /Kids [" + page(3) + " " + page(4) + "] /Count 2 >>",
                          rawStream("BT /F1 24 Tf 50 200 Td (Potato) Tj ET"),
                          rawStream("BT /F1 24 Tf 50 200 Td (Salad) Tj ET"),
                          "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"});
}

// Flate data zlib reads no further than `decoded` (under 100 bytes): a
// stored block of it, then a copy of three bytes from 100 bytes back,
// before anything written (what a flipped bit in a distance code leaves),
// where zlib stops; lenient readers read on, the copy as three zeros,
// through a last stored block of `past`. The Adler-32 check is left zero:
// no reader here checks it.
inline QByteArray flateStoppingAfter(const QByteArray& decoded, const QByteArray& past)
{
    const auto stored = [](const QByteArray& bytes, char header) {
        const quint16 size = quint16(bytes.size());
        QByteArray block(1, header);
        for (const quint16 half : {size, quint16(~size)}) {
            block += char(half & 0xff);
            block += char(half >> 8);
        }
        return block + bytes;
    };
    // The fixed-code block's last byte holds the next block's header.
    return QByteArray::fromHex("789c") + stored(decoded, 0) + QByteArray::fromHex("02da01") + stored(past, 0x08)
           + QByteArray(4, '\0');
}

// Flate data zlib reads to the end of `decoded` (under 24,577 bytes), a
// stored block of it, and no further: then a copy of three bytes from
// 24,577 back, before anything written. Bits of the fixed-code block, from
// the lowest: not last, fixed codes (0 1), length code 257 (0000001),
// distance code 29 (11101) and its 13 extra bits (0), the end of the block
// (0000000); then a last stored block, empty.
inline QByteArray flateBreakingAfter(const QByteArray& decoded)
{
    const quint16 size = quint16(decoded.size());
    QByteArray out = QByteArray::fromHex("789c00");
    for (const quint16 half : {size, quint16(~size)}) {
        out += char(half & 0xff);
        out += char(half >> 8);
    }
    return out + decoded + QByteArray::fromHex("025e0000080000ffff") + QByteArray(4, '\0');
}

// Where the Flate data of objectStreamPdf's object stream breaks off.
enum class ObjectStreamBreak {
    afterItsHeader,  // flateStoppingAfter: MuPDF loads none of its objects, lenient readers read on
    afterItsObjects, // flateBreakingAfter: zlib reads every object; MuPDF keeps whole 4096-byte pieces only
};

// Objects numbered from 1 in order (the catalog first), found through a
// cross-reference stream; those numbered in `packed` sit in one object
// stream, in that order, whose Flate data breaks off where `at` says.
inline QByteArray objectStreamPdf(const QList<QByteArray>& bodies, const QList<int>& packed, ObjectStreamBreak at)
{
    // After its header, the three bytes the copy makes come before the first object.
    const int copied = at == ObjectStreamBreak::afterItsHeader ? 3 : 0;
    QByteArray header;
    QByteArray objects;
    for (int num : packed) {
        header += QByteArray::number(num) + " " + QByteArray::number(objects.size() + copied) + " ";
        objects += bodies[num - 1] + "\n";
    }
    const int stream = int(bodies.size()) + 1;
    QByteArray out = "%PDF-1.7\n%\xE2\xE3\xCF\xD3\n";
    QList<qsizetype> offsets(stream + 1, 0);
    const auto object = [&out, &offsets](int num, const QByteArray& body) {
        offsets[num] = out.size();
        out += QByteArray::number(num) + " 0 obj\n" + body + "\nendobj\n";
    };
    for (int num = 1; num <= int(bodies.size()); ++num) {
        if (!packed.contains(num))
            object(num, bodies[num - 1]);
    }
    const QByteArray data = at == ObjectStreamBreak::afterItsHeader ? flateStoppingAfter(header, objects)
                                                                    : flateBreakingAfter(header + objects);
    object(stream, rawStream(data, "/Type /ObjStm /N " + QByteArray::number(packed.size()) + " /First "
                                       + QByteArray::number(header.size()) + " /Filter /FlateDecode"));
    QByteArray entries;
    const auto entry = [&entries](int type, quint32 field, quint16 index) {
        entries += char(type);
        for (int shift = 24; shift >= 0; shift -= 8)
            entries += char((field >> shift) & 0xff);
        entries += char(index >> 8);
        entries += char(index & 0xff);
    };
    const qsizetype xref = out.size();
    entry(0, 0, 65535);
    for (int num = 1; num <= stream; ++num) {
        const qsizetype inStream = packed.indexOf(num);
        inStream >= 0 ? entry(2, quint32(stream), quint16(inStream)) : entry(1, quint32(offsets[num]), 0);
    }
    entry(1, quint32(xref), 0);
    out += QByteArray::number(stream + 1) + " 0 obj\n"
           + rawStream(entries, "/Type /XRef /Size " + QByteArray::number(stream + 2) + " /W [1 4 2] /Root 1 0 R")
           + "\nendobj\nstartxref\n" + QByteArray::number(xref) + "\n%%EOF\n";
    return out;
}

// objectStreamPdf broken off after its header: MuPDF loads none of the
// packed objects, lenient readers read on.
inline QByteArray objectStreamDamagedAfterItsHeader(const QList<QByteArray>& bodies, const QList<int>& packed)
{
    return objectStreamPdf(bodies, packed, ObjectStreamBreak::afterItsHeader);
}

// Two pages, "Page one" and "Page two" in Helvetica (object 7), whose page
// objects (3, 4) sit in an object stream broken off after its last object
// (ObjectStreamBreak::afterItsObjects); page 2's resources (object 6) come
// last in it, past 4,096 bytes of filler: every reader but MuPDF reads
// them, MuPDF reads them as nothing (as a bit flipped in R-admin's data
// leaves its third page's).
inline QByteArray resourcesPastAnObjectStreamsBreak()
{
    const QList<QByteArray> bodies{
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 400] /Resources << /Font << /F1 7 0 R >> >> "
        "/Contents 5 0 R >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 400] /Resources 6 0 R /Contents 8 0 R >>",
        rawStream("BT /F1 24 Tf 50 200 Td (Page one) Tj ET"),
        "<< /Font << /F1 7 0 R >> >>",
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
        rawStream("BT /F1 24 Tf 50 200 Td (Page two) Tj ET"),
        "<< /Filler (" + QByteArray(4200, 'x') + ") >>",
    };
    return objectStreamPdf(bodies, {3, 4, 9, 6}, ObjectStreamBreak::afterItsObjects);
}

} // namespace davu::test
