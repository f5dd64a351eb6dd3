#pragma once

#include "support/RawObjectsPdf.h"

#include <QByteArray>
#include <QList>

namespace davu::test {

// Six pages "Page 1" … "Page 6" reached every way a PDF names a place, with
// `blankPages` empty pages between pages 2 and 3 (the first of them named
// "blank"). Named destinations: /two (page 2), /six (page 6) and /blank in
// the catalog's /Dests; (four) (page 4), (sixb) (page 6) and
// (three) (page 3) in a /Names /Dests tree of two leaves. Outline, in order:
//   One    /Dest [page 1]         Two   /Dest /two
//   Blank  /Dest /blank (only with blank pages)
//   Three  GoTo (three)           Four  /Dest (four)
//   Five   GoTo [page 5]          Six   /Dest /six, holding "Six b" /Dest (sixb)
// Links: page 1 to /six and to GoTo (three); page 4 to [page 2]; page 6 to
// (four). The document opens at GoTo (three).
inline QByteArray destinationsPdf(int blankPages = 0)
{
    constexpr int firstBlank = 33;
    QList<QByteArray> objects(firstBlank - 1 + blankPages);
    auto set = [&](int num, const QByteArray& body) { objects[num - 1] = body; };
    auto ref = [](int num) { return QByteArray::number(num) + " 0 R"; };
    auto page = [&](int n) { return ref(2 + n); }; // page n (1 to 6) is object 2 + n
    const QByteArray blank = blankPages > 0 ? ref(firstBlank) : QByteArray();

    set(1, "<< /Type /Catalog /Pages 2 0 R /Outlines 20 0 R /Dests 16 0 R /Names << /Dests 17 0 R >>"
           " /OpenAction << /S /GoTo /D (three) >> >>");
    QByteArray kids = page(1) + " " + page(2);
    for (int b = 0; b < blankPages; ++b) {
        set(firstBlank + b, "<< /Type /Page /Parent 2 0 R >>");
        kids += " " + ref(firstBlank + b);
    }
    for (int n = 3; n <= 6; ++n)
        kids += " " + page(n);
    set(2, "<< /Type /Pages /Kids [" + kids + "] /Count " + QByteArray::number(6 + blankPages)
               + " /Resources << /Font << /F1 15 0 R >> >> /MediaBox [0 0 300 300] >>");
    const QByteArray annots[] = {"/Annots [28 0 R 29 0 R]", "", "", "/Annots [31 0 R]", "", "/Annots [30 0 R]"};
    for (int n = 1; n <= 6; ++n) {
        set(2 + n, "<< /Type /Page /Parent 2 0 R /Contents " + ref(8 + n) + " " + annots[n - 1] + " >>");
        set(8 + n, rawStream("BT /F1 40 Tf 40 150 Td (Page " + QByteArray::number(n) + ") Tj ET"));
    }
    set(15, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>");
    set(16, "<< /two [" + page(2) + " /Fit] /six [" + page(6) + " /XYZ 0 200 0]"
                + (blankPages > 0 ? " /blank [" + blank + " /Fit]" : QByteArray()) + " >>");
    set(17, "<< /Kids [18 0 R 19 0 R] >>");
    set(18, "<< /Limits [(four) (sixb)] /Names [(four) [" + page(4) + " /Fit] (sixb) [" + page(6) + " /FitH 100]] >>");
    set(19, "<< /Limits [(three) (three)] /Names [(three) [" + page(3) + " /Fit]] >>");
    const int last = 26;
    set(20, "<< /Type /Outlines /First 21 0 R /Last " + ref(last) + " /Count " + QByteArray::number(blankPages > 0 ? 8 : 7)
                + " >>");
    auto item = [&](int num, const char* title, const QByteArray& target, int prev, int next, const QByteArray& extra = {}) {
        set(num, "<< /Title (" + QByteArray(title) + ") /Parent 20 0 R " + target
                     + (prev ? " /Prev " + ref(prev) : QByteArray()) + (next ? " /Next " + ref(next) : QByteArray()) + " "
                     + extra + " >>");
    };
    // With blank pages, "Blank" (object 32) sits between Two and Three.
    const int afterTwo = blankPages > 0 ? 32 : 23;
    item(21, "One", "/Dest [" + page(1) + " /Fit]", 0, 22);
    item(22, "Two", "/Dest /two", 21, afterTwo);
    if (blankPages > 0)
        item(32, "Blank", "/Dest /blank", 22, 23);
    else
        set(32, "null");
    item(23, "Three", "/A << /S /GoTo /D (three) >>", afterTwo, 24);
    item(24, "Four", "/Dest (four)", 23, 25);
    item(25, "Five", "/A << /S /GoTo /D [" + page(5) + " /XYZ 0 300 0] >>", 24, 26);
    item(26, "Six", "/Dest /six", 25, 0, "/First 27 0 R /Last 27 0 R /Count 1");
    set(27, "<< /Title (Six b) /Parent 26 0 R /Dest (sixb) >>");
    auto link = [](int y, const QByteArray& target) {
        return "<< /Type /Annot /Subtype /Link /Border [0 0 0] /Rect [10 " + QByteArray::number(y) + " 100 "
               + QByteArray::number(y + 20) + "] " + target + " >>";
    };
    set(28, link(10, "/Dest /six"));
    set(29, link(40, "/A << /S /GoTo /D (three) >>"));
    set(30, link(10, "/Dest (four)"));
    set(31, link(10, "/Dest [" + page(2) + " /Fit]"));
    return rawObjectsPdf(objects);
}

} // namespace davu::test
