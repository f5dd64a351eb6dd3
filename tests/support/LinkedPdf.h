#pragma once

#include "support/RawObjectsPdf.h"

namespace davu::test {

// A four-page document whose first page is a small table of contents: one
// line of Helvetica 12 per entry, 20 points apart from y 700 down, each
// entry (but the title) covered by a link from x 70 to 250:
//   700 "Table of contents"  (no link)
//   680 "Chapter four"   GoTo [page 4 /XYZ 72 400]
//   660 "Chapter two"    /Dest (chapter2), named in the /Dests name tree: page 2 /XYZ 0 500
//   640 "Introduction"   GoTo (intro), named in the same tree: page 3 /Fit
//   620 "Website"        URI http://example.com/
//   600 "Local file"     URI file:///etc/passwd
//   580 "Nowhere"        GoTo [99 /Fit], a page the document lacks
// Pages 2 to 4 hold one line each: "Page two", "Page three", "Page four".
// The catalog also has a /Dests dictionary (naming page 1), as files that
// keep destinations both ways do; the names the links give are in the tree.
inline QByteArray linkedPdf()
{
    auto text = [](const QByteArray& ops) { return rawStream("BT /F1 12 Tf " + ops + " ET"); };
    auto link = [](int y, const QByteArray& action) {
        return "<< /Type /Annot /Subtype /Link /Border [0 0 0] /Rect [70 " + QByteArray::number(y - 4) + " 250 "
            + QByteArray::number(y + 12) + "] " + action + " >>";
    };
    auto page = [](int contents, const QByteArray& extra = {}) {
        return "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /Font << /F1 7 0 R >> >> "
               "/Contents " + QByteArray::number(contents) + " 0 R " + extra + " >>";
    };
    return rawObjectsPdf({
        "<< /Type /Catalog /Pages 2 0 R /Dests << /contents [3 0 R /Fit] >> "
        "/Names << /Dests << /Names [(chapter2) [4 0 R /XYZ 0 500 0] (intro) [5 0 R /Fit]] >> >> >>",
        "<< /Type /Pages /Kids [3 0 R 4 0 R 5 0 R 6 0 R] /Count 4 >>",
        page(8, "/Annots [12 0 R 13 0 R 14 0 R 15 0 R 16 0 R 17 0 R]"),
        page(9),
        page(10),
        page(11),
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>",
        text("72 700 Td (Table of contents) Tj 0 -20 Td (Chapter four) Tj 0 -20 Td (Chapter two) Tj "
             "0 -20 Td (Introduction) Tj 0 -20 Td (Website) Tj 0 -20 Td (Local file) Tj 0 -20 Td (Nowhere) Tj"),
        text("72 700 Td (Page two) Tj"),
        text("72 700 Td (Page three) Tj"),
        text("72 700 Td (Page four) Tj"),
        link(680, "/A << /S /GoTo /D [6 0 R /XYZ 72 400 0] >>"),
        link(660, "/Dest (chapter2)"),
        link(640, "/A << /S /GoTo /D (intro) >>"),
        link(620, "/A << /S /URI /URI (http://example.com/) >>"),
        link(600, "/A << /S /URI /URI (file:///etc/passwd) >>"),
        link(580, "/A << /S /GoTo /D [99 /Fit] >>"),
    });
}

} // namespace davu::test
