/*
 * Checks the bytes an incremental update appends to a PDF, and the zlib compression its new
 * streams use. The writer gets both a parsed file and raw bytes, objects are queued under old or
 * new numbers, and finish returns the given bytes followed by the new bodies, cross-reference
 * table and trailer. The results are compared as text, parsed again, or handed to qpdf and mutool.
 */
#include "RawPdfBuilder.h"
#include "pdfraw/FlateEncoder.h"
#include "pdfraw/PDFIncrementalWriter.h"
#include "support/ExternalTools.h"
#include "support/PdfFixtureBuilder.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <zlib.h>

using namespace davu;
using davu::test::RawPdfBuilder;
using davu::test::parseOk;

namespace {

// A cross-reference entry is exactly 20 bytes, so that readers can seek straight to the one they
// need. Hence the zero padding and the space before the line feed: entry(17, 2) starts with
// "0000000017 00002 n".
QByteArray entry(qsizetype offset, int gen)
{
    return QByteArray::number(offset).rightJustified(10, '0') + " " + QByteArray::number(gen).rightJustified(5, '0')
        + " n \n";
}

// Runs an outside checker on the bytes: its exit code and everything it printed.
std::pair<int, QString> checkWith(const QString& tool, const QStringList& argsBeforeFile, const QByteArray& pdf,
                                  const QStringList& argsAfterFile = {})
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("in.pdf"));
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(pdf);
    f.close();
    // Relative output names such as out.pnm land in the temporary directory and are removed with
    // it.
    const test::ToolRun run = test::runTool(tool, argsBeforeFile + QStringList{path} + argsAfterFile,
                                            {.workingDirectory = dir.path()});
    return {run.exitCode, QString::fromUtf8(run.out)};
}

} // namespace

TEST(PDFIncrementalWriter, WritesTheUpdateByteForByte)
{
    RawPdfBuilder b = RawPdfBuilder::simpleDocument(); // objects 1..3
    for (int i = 4; i < 10; ++i)
        b.object(i, "(o" + QByteArray::number(i) + ")");
    const QByteArray original = b.build("/Info 9 0 R /ID [(ab) <CD>] /Extra 1");
    const PDFRawFile file = parseOk(original);
    ASSERT_EQ(file.maxObjectNumber(), 9);

    PDFIncrementalWriter writer(file, original);
    EXPECT_EQ(writer.nextObjectNumber, 10);
    // Queued as 4 then 3, but written in number order.
    writer.replaceObject(PDFRawObject::makeInteger(44), 4);
    writer.replaceObject(PDFRawObject::makeInteger(33), 3);
    EXPECT_EQ(writer.addObject(PDFRawObject::makeName("Ten")), 10);
    EXPECT_EQ(writer.addObject(PDFRawObject::makeReal(0.25)), 11);
    const QByteArray out = writer.finish();

    // The old bytes must not move, or the offsets in the earlier table that /Prev leads to would
    // be wrong.
    ASSERT_TRUE(out.startsWith(original));
    const qsizetype base = original.size();
    QByteArray expected;
    // Offsets count from the start of the whole file, and each is taken before its body is
    // appended.
    const qsizetype o3 = base + expected.size();
    expected += "3 0 obj\n33\nendobj\n";
    const qsizetype o4 = base + expected.size();
    expected += "4 0 obj\n44\nendobj\n";
    const qsizetype o10 = base + expected.size();
    expected += "10 0 obj\n/Ten\nendobj\n";
    const qsizetype o11 = base + expected.size();
    expected += "11 0 obj\n0.25\nendobj\n";
    const qsizetype xref = base + expected.size();
    // Consecutive numbers share a subsection headed by the first number and the count: 3 and 4
    // give "3 2", and the gap before 10 starts a new one.
    expected += "xref\n3 2\n" + entry(o3, 0) + entry(o4, 0) + "10 2\n" + entry(o10, 0) + entry(o11, 0);
    // /Extra is not carried over. /Size is the highest number plus one, 11 + 1, and strings come
    // out in hex, so (ab) becomes <6162>.
    expected += "trailer\n<< /ID [<6162> <CD>] /Info 9 0 R /Prev " + QByteArray::number(file.lastXrefOffset())
        + " /Root 1 0 R /Size 12 >>\nstartxref\n" + QByteArray::number(xref) + "\n%%EOF\n";
    EXPECT_EQ(out.mid(base).toStdString(), expected.toStdString());

    const PDFRawFile reread = parseOk(out);
    EXPECT_EQ(reread.object(3).value().value(), PDFRawObject::makeInteger(33));
    EXPECT_EQ(reread.object(11).value().value(), PDFRawObject::makeReal(0.25));
    EXPECT_EQ(reread.maxObjectNumber(), 11);
    EXPECT_TRUE(reread.pages().empty()); // the page object 3 became an integer
}

TEST(PDFIncrementalWriter, EdgeCasesOfTheUpdate)
{
    const QByteArray original = RawPdfBuilder::simpleDocument().build();
    const PDFRawFile file = parseOk(original);

    // Nothing queued: the original bytes exactly.
    EXPECT_EQ(PDFIncrementalWriter(file, original).finish(), original);

    // Line end before the first object only when the data does not end in LF.
    const QByteArray noLf = original.chopped(1);
    {
        PDFIncrementalWriter w(file, noLf);
        w.addObject(PDFRawObject());
        // The document has three objects, so the new one is 4. The line feed keeps its header off
        // the line before it.
        EXPECT_EQ(w.finish().mid(noLf.size(), 8), QByteArray("\n4 0 obj"));
    }
    {
        const QByteArray crlf = noLf + "\r\n";
        PDFIncrementalWriter w(file, crlf);
        w.addObject(PDFRawObject());
        EXPECT_EQ(w.finish().mid(crlf.size(), 7), QByteArray("4 0 obj"));
    }

    // A trailer without /Info and /ID gives only /Prev, /Root and /Size;
    // replacing one number twice keeps the later body only.
    {
        PDFIncrementalWriter w(file, original);
        w.replaceObject(PDFRawObject::makeInteger(1), 2);
        w.replaceObject(PDFRawObject::makeInteger(2), 2);
        const QByteArray out = w.finish();
        // This is a substring count that would also match "12 0 obj", but the numbers here stop at
        // 3.
        EXPECT_EQ(out.count("2 0 obj"), 2); // the original and one new body
        EXPECT_TRUE(out.contains("2 0 obj\n2\nendobj\n"));
        EXPECT_TRUE(out.contains("trailer\n<< /Prev " + QByteArray::number(file.lastXrefOffset())
                                 + " /Root 1 0 R /Size 4 >>"));
    }
}

TEST(PDFIncrementalWriter, KeepsGenerationsAndNeverReusesNumbers)
{
    RawPdfBuilder b = RawPdfBuilder::simpleDocument();
    b.object(5, "(gen two)", 2);
    b.object(9, "(high)");
    // /Size says 4 although the table lists objects up to 9.
    const QByteArray original = b.build({}, 4);
    const PDFRawFile file = parseOk(original);
    ASSERT_EQ(file.maxObjectNumber(), 3);

    PDFIncrementalWriter w(file, original);
    // The parsed maximum follows /Size, 4 - 1 = 3, but new numbers must start above the whole
    // table. Counting from 4 would hand out 5 and then 9 again.
    EXPECT_EQ(w.nextObjectNumber, 10);
    w.replaceObject(PDFRawObject::makeString("x"), 5);
    w.setObject(20, PDFRawObject::makeInteger(1)); // above the counter
    const QByteArray out = w.finish();
    EXPECT_TRUE(out.contains("5 2 obj\n<78>\nendobj\n"));
    // The original holds "5 2 obj" too, so the last match is the new body.
    const qsizetype at = out.lastIndexOf("5 2 obj");
    EXPECT_TRUE(out.contains("5 1\n" + entry(at, 2)));
    EXPECT_TRUE(out.contains("/Size 21 >>"));

    const PDFRawFile reread = parseOk(out);
    EXPECT_EQ(reread.object(5).value()->string(), QByteArray("x"));
    // Object 9 is not in the new table, so it is found through /Prev.
    EXPECT_EQ(reread.object(9).value()->string(), QByteArray("high"));
}

TEST(FlateEncoder, ZlibStreamsAndAdler32)
{
    // Header 78 9C, an empty final block 03 00, then the checksum 1 in big-endian order. The
    // length is passed because the literal holds zero bytes.
    EXPECT_EQ(zlibCompress(QByteArray()).value(), QByteArray("\x78\x9C\x03\x00\x00\x00\x00\x01", 8));
    EXPECT_EQ(adler32(QByteArray()), 1u);
    EXPECT_EQ(adler32("Wikipedia"), 0x11E60398u);

    QByteArray big;
    // The bytes run from 0 to 250, so some are negative in a signed char, and their sum passes
    // Adler-32's modulus 65521 many times. The largest product, 199999 * 7919, still fits a 32-bit
    // int.
    for (int i = 0; i < 200000; ++i)
        big.append(char((i * 7919) % 251));
    for (const QByteArray& input : {QByteArray("a"), QByteArray("hello hello hello hello"), big}) {
        const QByteArray z = zlibCompress(input).value();
        EXPECT_EQ(z.left(2), QByteArray("\x78\x9C"));
        uLongf outLen = uLongf(input.size());
        QByteArray back(input.size(), '\0');
        ASSERT_EQ(uncompress(reinterpret_cast<Bytef*>(back.data()), &outLen,
                             reinterpret_cast<const Bytef*>(z.constData()), uLong(z.size())), Z_OK);
        EXPECT_EQ(back, input);
        // The :: picks zlib's own function as the reference; its call with a null buffer returns
        // the starting value 1.
        const uLong reference = ::adler32(::adler32(0, nullptr, 0), reinterpret_cast<const Bytef*>(input.constData()),
                                          uInt(input.size()));
        EXPECT_EQ(adler32(input), uint32_t(reference));
    }

    PDFRawDictionary dict{{"Filter", PDFRawObject::makeName("ASCIIHexDecode")},
                          {"DecodeParms", PDFRawObject::makeInteger(1)}};
    // The caller's /Filter is overwritten to match the data, while /DecodeParms passes through
    // unchanged.
    const PDFRawObject s = PDFIncrementalWriter::flateStream("q Q", dict);
    EXPECT_EQ(s.get("Filter")->name(), "FlateDecode");
    EXPECT_EQ(s.get("DecodeParms")->integerValue(), 1);
    EXPECT_EQ(s.streamData(), zlibCompress("q Q").value());
}

TEST(PDFIncrementalWriter, UpdatesPassOutsideCheckers)
{
    davu::test::FixturePage page;
    page.lines = {QStringLiteral("Original text")};
    const QByteArray original = davu::test::PdfFixtureBuilder().addPage(page).addPages(1).build();
    const PDFRawFile file = parseOk(original);
    ASSERT_EQ(file.pages().size(), 2u);

    // Add a red square drawn by a new compressed stream after the page's own
    // content, and a new font resource name: what the page editors do.
    PDFIncrementalWriter w(file, original);
    // The number is known at once, so the page can refer to the stream before finish runs.
    const int64_t extra = w.addObject(PDFIncrementalWriter::flateStream("q 1 0 0 rg 100 100 200 200 re f Q\n", {}));
    PDFRawDictionary pageDict = file.pages().front().dict;
    PDFRawArray contents;
    // This refers into pageDict, so the value must be copied to contents before insert_or_assign
    // replaces it. An array is extended rather than nested.
    const PDFRawObject& old = pageDict.at("Contents");
    if (old.isArray())
        contents = old.array();
    else
        contents.push_back(old);
    contents.push_back(PDFRawObject::makeReference(extra, 0));
    pageDict.insert_or_assign("Contents", PDFRawObject::makeArray(contents));
    // Keeping the page's own number leaves the page tree's reference to it valid.
    w.replaceObject(PDFRawObject::makeDictionary(pageDict), file.pages().front().objNum);
    const QByteArray updated = w.finish();

    DAVU_REQUIRE_TOOLS("qpdf", "mutool");
    const auto [qpdfExit, qpdfOut] = checkWith(QStringLiteral("qpdf"), {QStringLiteral("--check")}, updated);
    EXPECT_EQ(qpdfExit, 0) << qpdfOut.toStdString();
    EXPECT_FALSE(qpdfOut.contains(QStringLiteral("WARNING"))) << qpdfOut.toStdString();

    // mutool takes the page number after the file name, which is what argsAfterFile is for.
    const auto [drawExit, drawOut] =
        checkWith(QStringLiteral("mutool"),
                  {QStringLiteral("draw"), QStringLiteral("-q"), QStringLiteral("-o"), QStringLiteral("out.pnm"),
                   QStringLiteral("-r"), QStringLiteral("36")},
                  updated, {QStringLiteral("1")});
    EXPECT_EQ(drawExit, 0) << drawOut.toStdString();
    EXPECT_FALSE(drawOut.contains(QStringLiteral("error"))) << drawOut.toStdString();
}
