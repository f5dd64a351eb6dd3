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

} // namespace davu::test
