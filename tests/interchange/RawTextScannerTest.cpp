/*
 * Checks the reading and extending of PDF files as plain bytes. Most tests lay out a small file
 * with ByteLayout, close it with a cross-reference section and trailer, and turn the bytes into a
 * map from object number to offset with xrefOf. The readers then take an object number, the bytes
 * and that map, so the map has to be built again once a newer section is appended. Results are
 * compared with values worked out by hand, and input that cannot be read has to give an empty
 * result instead of a partial one.
 */
#include "RawTextFixtures.h"

#include "interchange/PDFFileAttachmentEmbedder.h"
#include "platform/core/Deflate.h"

#include <gtest/gtest.h>
#include <zlib.h>

using namespace davu;
using namespace davu::test;
using E = PDFFileAttachmentEmbedder;

namespace {

QByteArray zlibWrap(const QByteArray& data)
{
    QByteArray out("\x78\x9C", 2);
    out += Deflate::deflateRaw(data).value();
    // The checksum covers the uncompressed data and is stored with its high byte first, as zlib
    // requires. Each cast keeps the low eight bits of the shifted value, so 0x01020304 is appended
    // as 01 02 03 04.
    const quint32 a = Deflate::adler32(data);
    out += char(a >> 24);
    out += char(a >> 16);
    out += char(a >> 8);
    out += char(a);
    return out;
}

// A single-object file whose object 5 has the given body.
QByteArray oneObject(const QByteArray& body, const QByteArray& extraObjects = {})
{
    ByteLayout l;
    l.object(1, "<< /Type /Catalog >>");
    l.object(5, body);
    // The section may list just the objects that were laid down, so 12 joins the list together
    // with its body.
    std::vector<int> nums{1, 5};
    if (!extraObjects.isEmpty()) {
        l.object(12, extraObjects);
        nums.push_back(12);
    }
    // One more than the highest number used, 12; it stays 13 when that object is left out.
    l.section(nums, "<< /Size 13 /Root 1 0 R >>");
    return l.bytes;
}

} // namespace

TEST(RawTextScanner, TrailerIsReadFromTheLastStartxrefAlongThePrevChain)
{
    const QByteArray file = RawPdfBuilder::simpleDocument(1).build("/Info 2 0 R", 9);
    const auto t = E::readTrailer(file);
    ASSERT_TRUE(t);
    EXPECT_EQ(t->size, 9);
    EXPECT_EQ(t->rootNum, 1);
    const qsizetype sx = file.lastIndexOf("startxref");
    // Adding 10 skips the nine letters of startxref and its line break. The value is the offset of
    // the section just read, which a later update has to name as its own /Prev.
    EXPECT_EQ(t->prevStartxref, file.mid(sx + 10).split('\n').first().toLongLong());
    EXPECT_TRUE(t->dictText.startsWith("<<") && t->dictText.endsWith(">>"));

    // /Root and /Size may come from an older trailer; dictText stays the newest.
    ByteLayout l;
    l.object(1, "<< /Type /Catalog >>");
    const qsizetype first = l.section({1}, "<< /Size 4 /Root 1 0 R >>");
    l.object(2, "<< >>");
    // This trailer leaves out /Size and /Root, so the 4 expected below can only have come through
    // /Prev, and /Info shows that dictText was not swapped for the older dictionary.
    l.section({2}, "<< /Info 2 0 R /Prev " + QByteArray::number(first) + " >>");
    const auto chained = E::readTrailer(l.bytes);
    ASSERT_TRUE(chained);
    EXPECT_EQ(chained->size, 4);
    EXPECT_TRUE(chained->dictText.contains("/Info"));

    // In turn: no startxref at all, no digits after it, an offset too large for 64 bits, and a
    // trailer that names no /Root.
    for (const QByteArray& bad : {QByteArray("%PDF-1.4\nno trailer here\n"), QByteArray("startxref\n\n%%EOF"),
                                 QByteArray("startxref\n99999999999999999999999\n%%EOF"),
                                 QByteArray("xref\n0 1\n0000000000 65535 f \ntrailer\n<< /Size 1 >>\nstartxref\n0\n")})
        EXPECT_FALSE(E::readTrailer(bad)) << bad.constData();
}

TEST(RawTextScanner, SectionsParseByTheirLines)
{
    struct Case {
        const char* name;
        QByteArray text;
        std::map<int64_t, std::optional<int64_t>> expected; // empty: nothing
    };
    // A header "5 3" numbers the entries after it 5, 6 and 7. A free entry is kept with no offset,
    // which differs from a number that is missing. In the empty-line case the blank line stands
    // for object 1, so the next entry is object 2. A count of -2 takes no entries, and the line
    // after it is passed over until the header "4 1".
    const std::vector<Case> cases = {
        {"free and in-use entries", "xref\n5 3\n0000000000 65535 f \n0000000010 00000 n \n0000000017 00000 n \ntrailer",
         {{5, std::nullopt}, {6, 10}, {7, 17}}},
        {"CR LF line ends", "xref\r\n5 3\r\n0000000000 65535 f \r\n0000000010 00000 n \r\n0000000017 00000 n \r\ntrailer",
         {{5, std::nullopt}, {6, 10}, {7, 17}}},
        {"CR alone is one line", "xref\r5 1\r0000000010 00000 n \rtrailer", {}},
        {"an empty line uses up a number", "xref\n0 3\n0000000000 65535 f \n\n0000000030 00000 n \ntrailer",
         {{0, std::nullopt}, {2, 30}}},
        {"two subsections", "xref\n0 1\n0000000000 65535 f \n9 1\n0000000044 00000 n \ntrailer",
         {{0, std::nullopt}, {9, 44}}},
        {"whitespace before xref", " xref\n0 1\n0000000000 65535 f \ntrailer", {}},
        {"negative count", "xref\n3 -2\n0000000010 00000 n \n4 1\n0000000020 00000 n \ntrailer", {{4, 20}}},
    };
    for (const Case& c : cases) {
        const auto got = E::parseXrefSection(c.text, 0);
        // No entries expected means that the parser returns nothing at all, not an empty section,
        // so the checks below do not apply.
        if (c.expected.empty()) {
            EXPECT_FALSE(got) << c.name;
            continue;
        }
        ASSERT_TRUE(got) << c.name;
        EXPECT_EQ(*got, (E::XrefSection(c.expected.begin(), c.expected.end()))) << c.name;
    }
    // A start before the text or past its nine bytes is refused, not read.
    EXPECT_FALSE(E::parseXrefSection("xref\n0 1\n", -1));
    EXPECT_FALSE(E::parseXrefSection("xref\n0 1\n", 100));
}

TEST(RawTextScanner, NewestSectionWinsAndFreeEntriesHideOlderObjects)
{
    ByteLayout l;
    l.object(1, "<< /Type /Catalog >>").object(2, "(old two)").object(3, "(three)");
    const qsizetype a = l.section({1, 2, 3}, "<< /Size 4 /Root 1 0 R >>");
    l.object(2, "(new two)");
    // Each update names the section before it. Both bodies of object 2 remain in the bytes, and
    // the order of the walk alone decides which one counts.
    const qsizetype b = l.section({2}, "<< /Size 4 /Root 1 0 R /Prev " + QByteArray::number(a) + " >>");
    auto map = xrefOf(l.bytes);
    EXPECT_EQ(E::objectBody(2, l.bytes, map).value_or(""), "(new two)");
    EXPECT_EQ(E::objectBody(3, l.bytes, map).value_or(""), "(three)");

    // A later update deletes object 3: it must not come back.
    const qsizetype c = l.bytes.size();
    // Written by hand because it needs a free entry. The offset c was taken before the append, so
    // it points at this xref keyword, as startxref must.
    l.bytes += "xref\n3 1\n0000000000 00001 f \ntrailer\n<< /Size 4 /Root 1 0 R /Prev " + QByteArray::number(b)
        + " >>\nstartxref\n" + QByteArray::number(c) + "\n%%EOF\n";
    map = xrefOf(l.bytes);
    // The oldest section still lists object 3 as in use. If the free entry were merely skipped,
    // the walk along /Prev would pick that offset up again.
    EXPECT_EQ(map.count(3), 0u);
    EXPECT_EQ(map.count(2), 1u);

    // A /Prev that leads back to a section already read ends the walk.
    ByteLayout loop;
    loop.object(1, "<< /Type /Catalog >>");
    // Taken before the section is written, so its /Prev names its own start.
    const qsizetype self = loop.bytes.size();
    loop.section({1}, "<< /Size 2 /Root 1 0 R /Prev " + QByteArray::number(self) + " >>");
    EXPECT_EQ(xrefOf(loop.bytes).size(), 1u);
}

TEST(RawTextScanner, ObjectsAndStreamsAreCutAtTheRightBytes)
{
    // Data between CR LF pairs comes back exactly.
    QByteArray f = oneObject(QByteArray("<< /Length 10 >>\nstream\r\n0123456789\r\nendstream"));
    // The line break after stream and the one before endstream belong to the syntax, not to the
    // ten bytes of data.
    EXPECT_EQ(E::streamData(5, f, xrefOf(f)).value_or(""), "0123456789");
    // A short /Length wins over the endstream keyword.
    f = oneObject("<< /Length 4 >>\nstream\n0123456789\nendstream");
    EXPECT_EQ(E::streamData(5, f, xrefOf(f)).value_or(""), "0123");
    // An indirect /Length.
    f = oneObject("<< /Length 12 0 R >>\nstream\nabc\nendstream", "  34\n");
    EXPECT_EQ(E::streamLength("<< /Length 12 0 R >>", f, xrefOf(f)), 34);
    // Here the length is too long: 34 bytes from "abc" would run past endstream, so the data ends
    // at the keyword. A length that is too short, as above, is obeyed.
    EXPECT_EQ(E::streamData(5, f, xrefOf(f)).value_or(""), "abc");
    // The word "stream" inside a name does not open the data.
    f = oneObject("<< /Subtype /application#2Foctet#2Dstream >>\nstream\nxyz\nendstream");
    EXPECT_EQ(E::streamData(5, f, xrefOf(f)).value_or(""), "xyz");
    // Without /Length the data ends at endstream.
    f = oneObject("<< >>\nstream\nxyz\nendstream");
    EXPECT_EQ(E::streamData(5, f, xrefOf(f)).value_or(""), "xyz");
    // An empty stream reads as nothing; a plain object has no stream.
    f = oneObject("<< /Length 0 >>\nstream\n\nendstream");
    EXPECT_FALSE(E::streamData(5, f, xrefOf(f)));
    f = oneObject("<< /Type /Annot >>");
    EXPECT_FALSE(E::streamData(5, f, xrefOf(f)));
    // The body is still found, so the empty result above comes from the missing stream and not
    // from a failed lookup.
    EXPECT_EQ(E::objectBody(5, f, xrefOf(f)).value_or(""), "<< /Type /Annot >>");
}

TEST(RawTextScanner, StreamDataHoldingEndobjIsTakenWholeByItsLength)
{
    // The data holds endobj and endstream itself, so a search for either keyword would cut it
    // early; /Length is what carries the reader past them.
    const QByteArray pdf = "%PDF-1.4\n1 0 obj\n<< >>\nendobj\nstream\nendstream\nmore after endobj";
    ByteLayout l;
    l.object(1, "<< /Type /Catalog >>");
    l.object(5, "<< /Type /EmbeddedFile /Length " + QByteArray::number(pdf.size()) + " >>\nstream\n" + pdf
                    + "\nendstream");
    l.object(6, "(next)");
    l.section({1, 5, 6}, "<< /Size 7 /Root 1 0 R >>");
    const auto map = xrefOf(l.bytes);
    EXPECT_EQ(E::streamData(5, l.bytes, map).value_or(""), pdf);
    EXPECT_EQ(E::objectDictionary(5, l.bytes, map).value_or(""), "<< /Type /EmbeddedFile /Length "
                                                                      + QByteArray::number(pdf.size()) + " >>");
    // The object after the data is reached through its own offset, whatever keywords the data
    // before it contains.
    EXPECT_EQ(E::objectBody(6, l.bytes, map).value_or(""), "(next)");
}

TEST(RawTextScanner, OnlyFlateIsDecodedAndFailuresGiveNothing)
{
    const QByteArray text = QByteArray("hello flate ").repeated(50);
    const QByteArray z = zlibWrap(text);
    struct Case {
        QByteArray dict;
        QByteArray data;
        std::optional<QByteArray> expected;
    };
    // The same compressed bytes serve the accepted and the refused filters, so the dictionary
    // decides the result. A chain that starts with another filter is refused even though Flate is
    // in it, and data without a filter comes back as it is.
    const std::vector<Case> cases = {
        {"/Filter /FlateDecode", z, text},
        {"/Filter [ /FlateDecode ]", z, text},
        {"/Filter /Fl", z, text},
        {"/Filter /FlateDecode", "\x78\x9C garbage that is not deflate", std::nullopt},
        {"/Filter /ASCIIHexDecode", "414243>", std::nullopt},
        {"/Filter [/ASCII85Decode /FlateDecode]", z, std::nullopt},
        {"", "plain", QByteArray("plain")},
    };
    for (const Case& c : cases) {
        const QByteArray f = oneObject("<< " + c.dict + " /Length " + QByteArray::number(c.data.size())
                                       + " >>\nstream\n" + c.data + "\nendstream");
        EXPECT_EQ(E::streamData(5, f, xrefOf(f)), c.expected) << c.dict.constData();
    }
    // Two bytes cannot hold zlib's header and its four-byte checksum.
    EXPECT_FALSE(E::inflate("xy"));
}

TEST(RawTextScanner, InflateStopsAtItsCapInsteadOfExhaustingMemory)
{
    // 160 MiB of zeros deflate to about 160 KiB.
    z_stream s{};
    ASSERT_EQ(deflateInit(&s, 9), Z_OK);
    QByteArray out;
    // One block of 1 MiB is fed in 160 times, so the test never holds the full size itself.
    const QByteArray zeros(1 << 20, '\0');
    std::vector<unsigned char> buf(1 << 16);
    for (int i = 0; i < 160; ++i) {
        s.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(zeros.constData()));
        s.avail_in = uInt(zeros.size());
        // Finishing belongs to the last block alone; done earlier, it would end the stream before
        // all the zeros were in.
        const int flush = i == 159 ? Z_FINISH : Z_NO_FLUSH;
        // A full output buffer may mean that more is waiting, so deflate runs again until it
        // leaves room. By then the block is used up and, after the last one, the stream is
        // complete.
        do {
            s.next_out = buf.data();
            s.avail_out = uInt(buf.size());
            deflate(&s, flush);
            out.append(reinterpret_cast<const char*>(buf.data()), qsizetype(buf.size() - s.avail_out));
        } while (s.avail_out == 0);
    }
    deflateEnd(&s);
    // Shows that the input is small, so the refusal below is about the size of the output. The
    // stream is valid, and no partial data may be returned.
    EXPECT_LT(out.size(), 1 << 20);
    EXPECT_FALSE(E::inflate(out));
}

TEST(RawTextScanner, ValueReaders)
{
    EXPECT_EQ(E::refNumber("/Root", "<< /Size 9 /Root 1 0 R /Info 2 0 R >>"), 1);
    EXPECT_EQ(E::intValue("/Size", "<< /Size 9 /Root 1 0 R >>"), 9);
    // The reference has to follow the key directly; one inside an array does not count.
    EXPECT_FALSE(E::refNumber("/Annots", "<< /Annots [5 0 R] >>"));
    // Twenty nines do not fit in 64 bits and must give nothing, not a wrapped number.
    EXPECT_FALSE(E::intValue("/Size", "<< /Size 99999999999999999999 >>"));

    EXPECT_EQ(E::literalString("/T", "<< /T (a\\)b) >>"), QStringLiteral("a\\"));
    EXPECT_EQ(E::literalString("/T", "<< /T (x\\(y) >>"), QStringLiteral("x(y"));
    // C3 A9 is é in UTF-8; taken byte by byte it would give two characters.
    EXPECT_EQ(E::literalString("/T", "<< /T (caf\xC3\xA9) >>"), QStringLiteral("café"));
    EXPECT_FALSE(E::literalString("/T", "<< /T <41> >>"));

    EXPECT_EQ(E::textString("/UF", "<< /UF <FEFF00410042> >>"), QStringLiteral("AB"));
    // A missing last digit counts as 0, so 4A7 is read as 4A 70, "Jp". Without the leading FEFF
    // the bytes are not taken as UTF-16.
    EXPECT_EQ(E::textString("/UF", "<< /UF <4A7> >>"), QStringLiteral("Jp"));
    EXPECT_EQ(E::textString("/F", "<< /F (plain.txt) >>"), QStringLiteral("plain.txt"));
    EXPECT_FALSE(E::decodeHexString(""));
    EXPECT_FALSE(E::decodeHexString("FEFF00410")); // odd UTF-16 byte count

    EXPECT_EQ(E::embeddedFileNumber("<< /F (a) /EF << /F 13 0 R /UF 13 0 R >> >>"), 13);
    // The inner dictionary must stand in place; a reference to one is not followed.
    EXPECT_FALSE(E::embeddedFileNumber("<< /F (a) /EF 7 0 R >>"));

    struct RectCase {
        QByteArray text;
        std::optional<QRectF> expected;
    };
    // The first two numbers become the origin and the differences the size, with no sorting of
    // corners: 110 70 10 20 gives a width of 10 - 110 = -100. Callers have to expect negative
    // sizes.
    for (const RectCase& c : std::vector<RectCase>{{"/Rect [10 20 110 70]", QRectF(10, 20, 100, 50)},
                                                   {"/Rect [ 110 70 10 20 ]", QRectF(110, 70, -100, -50)},
                                                   {"/Rect [1.5 -2 3 4]", QRectF(1.5, -2, 1.5, 6)},
                                                   {"/Rect [10 20 110]", std::nullopt},
                                                   {"/Rect 5 0 R", std::nullopt}})
        EXPECT_EQ(E::parseRect(c.text), c.expected) << c.text.constData();

    EXPECT_EQ(E::captures("(\\d+) 0 R", "[1 0 R 22 0 R]"), QStringList({"1", "22"}));
    // A pattern that does not compile gives an empty list, the same as no match.
    EXPECT_TRUE(E::captures("(unclosed", "x").isEmpty());
}

TEST(RawTextScanner, PageTreeInDocumentOrderWithCyclesBounded)
{
    ByteLayout l;
    l.object(1, "<< /Type /Catalog /Pages 2 0 R >>");
    l.object(2, "<< /Type /Pages /Kids [ 3 0 R 6 0 R ] /Count 3 >>");
    l.object(3, "<< /Type /Pages /Kids [4 0 R 5 0 R] /Count 2 >>");
    l.object(4, "<< /Type /Page /Annots 40 0 R >>");
    l.object(5, "<< /Type /Page /Annots [5 0 R 6 0 R] >>");
    l.object(6, "<< /Type /Page >>");
    l.object(40, "[ 7 0 R 8 0 R ]");
    l.section({1, 2, 3, 4, 5, 6, 40}, "<< /Size 41 /Root 1 0 R >>");
    const auto map = xrefOf(l.bytes);
    // Depth first: node 3 yields pages 4 and 5 before its sibling 6 is reached.
    EXPECT_EQ(E::pageObjectNumbers(2, l.bytes, map), (std::vector<int64_t>{4, 5, 6}));
    // Page 4 refers to its array and page 5 holds it in place. Objects 7 and 8 do not exist in
    // this file, so the numbers are returned as written, without a lookup.
    EXPECT_EQ(E::annotNumbers(4, l.bytes, map), (std::vector<int64_t>{7, 8}));
    EXPECT_EQ(E::annotNumbers(5, l.bytes, map), (std::vector<int64_t>{5, 6}));
    EXPECT_TRUE(E::annotNumbers(6, l.bytes, map).empty());

    ByteLayout cyc;
    cyc.object(1, "<< /Type /Catalog /Pages 2 0 R >>");
    cyc.object(2, "<< /Type /Pages /Kids [3 0 R 2 0 R] >>");
    cyc.object(3, "<< /Type /Pages /Kids [2 0 R 4 0 R] >>");
    cyc.object(4, "<< /Type /Page >>");
    cyc.section({1, 2, 3, 4}, "<< /Size 5 /Root 1 0 R >>");
    // Node 2 lists itself and is listed by its child 3. Going back into it must neither loop nor
    // report page 4 twice.
    EXPECT_EQ(E::pageObjectNumbers(2, cyc.bytes, xrefOf(cyc.bytes)), (std::vector<int64_t>{4}));
}

TEST(RawTextScanner, OffsetsOutsideTheFileOrInsideAnotherObjectReadAsNothing)
{
    ByteLayout l;
    l.object(1, "<< /Type /Catalog >>");
    l.object(2, "(two)");
    l.section({1, 2}, "<< /Size 3 /Root 1 0 R >>");
    E::XrefMap map = xrefOf(l.bytes);
    map[7] = l.bytes.size() + 10;
    map[8] = -5;
    map[9] = l.offsets[1] + 4; // inside object 1's header, before its endobj
    EXPECT_FALSE(E::objectBody(7, l.bytes, map));
    EXPECT_FALSE(E::objectBody(8, l.bytes, map));
    EXPECT_TRUE(E::objectBody(9, l.bytes, map)); // no header of its own: read from the offset
    // Number 10 has no entry in the map, unlike the bad offsets above.
    EXPECT_FALSE(E::objectBody(10, l.bytes, map));

    // A header of another generation is not part of the body.
    QByteArray gen = l.bytes;
    // The offset is the size before the append, where the new header begins. The earlier offsets
    // stay valid because bytes are only added at the end.
    map[14] = gen.size();
    gen += "14 1 obj\n<< /Type /Page >>\nendobj\n";
    EXPECT_EQ(E::objectBody(14, gen, map), "<< /Type /Page >>");
}

TEST(RawTextScanner, AppendedObjectsAndTheUpdateTail)
{
    QByteArray out = "%PDF-1.4\n%%EOF";
    std::map<int64_t, int64_t> offsets;
    E::appendObject(7, "<< >>", out, offsets);
    EXPECT_EQ(out, "%PDF-1.4\n%%EOF\n7 0 obj\n<< >>\nendobj\n");
    // The text is 14 bytes long with no final line break; one is added first, so the header starts
    // at 15.
    EXPECT_EQ(offsets[7], 15);

    E::Trailer t{"<< /Size 10 /Root 1 0 R /Prev 500 >>", 10, 1, 900};
    QByteArray tail;
    std::map<int64_t, int64_t> two{{12, 100}, {13, 2000}};
    E::appendUpdateTail(tail, two, t, std::nullopt);
    // Neighbouring numbers still get a subsection each, and offsets are padded to ten digits. The
    // old /Prev 500 gives way to 900, the section the trailer came from, and startxref is 0
    // because tail was empty when the table was added.
    EXPECT_EQ(tail, "xref\n12 1\n0000000100 00000 n \n13 1\n0000002000 00000 n \n"
                    "trailer\n<< /Size 10 /Root 1 0 R   /Prev 900 >>\nstartxref\n0\n%%EOF\n");

    tail.clear();
    E::appendUpdateTail(tail, two, E::Trailer{"<< /Root 1 0 R >>", 10, 1, 900}, 14);
    // With no /Size in the dictionary the given 14, one above object 13, is added; the 10 held in
    // the Trailer is not used. Below, an existing /Size is replaced where it stands.
    EXPECT_TRUE(tail.contains("trailer\n<< /Root 1 0 R  /Size 14  /Prev 900 >>")) << tail.constData();
    tail.clear();
    E::appendUpdateTail(tail, two, t, 14);
    EXPECT_TRUE(tail.contains("<< /Size 14 /Root 1 0 R   /Prev 900 >>")) << tail.constData();
}
