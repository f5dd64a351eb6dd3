/*
 * Checks how PDFRawFile::parse and the lookups on its result read whole PDF files held in memory.
 * The tests build bytes with RawPdfBuilder, in many cases damage or extend them with the helpers
 * below, and then compare pages, trailer, entries or the error. Offsets in a PDF are counted from
 * the start of the file, so an edit ahead of the xref section must keep the length, while one
 * inside or after it leaves the object offsets valid. The last test covers the byte searches
 * alone.
 */
#include "RawPdfBuilder.h"
#include "pdfraw/PDFRawFile.h"

#include <gtest/gtest.h>

using namespace davu;
using davu::test::RawPdfBuilder;
using davu::test::parseOk;

namespace {

// Gives a default error when the parse unexpectedly succeeds, because EXPECT_FALSE records the
// failure but lets the function run on, and a successful result has no error to return.
PDFRawError parseError(const QByteArray& bytes)
{
    auto r = PDFRawFile::parse(bytes);
    EXPECT_FALSE(r.ok());
    return r.ok() ? PDFRawError() : r.error();
}

PDFRawError malformed(const QString& d) { return PDFRawError::malformed(d); }

// Appends a revision with the given objects and raw xref entry text.
QByteArray appendRevision(QByteArray base, const std::map<int, QByteArray>& objects, const QByteArray& trailer)
{
    // A base without a final newline would run its last line into the first new object header.
    if (!base.endsWith('\n'))
        base += '\n';
    std::map<int, qsizetype> offsets;
    for (const auto& [num, body] : objects) {
        // Taken before the object is appended, so it is the position of the object number itself,
        // counted from the start of the whole file.
        offsets[num] = base.size();
        base += QByteArray::number(num) + " 0 obj\n" + body + "\nendobj\n";
    }
    const qsizetype xref = base.size();
    base += "xref\n";
    // Each object gets a subsection of its own, so the numbers may have gaps. An entry is 20
    // bytes: 10 digits, a space, 5 digits, a space, the n, a space and the newline.
    for (const auto& [num, off] : offsets)
        base += QByteArray::number(num) + " 1\n" + QByteArray::number(off).rightJustified(10, '0') + " 00000 n \n";
    // No /Prev is added here. A caller that wants the older revisions to be found has to put it in
    // the trailer text.
    base += "trailer\n" + trailer + "\nstartxref\n" + QByteArray::number(xref) + "\n%%EOF\n";
    return base;
}

qsizetype startxrefOf(const QByteArray& bytes)
{
    // The last occurrence counts, as a file with several revisions has several. Adding 10 steps
    // over the nine letters and the newline, so the keyword must be present and followed by
    // exactly one newline.
    const qsizetype at = bytes.lastIndexOf("startxref");
    return bytes.mid(at + 10).split('\n').front().toLongLong();
}

// Replaces the xref section (from "xref" to "trailer") of a one-revision file.
QByteArray withXrefBody(const QByteArray& bytes, const QByteArray& body)
{
    // The trailing "0 " keeps the search from matching the end of "startxref" and its number, for
    // example "xref\n187". It also means the section must begin with object 0, as the builder
    // writes it.
    const qsizetype xref = bytes.lastIndexOf("xref\n0 ");
    const qsizetype trailer = bytes.lastIndexOf("trailer");
    // The new section starts where the old one did, so the objects keep their offsets. Only the
    // trailer moves, and no number in the file points at it.
    QByteArray out = bytes.left(xref) + "xref\n" + body + bytes.mid(trailer);
    const qsizetype sx = out.lastIndexOf("startxref\n");
    return out.left(sx) + "startxref\n" + QByteArray::number(xref) + "\n%%EOF\n";
}

} // namespace

// The tree mixes both ways of recognising a node, by /Type and by /Kids, with repeated, circular
// and non-reference kids, so that one walk shows which of them give a page.
TEST(PDFRawFile, ReadsPagesWithInheritedAttributes)
{
    RawPdfBuilder b;
    b.object(1, "<< /Type /Catalog /Pages 2 0 R >>");
    b.object(2, "<< /Type /Pages /Kids [3 0 R 4 0 R 9 0 R] /MediaBox [0 0 612 792] /Rotate 90 /Resources 8 0 R >>");
    b.object(3, "<< /Type /Page /Parent 2 0 R /Rotate 180 >>");
    b.object(4, "<< /Type /Pages /Parent 2 0 R /Kids [5 0 R 3 0 R 2 0 R 42] /CropBox [1 1 2 2] >>");
    b.object(5, "<< /Type /Page /Kids [6 0 R] /MediaBox [0 0 10 20] >>"); // a page despite /Kids
    b.object(6, "<< /Type /Page >>");
    b.object(8, "<< /Font << >> >>");
    b.object(9, "<< /Kids 10 0 R >>"); // no /Type: intermediate through /Kids
    b.object(10, "[11 0 R 12 0 R]");
    b.object(11, "<< >>");              // empty dictionary: a page
    b.object(12, "<< /Type /Pages >>"); // no kids: nothing
    // Object 7 is never defined, so the builder writes a free entry for it, while the trailer
    // still refers to it.
    const PDFRawFile file = parseOk(b.build("/Info 7 0 R"));

    // Below object 4, the second 3 0 R, the link back to 2 and the bare 42 add nothing, which
    // leaves 3, 5 and 11 in reading order. The assertion is fatal because the lines below index
    // all three.
    ASSERT_EQ(file.pages().size(), 3u);
    EXPECT_EQ(file.pages()[0].objNum, 3);
    EXPECT_EQ(file.pages()[1].objNum, 5);
    EXPECT_EQ(file.pages()[2].objNum, 11);

    const auto& p3 = file.pages()[0].dict;
    EXPECT_EQ(p3.at("Rotate"), PDFRawObject::makeInteger(180)); // own value wins
    EXPECT_EQ(p3.at("MediaBox").serialized(), "[0 0 612 792]");
    EXPECT_EQ(p3.at("Resources"), PDFRawObject::makeReference(8, 0)); // copied unresolved
    // The /CropBox of object 4 reaches only the pages beneath it, not page 3, which was reached
    // directly from object 2.
    EXPECT_EQ(p3.count("CropBox"), 0u);

    const auto& p5 = file.pages()[1].dict;
    EXPECT_EQ(p5.at("MediaBox").serialized(), "[0 0 10 20]");
    EXPECT_EQ(p5.at("CropBox").serialized(), "[1 1 2 2]");
    // Inherited across two levels: object 4 has no /Rotate, so the value comes from object 2.
    EXPECT_EQ(p5.at("Rotate"), PDFRawObject::makeInteger(90));
    EXPECT_EQ(file.pages()[2].dict.at("Rotate"), PDFRawObject::makeInteger(90));

    // The builder writes /Size 13 here, one more than the highest number.
    EXPECT_EQ(file.maxObjectNumber(), 12);
    EXPECT_EQ(file.trailer().at("Info"), PDFRawObject::makeReference(7, 0));
    EXPECT_EQ(file.liveObjectNumbers(), (std::vector<int64_t>{1, 2, 3, 4, 5, 6, 8, 9, 10, 11, 12}));
    EXPECT_TRUE(file.freedObjects().count(7));
    // A free object is a successful lookup with an empty value, not an error, so callers must test
    // both layers.
    auto seven = file.object(7);
    ASSERT_TRUE(seven.ok());
    EXPECT_FALSE(seven.value().has_value());
}

TEST(PDFRawFile, RefusesWithTheSpecifiedErrors)
{
    const QByteArray good = RawPdfBuilder::simpleDocument().build();
    const qsizetype xref = startxrefOf(good);
    const qsizetype obj2 = good.indexOf("2 0 obj");

    RawPdfBuilder xrefStream = RawPdfBuilder::simpleDocument();
    QByteArray streamFile = xrefStream.build();
    // The first "3 0 obj" is the object header. Pointing startxref at it, where the word xref is
    // expected, is enough to be reported as an xref stream, although object 3 is an ordinary
    // dictionary.
    const qsizetype s2 = streamFile.indexOf("3 0 obj");
    streamFile = streamFile.left(streamFile.lastIndexOf("startxref")) + "startxref\n" + QByteArray::number(s2) + "\n%%EOF\n";

    RawPdfBuilder noPages;
    // /Pages is written in place here, and the catalog must hold a reference.
    noPages.object(1, "<< /Type /Catalog /Pages << /Kids [] >> >>");
    RawPdfBuilder badHeader = RawPdfBuilder::simpleDocument();
    QByteArray badHeaderFile = badHeader.build();
    // Both headers have the same length, so the offsets stay right and the entry for object 2 now
    // leads to a header numbered 7.
    badHeaderFile.replace("2 0 obj", "7 0 obj");

    // The section runs to the end of the data, so startxref comes before it.
    const qsizetype sectionAt = xref + 10 + QByteArray::number(xref + 14).size() + 1;
    // The number must be known before it is written. Here xref is 187, "startxref" with its
    // newline takes 10 bytes, the three digits 3 and the last newline 1, so the section starts at
    // 201. The data stops before the entry's type letter.
    const QByteArray cutEntry = good.left(xref) + "startxref\n" + QByteArray::number(sectionAt) + "\n"
        + "xref\n0 1\n0000000000 65535";
    // Guards the sum above. With a wrong offset the case would fail for a different reason than
    // the cut entry.
    ASSERT_EQ(cutEntry.mid(sectionAt, 4), QByteArray("xref"));

    // Messages are compared in full, offsets included. In "bad subsection" the x lies 7 bytes
    // after the section start: 5 for "xref\n" and 2 for "0 ". In "no root" the builder sees
    // "/Root" in the extra text and adds none of its own, then the replacement removes the key,
    // and /Root2 must not be taken for it. The hybrid file has a sound table and is still refused
    // for its /XRefStm.
    const struct {
        const char* what;
        QByteArray bytes;
        PDFRawError error;
    } cases[] = {
        {"no startxref", "%PDF-1.4\n1 0 obj << >> endobj\n", malformed(QStringLiteral("không thấy startxref"))},
        {"startxref too far back", good + QByteArray(2100, ' '), malformed(QStringLiteral("không thấy startxref"))},
        {"startxref without number", good.left(good.lastIndexOf("startxref")) + "startxref\n%%EOF",
         malformed(QStringLiteral("startxref offset sai"))},
        {"startxref zero", good.left(good.lastIndexOf("startxref")) + "startxref\n0\n%%EOF",
         malformed(QStringLiteral("startxref offset sai"))},
        {"startxref past the end", good.left(good.lastIndexOf("startxref")) + "startxref\n99999\n%%EOF",
         malformed(QStringLiteral("startxref offset sai"))},
        {"xref stream", streamFile, PDFRawError::needsNormalization(QStringLiteral("xref stream tại offset ") + QString::number(s2))},
        {"hybrid file", RawPdfBuilder::simpleDocument().build("/XRefStm 123"),
         PDFRawError::needsNormalization(QStringLiteral("xref stream tại offset 123"))},
        {"bad subsection", withXrefBody(good, "0 x\n"), malformed(QStringLiteral("subsection xref hỏng tại ") + QString::number(xref + 7))},
        {"bad entry", withXrefBody(good, "0 1\n0000000000 f\n"), malformed(QStringLiteral("entry xref hỏng"))},
        {"entry cut", cutEntry, malformed(QStringLiteral("xref cụt"))},
        {"odd entry type", withXrefBody(good, "0 1\n0000000000 65535 x \n"), malformed(QStringLiteral("kiểu entry xref lạ: x"))},
        {"trailer not dict", good.left(good.indexOf("trailer")) + "trailer\n[1 2]\nstartxref\n" + QByteArray::number(xref) + "\n%%EOF",
         malformed(QStringLiteral("trailer dict hỏng"))},
        {"trailer broken", good.left(good.indexOf("trailer")) + "trailer\n<< /Size 3 \nstartxref\n" + QByteArray::number(xref) + "\n%%EOF",
         malformed(QStringLiteral("trailer dict hỏng"))},
        {"encrypted", RawPdfBuilder::simpleDocument().build("/Encrypt 9 0 R"), PDFRawError::encrypted()},
        {"no root", RawPdfBuilder::simpleDocument().build("/Root null /Root2 1 0 R").replace("/Root null", "/Nope null"),
         malformed(QStringLiteral("trailer thiếu /Root"))},
        {"root missing object", RawPdfBuilder::simpleDocument().build("/Root 40 0 R"), malformed(QStringLiteral("/Root không phải dict"))},
        {"root not dict", RawPdfBuilder::simpleDocument().build("/Root [1]"), malformed(QStringLiteral("/Root không phải dict"))},
        {"pages direct", noPages.build(), malformed(QStringLiteral("catalog thiếu /Pages"))},
        {"header of another object", badHeaderFile,
         malformed(QStringLiteral("object 2: header sai tại offset ") + QString::number(obj2))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The second parse in the message runs only when the comparison fails.
        EXPECT_EQ(parseError(c.bytes), c.error) << parseError(c.bytes).description().toStdString();
    }
}

TEST(PDFRawFile, FollowsRevisionsThroughPrev)
{
    RawPdfBuilder b = RawPdfBuilder::simpleDocument();
    b.object(5, "(old five)");
    b.object(6, "(old six)");
    const QByteArray v1 = b.build("/Info 6 0 R /ID [<01> <02>]");
    // Where the first revision's section starts, which is the value the second revision needs for
    // /Prev.
    const qsizetype x1 = startxrefOf(v1);

    // Revision 2: object 6 replaced, object 5 freed, /Prev back to revision 1.
    QByteArray v2 = appendRevision(v1, {{6, "(new six)"}},
                                   "<< /Size 7 /Root 1 0 R /Prev " + QByteArray::number(x1) + " >>");
    // Hand-add a free entry for 5 in the newest section.
    v2.replace("xref\n6 1\n", "xref\n5 1\n0000000000 00001 f \n6 1\n");
    // The free entry was inserted after the word xref, so neither the section start nor the offset
    // of the new object 6 has moved.
    const qsizetype x2 = v2.lastIndexOf("xref\n5 1");
    v2 = v2.left(v2.lastIndexOf("startxref")) + "startxref\n" + QByteArray::number(x2) + "\n%%EOF\n";

    const PDFRawFile file = parseOk(v2);
    EXPECT_EQ(file.lastXrefOffset(), x2);
    EXPECT_EQ(file.object(6).value()->string(), QByteArray("new six"));
    // Object 5 still has a live entry in revision 1, but the free entry in the newer section hides
    // it.
    EXPECT_FALSE(file.object(5).value().has_value());
    const auto live = file.liveObjectNumbers();
    EXPECT_EQ(std::count(live.begin(), live.end(), 5), 0);
    EXPECT_EQ(file.trailer().at("Prev"), PDFRawObject::makeInteger(x1)); // newest value of each key
    EXPECT_EQ(file.trailer().at("Info"), PDFRawObject::makeReference(6, 0)); // from the older section
    // The catalog, page tree and page exist only in revision 1, so this also shows that /Prev was
    // followed.
    EXPECT_EQ(file.pages().size(), 1u);

    // A /Prev that points back at a section already read ends the chain.
    QByteArray loop = appendRevision(v1,
                                     {{1, "<< /Type /Catalog /Pages 2 0 R >>"},
                                      {2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>"},
                                      {3, "<< /Type /Page /Parent 2 0 R >>"}},
                                     "<< /Size 7 /Root 1 0 R /Prev 0 >>");
    // The new section is about to name itself as /Prev, so the table of v1 is never reached. That
    // is why the revision carries its own copies of objects 1, 2 and 3.
    const qsizetype x3 = startxrefOf(loop);
    loop.replace("/Prev 0 >>", "/Prev " + QByteArray::number(x3) + " >>");
    loop = loop.left(loop.lastIndexOf("startxref")) + "startxref\n" + QByteArray::number(x3 + 0) + "\n%%EOF\n";
    // Offsets shift by the digits of x3 inside the trailer, which lies after the section start.
    auto looped = PDFRawFile::parse(loop);
    EXPECT_TRUE(looped.ok()) << looped.error().description().toStdString() << loop.mid(v1.size()).toStdString();

    // A /Prev that leads to something other than "xref" needs normalisation.
    QByteArray wrongPrev = appendRevision(v1, {{6, "(x)"}}, "<< /Size 7 /Root 1 0 R /Prev 9 >>");
    // Offset 9 is just past the header line "%PDF-1.4\n", where object 1 begins.
    EXPECT_EQ(parseError(wrongPrev).kind(), PDFRawError::Kind::needsNormalization);
}

TEST(PDFRawFile, XrefEntryRules)
{
    const QByteArray good = RawPdfBuilder::simpleDocument().build();
    // Real positions, padded to ten digits, so the hand-written table still leads to the objects.
    const QByteArray o1 = QByteArray::number(good.indexOf("1 0 obj")).rightJustified(10, '0');
    const QByteArray o2 = QByteArray::number(good.indexOf("2 0 obj")).rightJustified(10, '0');
    const QByteArray o3 = QByteArray::number(good.indexOf("3 0 obj")).rightJustified(10, '0');

    // Free layout, the same number twice (the second entry is not examined),
    // and a section with no subsection at all before the trailer.
    const PDFRawFile file = parseOk(withXrefBody(
        good, "0 4   " + o1 + " 0 f\r\n" + o1 + " 0 n " + o2 + " 0 n\n" + o3 + " 0 n\n1 1\n0 0 x\n"));
    // Entries are split by white space rather than by a fixed width of 20 bytes, and a generation
    // of one digit will do.
    EXPECT_EQ(file.pages().size(), 1u);
    EXPECT_TRUE(file.freedObjects().count(0));
    // The later entry "0 0 x" neither replaces the offset nor fails for its type letter, because
    // object 1 already has an entry. For a number not yet seen the x is an error, as the "odd
    // entry type" case shows.
    EXPECT_EQ(file.xrefEntries().at(1).offset, o1.toLongLong());

    QByteArray emptySection = good.left(good.lastIndexOf("xref\n0 ")) + "xref\ntrailer\n<< /Size 4 /Root 1 0 R >>\n";
    emptySection += "startxref\n" + QByteArray::number(good.lastIndexOf("xref\n0 ")) + "\n%%EOF\n";
    // Valid structure; the catalog is then not found.
    EXPECT_EQ(parseError(emptySection), malformed(QStringLiteral("/Root không phải dict")));

    RawPdfBuilder b = RawPdfBuilder::simpleDocument();
    const PDFRawFile noSize = parseOk(b.build().replace("/Size 4", "      "));
    // The number comes from /Size and not from the entries: objects 1 to 3 are present, yet
    // without the key the result is 0.
    EXPECT_EQ(noSize.maxObjectNumber(), 0);
}

TEST(PDFRawFile, SearchesStartxrefInTheLast2048Bytes)
{
    const QByteArray good = RawPdfBuilder::simpleDocument().build();
    // A second, later startxref wins; the first one is broken.
    QByteArray twice = good.left(good.lastIndexOf("startxref")) + "startxref\n99999999\n%%EOF\n"
        + "startxref\n" + QByteArray::number(startxrefOf(good)) + "\n%%EOF\n";
    EXPECT_TRUE(PDFRawFile::parse(twice).ok());
    // Padding keeps it just inside the window.
    QByteArray padded = good + QByteArray(2048 - 30, ' ');
    // The file ends in 20 bytes from "startxref" on: 10, then "187" and a newline, then 6 for the
    // end mark. With 2018 spaces the keyword starts 2038 bytes before the end, while the 2100
    // spaces of the refused case push it out.
    EXPECT_TRUE(PDFRawFile::parse(padded).ok());
}

TEST(PDFRawFile, ParsesValuesAndStreams)
{
    RawPdfBuilder b = RawPdfBuilder::simpleDocument();
    // Two integers followed by R make one element, while the 7 before +3 stays a number. Literal
    // strings come back in hex form.
    b.object(10, "[12 0 R 7 +3 -.5 (s) <41> /N true false null [1] << /K 1 >>]");
    // A negative generation cannot form a reference, so 12 and -1 are read as numbers and the R is
    // left as a stray token.
    b.object(11, "[12 -1 R]");
    b.object(12, "[12 0 Rx]");
    // A search for the keyword would run on into object 14, so getting exactly ABCD shows that the
    // length was used.
    b.object(13, "<< /Length 4 >>stream\r\nABCD");                       // no endstream, by length
    b.object(14, "<< /Length 4000 >>stream\nABCDEF\r\nendstream");          // length past the end
    b.object(15, "<< /Length 16 0 R >>stream\nXY\nendstream");               // length of a freed object
    b.object(17, "<< /Length 17 0 R >>stream\nSELF\nendstream");             // length pointing at itself
    b.object(18, "<< /Length 19 0 R >>stream\nLOOP\nendstream");             // lengths in a circle
    b.object(19, "<< /Length 18 0 R >>stream\nPOOL\nendstream");
    b.object(20, "<< /A 1 /A 2 >>");
    b.object(21, "<< /Length 22 0 R >>\nstream\nGOOD\nendstream");
    b.object(22, "4");
    // Objects 24 and 25, written after this one, contain no endstream that a search could find.
    b.object(23, "<< /Length 99999 >>stream\n");
    b.object(24, "nullx");
    b.object(25, "1 2");
    // Parsing succeeds although objects 11, 12, 23 and 24 are broken. Their errors appear when
    // each object is asked for.
    const PDFRawFile file = parseOk(b.build());

    const auto v10 = file.object(10).value().value();
    EXPECT_EQ(v10.serialized(), "[12 0 R 7 3 -0.5 <73> <41> /N true false null [1] << /K 1 >>]");
    EXPECT_TRUE(v10.array()[1].isInteger());
    EXPECT_TRUE(v10.array()[3].isReal());

    const struct {
        int num;
        QString error;
    } errors[] = {
        {11, QStringLiteral("token lạ tại offset ")},
        {12, QStringLiteral("token lạ tại offset ")},
        {24, QStringLiteral("token lạ tại offset ")},
        {23, QStringLiteral("stream không có endstream")},
    };
    for (const auto& e : errors) {
        auto r = file.object(e.num);
        ASSERT_FALSE(r.ok()) << e.num;
        EXPECT_TRUE(r.error().detail().startsWith(e.error)) << e.num << r.error().detail().toStdString();
    }
    // The offset in the message is that of the R.
    const qsizetype r11 = file.bytes().indexOf("12 -1 R") + 6;
    EXPECT_EQ(file.object(11).error().detail(), QStringLiteral("token lạ tại offset ") + QString::number(r11));

    EXPECT_EQ(file.object(13).value()->streamData(), QByteArray("ABCD"));
    // The fallback search for endstream also drops the line end before it, here both CR and LF.
    EXPECT_EQ(file.object(14).value()->streamData(), QByteArray("ABCDEF"));
    EXPECT_EQ(file.object(15).value()->streamData(), QByteArray("XY"));
    EXPECT_EQ(file.object(17).value()->streamData(), QByteArray("SELF"));
    EXPECT_EQ(file.object(18).value()->streamData(), QByteArray("LOOP"));
    // The last of two equal keys wins.
    EXPECT_EQ(file.object(20).value()->get("A")->integerValue(), 2);
    EXPECT_EQ(file.object(21).value()->streamData(), QByteArray("GOOD"));

    auto ranged = file.objectWithRange(22).value().value();
    // The range runs from the object number through endobj, without the newline after it.
    EXPECT_EQ(ranged.rawBytes.value(), QByteArray("22 0 obj\n4\nendobj"));
    auto noEnd = file.objectWithRange(25).value().value();
    EXPECT_EQ(noEnd.object, PDFRawObject::makeInteger(1));
    // After the value 1 comes a 2 instead of endobj. The value is still returned, but no end is
    // known, so there are no raw bytes.
    EXPECT_FALSE(noEnd.rawBytes.has_value());
}

TEST(PDFRawFile, HostileInputEndsInErrors)
{
    RawPdfBuilder b = RawPdfBuilder::simpleDocument();
    b.object(10, QByteArray(100000, '[') + QByteArray(100000, ']'));
    // Gives 25000 nested dictionaries that are never closed.
    b.object(11, QByteArray(50000, '<').replace("<<", "<</A ") + "");
    b.object(12, "<< /Length -5 >>stream\nAB\nendstream");
    const QByteArray bytes = b.build();
    const PDFRawFile file = parseOk(bytes);
    // Deep nesting must end in an error of its own rather than exhaust the stack.
    auto deep = file.object(10);
    ASSERT_FALSE(deep.ok());
    EXPECT_TRUE(deep.error().detail().startsWith(QStringLiteral("lồng quá sâu")));
    EXPECT_FALSE(file.object(11).ok());
    // A negative length is ignored and the data is found through endstream.
    EXPECT_EQ(file.object(12).value()->streamData(), QByteArray("AB"));

    // An entry offset outside the file is a bad header, not a crash.
    RawPdfBuilder c = RawPdfBuilder::simpleDocument();
    QByteArray outside = c.build();
    const QByteArray o3 = QByteArray::number(outside.indexOf("3 0 obj")).rightJustified(10, '0');
    // Ten digits replace ten digits, so nothing else moves. Object 3 is the page, so the page walk
    // needs it and the whole parse fails, unlike with the broken objects above, which no page
    // refers to.
    outside.replace(o3 + " 00000 n", "9999999999 00000 n");
    EXPECT_EQ(parseError(outside), malformed(QStringLiteral("object 3: header sai tại offset 9999999999")));

    // A page tree that loops back on itself ends.
    RawPdfBuilder loop;
    loop.object(1, "<< /Type /Catalog /Pages 2 0 R >>");
    loop.object(2, "<< /Type /Pages /Kids [3 0 R 2 0 R] >>");
    loop.object(3, "<< /Type /Pages /Kids [2 0 R 4 0 R] >>");
    loop.object(4, "<< /Type /Page >>");
    EXPECT_EQ(parseOk(loop.build()).pages().size(), 1u);

    // A tree deeper than 64 levels loses the pages below level 63.
    RawPdfBuilder deepTree;
    deepTree.object(1, "<< /Type /Catalog /Pages 2 0 R >>");
    // Object 2 is level 0, so page 80 would be at level 78 and is lost. Page 200 hangs from every
    // level and is counted once.
    for (int i = 2; i < 80; ++i)
        deepTree.object(i, "<< /Type /Pages /Kids [" + QByteArray::number(i + 1) + " 0 R 200 0 R] >>");
    deepTree.object(80, "<< /Type /Page >>");
    deepTree.object(200, "<< /Type /Page >>");
    EXPECT_EQ(parseOk(deepTree.build()).pages().size(), 1u);

    // Object numbers that overflow in a subsection are refused.
    const QByteArray good = RawPdfBuilder::simpleDocument().build();
    // The first entry takes the largest 64-bit number, so the second would need one beyond it.
    EXPECT_EQ(parseError(withXrefBody(good, "9223372036854775807 2\n0000000000 00000 n \n0000000000 00000 n \n")).kind(),
              PDFRawError::Kind::malformed);
}

// The third argument is the lowest position allowed. The backward search accepts a negative one as
// if it were 0, the forward search finds nothing with it, and an empty pattern is not found by
// either.
TEST(ByteSearch, FirstAndLast)
{
    const QByteArray data = "abcabc";
    EXPECT_EQ(lastIndexOfBytes(data, "abc", 0), 3);
    EXPECT_EQ(lastIndexOfBytes(data, "abc", -5), 3);
    EXPECT_EQ(lastIndexOfBytes(data, "abc", 4), std::nullopt);
    EXPECT_EQ(lastIndexOfBytes(data, "", 0), std::nullopt);
    EXPECT_EQ(firstIndexOfBytes(data, "abc", 1), 3);
    EXPECT_EQ(firstIndexOfBytes(data, "abc", -1), std::nullopt);
    EXPECT_EQ(firstIndexOfBytes(data, "x", 0), std::nullopt);
    EXPECT_EQ(firstIndexOfBytes(data, "", 0), std::nullopt);
}
