#pragma once

#include "support/RawObjectsPdf.h"

#include <QByteArray>
#include <QList>

namespace davu::test {

// The XMP packet of richPdf: what its Info says, some of it as elements and
// some as attributes (both forms are common), with a format, a document
// identifier and a PDF/A identification that only XMP holds.
inline QByteArray richXmp()
{
    return "<?xpacket begin='\xEF\xBB\xBF' id='W5M0MpCehiHzreSzNTczkc9d'?>\n"
           "<x:xmpmeta xmlns:x='adobe:ns:meta/'>\n"
           "<rdf:RDF xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'>\n"
           "<rdf:Description rdf:about='' xmlns:dc='http://purl.org/dc/elements/1.1/'>\n"
           "<dc:format>application/pdf</dc:format>\n"
           "<dc:title><rdf:Alt><rdf:li xml:lang='x-default'>Rich fixture</rdf:li></rdf:Alt></dc:title>\n"
           "<dc:creator><rdf:Seq><rdf:li>Tester</rdf:li></rdf:Seq></dc:creator>\n"
           "<dc:description><rdf:Alt><rdf:li xml:lang='x-default'>Fixtures</rdf:li></rdf:Alt></dc:description>\n"
           "<dc:subject><rdf:Bag><rdf:li>alpha</rdf:li><rdf:li>beta</rdf:li></rdf:Bag></dc:subject>\n"
           "</rdf:Description>\n"
           "<rdf:Description rdf:about='' xmlns:pdf='http://ns.adobe.com/pdf/1.3/' xmlns:xmp='http://ns.adobe.com/xap/1.0/'"
           " xmlns:xmpMM='http://ns.adobe.com/xap/1.0/mm/' pdf:Producer='Fixture Press' pdf:Keywords='alpha, beta'"
           " xmp:CreatorTool='Fixture Writer' xmp:CreateDate='2021-03-04T05:06:07Z' xmpMM:DocumentID='uuid:rich-1'/>\n"
           "<rdf:Description rdf:about='' xmlns:pdfaid='http://www.aiim.org/pdfa/ns/id/'>\n"
           "<pdfaid:part>2</pdfaid:part><pdfaid:conformance>B</pdfaid:conformance>\n"
           "</rdf:Description>\n"
           "</rdf:RDF>\n"
           "</x:xmpmeta>\n"
           "<?xpacket end='w'?>";
}

// A 4-page PDF that carries what document tools must keep: an outline (to
// pages 1, 2 and 4), a link from page 1 to page 4, a web link on page 1, a
// link from page 3 to page 2, a form (text field "name" on page 1, check
// box "agree" on page 2), a comment with its popup on page 2, a file
// attachment on page 3 and the same file among the document's attachments,
// page labels i, ii, A-1, A-2, Info entries, XMP metadata saying the same
// (richXmp), a language and viewer preferences. Pages inherit their font
// and media box from the tree. Page n shows "Page n"; `blankPages` empty
// pages follow page 4.
inline QByteArray richPdf(int blankPages = 0)
{
    QList<QByteArray> objects(28 + blankPages);
    auto set = [&](int num, const QByteArray& body) { objects[num - 1] = body; };
    set(1, "<< /Type /Catalog /Pages 2 0 R /Outlines 21 0 R"
           " /AcroForm << /Fields [14 0 R 15 0 R] /DA (/Helv 0 Tf 0 g) /DR << /Font << /Helv 11 0 R >> >> >>"
           " /PageLabels << /Nums [0 << /S /r >> 2 << /S /D /P (A-) >>] >>"
           " /Names << /EmbeddedFiles << /Names [(data.txt) 26 0 R] >> >>"
           " /Metadata 27 0 R /Lang (en-GB) /ViewerPreferences << /DisplayDocTitle true >> >>");
    QByteArray kids = "3 0 R 4 0 R 5 0 R 6 0 R";
    for (int n = 29; n < 29 + blankPages; ++n) {
        set(n, "<< /Type /Page /Parent 2 0 R >>");
        kids += " " + QByteArray::number(n) + " 0 R";
    }
    set(2, "<< /Type /Pages /Kids [" + kids + "] /Count " + QByteArray::number(4 + blankPages)
               + " /Resources << /Font << /F1 11 0 R >> >> /MediaBox [0 0 300 300] >>");
    set(3, "<< /Type /Page /Parent 2 0 R /Contents 7 0 R /Annots [12 0 R 13 0 R 14 0 R] >>");
    set(4, "<< /Type /Page /Parent 2 0 R /Contents 8 0 R /Annots [16 0 R 18 0 R 19 0 R] >>");
    set(5, "<< /Type /Page /Parent 2 0 R /Contents 9 0 R /Annots [20 0 R 25 0 R] >>");
    set(6, "<< /Type /Page /Parent 2 0 R /Contents 10 0 R >>");
    for (int n = 1; n <= 4; ++n)
        set(6 + n, rawStream("BT /F1 40 Tf 40 150 Td (Page " + QByteArray::number(n) + ") Tj ET"));
    set(11, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>");
    set(12, "<< /Type /Annot /Subtype /Link /Rect [10 10 100 30] /Border [0 0 0] /Dest [6 0 R /XYZ 0 300 0] >>");
    set(13, "<< /Type /Annot /Subtype /Link /Rect [10 40 100 60] /Border [0 0 0]"
            " /A << /S /URI /URI (https://example.com/) >> >>");
    set(14, "<< /Type /Annot /Subtype /Widget /FT /Tx /T (name) /V (Ada) /F 4 /Rect [10 100 200 120] /P 3 0 R"
            " /DA (/Helv 10 Tf 0 g) >>");
    set(15, "<< /FT /Btn /T (agree) /V /Yes /Kids [16 0 R] >>");
    set(16, "<< /Type /Annot /Subtype /Widget /Parent 15 0 R /F 4 /Rect [10 100 30 120] /P 4 0 R /AS /Yes"
            " /AP << /N << /Yes 17 0 R /Off 17 0 R >> >> >>");
    set(17, rawStream("0 0 20 20 re f", "/Type /XObject /Subtype /Form /BBox [0 0 20 20]"));
    set(18, "<< /Type /Annot /Subtype /Text /Rect [200 200 220 220] /Contents (A note) /T (Someone)"
            " /Popup 19 0 R /P 4 0 R >>");
    set(19, "<< /Type /Annot /Subtype /Popup /Rect [220 150 300 220] /Parent 18 0 R /P 4 0 R >>");
    set(20, "<< /Type /Annot /Subtype /Link /Rect [10 10 100 30] /Border [0 0 0] /A << /S /GoTo /D [4 0 R /Fit] >> >>");
    set(21, "<< /Type /Outlines /First 22 0 R /Last 24 0 R /Count 3 >>");
    set(22, "<< /Title (One) /Parent 21 0 R /Next 23 0 R /Dest [3 0 R /Fit] >>");
    set(23, "<< /Title (Two) /Parent 21 0 R /Prev 22 0 R /Next 24 0 R /Dest [4 0 R /Fit] >>");
    set(24, "<< /Title (Four) /Parent 21 0 R /Prev 23 0 R /A << /S /GoTo /D [6 0 R /Fit] >> >>");
    set(25, "<< /Type /Annot /Subtype /FileAttachment /Rect [150 10 170 30] /FS 26 0 R /P 5 0 R /Contents (data) >>");
    set(26, "<< /Type /Filespec /F (data.txt) /UF (data.txt) /EF << /F 28 0 R >> >>");
    set(27, rawStream(richXmp(), "/Type /Metadata /Subtype /XML"));
    set(28, rawStream("hello", "/Type /EmbeddedFile"));
    return rawObjectsPdf(objects, "/Info << /Title (Rich fixture) /Author (Tester) /Subject (Fixtures) /Keywords (alpha, beta)"
                                  " /Creator (Fixture Writer) /Producer (Fixture Press) /CreationDate (D:20210304050607Z) >>");
}

// Small damaged files that still open: three pages "Page 1" … "Page 3" where
//  - "garbage": page 2's object is not a dictionary;
//  - "direct": the pages are written directly in /Kids;
//  - "loop": /Kids lists the tree itself after page 1 (and counts 3);
//  - "truncated": the file ends in the middle of page 3's content.
struct DamagedPdf {
    const char* name;
    QByteArray bytes;
};

inline QList<DamagedPdf> damagedPdfs()
{
    const QByteArray catalog = "<< /Type /Catalog /Pages 2 0 R >>";
    const auto content = [](int n) { return rawStream("BT /F1 40 Tf 40 150 Td (Page " + QByteArray::number(n) + ") Tj ET"); };
    const QByteArray font = "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>";
    const auto page = [](int contents) {
        return "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 300] /Resources << /Font << /F1 9 0 R >> >> /Contents "
               + QByteArray::number(contents) + " 0 R >>";
    };
    const QList<QByteArray> sound{catalog,  "<< /Type /Pages /Kids [3 0 R 4 0 R 5 0 R] /Count 3 >>",
                                  page(6),  page(7),
                                  page(8),  content(1),
                                  content(2), content(3),
                                  font};
    QList<QByteArray> garbage = sound;
    garbage[3] = "(]]>> garbage";
    QList<QByteArray> direct = sound;
    direct[1] = "<< /Type /Pages /Count 3 /Kids [" + page(6) + " " + page(7) + " " + page(8) + "] >>";
    QList<QByteArray> loop = sound;
    loop[1] = "<< /Type /Pages /Kids [3 0 R 2 0 R] /Count 3 >>";
    const QByteArray whole = rawObjectsPdf(sound);
    return {{"garbage", rawObjectsPdf(garbage)},
            {"direct", rawObjectsPdf(direct)},
            {"loop", rawObjectsPdf(loop)},
            {"truncated", whole.left(whole.indexOf("(Page 3)"))}};
}

} // namespace davu::test
