#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <QFile>
#include <QTemporaryDir>
#include <QRegularExpression>

#include "platform/pdf/PdfAnnotation.h"
#include "platform/pdf/PdfDocument.h"
#include "platform/pdf/PdfPage.h"
#include "platform/pdf/PdfObject.h"
#include "platform/pdf/base/PdfUpdateFaults.h"
#include "support/DamagedPdf.h"
#include "support/ExternalTools.h"
#include "support/PdfjsReader.h"
#include "support/FileBytes.h"

#include <QtEndian>

#include <optional>

using namespace davu;
using namespace davu::test;

namespace {

QByteArray fixture(const char* name)
{
    QFile file(QStringLiteral(DAVU_SOURCE_DIR "/tests/platform/damaged/") + QLatin1String(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The first page's object as mutool reads it in `bytes`, as `mutool show`
// prints it; empty where it finds no first page.
QString mutoolFirstPage(const QByteArray& bytes)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("saved.pdf"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return {};
    file.write(bytes);
    file.close();
    const QString mutool = findTool(QStringLiteral("mutool"));
    const QString pages = QString::fromLatin1(runTool(mutool, {QStringLiteral("show"), path, QStringLiteral("pages")}).out);
    const QRegularExpressionMatch first = QRegularExpression(QStringLiteral("page 1 = (\\d+) ")).match(pages);
    return first.hasMatch() ? QString::fromLatin1(runTool(mutool, {QStringLiteral("show"), path, first.captured(1)}).out)
                            : QString();
}

// Pages "A" to "D": the first node's /Count says 2 but it holds "A", "B"
// and "C"; "D" follows it. Readers show A, B, D.
QByteArray kidsBeyondCount()
{
    QList<QByteArray> bodies{"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R 11 0 R] /Count 3 >>",
                             "<< /Type /Pages /Parent 2 0 R /Kids [4 0 R 5 0 R 6 0 R] /Count 2 >>"};
    const QByteArray font = "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>";
    // 4..6: pages under the node, 7..10: contents, 11: the last page, 12: font.
    for (int n = 0; n < 3; ++n)
        bodies.append("<< /Type /Page /Parent 3 0 R /MediaBox [0 0 300 400] /Resources << /Font << /F1 12 0 R >> >> "
                      "/Contents "
                      + QByteArray::number(7 + n) + " 0 R >>");
    for (const char* text : {"A", "B", "C", "D"})
        bodies.append(rawStream(QByteArray("BT /F1 24 Tf 50 200 Td (") + text + ") Tj ET"));
    bodies.append("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 400] /Resources << /Font << /F1 12 0 R >> >> "
                  "/Contents 10 0 R >>");
    bodies.append(font);
    return rawObjectsPdf(bodies);
}

// Two places of the tree name one page object.
QByteArray pageListedTwice()
{
    return rawObjectsPdf({"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R 3 0 R] /Count 2 >>",
                          "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 400] /Resources << /Font << /F1 5 0 R >> >> "
                          "/Contents 4 0 R >>",
                          rawStream("BT /F1 24 Tf 50 200 Td (Twice) Tj ET"),
                          "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"});
}

// One page, its object kept in an object stream whose Flate data stops
// zlib right after the stream's header (flateStoppingAfter): MuPDF reads no
// object of the stream; Poppler reads on and shows the page.
QByteArray pageInObjectStreamPastABadDistance()
{
    return objectStreamDamagedAfterItsHeader(
        {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
         "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 400] /Resources << /Font << /F1 5 0 R >> >> /Contents 4 0 R "
         ">>",
         rawStream("BT /F1 24 Tf 50 200 Td (Kept) Tj ET"), "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"},
        {3});
}

// One row of a cross-reference stream whose /W is [1 4 1].
void xrefRow(QByteArray& rows, int type, quint32 field, quint8 index)
{
    rows += char(type);
    for (int shift = 24; shift >= 0; shift -= 8)
        rows += char((field >> shift) & 0xff);
    rows += char(index);
}

// Pages "One", "Two", "Three" whose tree and page objects sit in an object
// stream; the table sends the first page's contents to the second's
// object. MuPDF opens it as it stands and rebuilds its table by scanning
// only once it draws the first page.
QByteArray objectStreamTreeFirstContentsMisplaced()
{
    const QList<QByteArray> packed{"<< /Type /Pages /Kids [3 0 R 4 0 R 5 0 R] /Count 3 >>",
                                   "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 400] /Resources << /Font << /F1 9 "
                                   "0 R >> >> /Contents 6 0 R >>",
                                   "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 400] /Resources << /Font << /F1 9 "
                                   "0 R >> >> /Contents 7 0 R >>",
                                   "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 400] /Resources << /Font << /F1 9 "
                                   "0 R >> >> /Contents 8 0 R >>"};
    QByteArray header;
    QByteArray objects;
    for (qsizetype i = 0; i < packed.size(); ++i) {
        header += QByteArray::number(i + 2) + " " + QByteArray::number(objects.size()) + " ";
        objects += packed[i] + "\n";
    }
    QByteArray out = "%PDF-1.7\n";
    QList<qsizetype> offsets(11, 0);
    const auto object = [&](int num, const QByteArray& body) {
        offsets[num] = out.size();
        out += QByteArray::number(num) + " 0 obj\n" + body + "\nendobj\n";
    };
    object(1, "<< /Type /Catalog /Pages 2 0 R >>");
    const char* words[] = {"One", "Two", "Three"};
    for (int i = 0; i < 3; ++i)
        object(6 + i, rawStream(QByteArray("BT /F1 24 Tf 50 200 Td (") + words[i] + ") Tj ET"));
    object(9, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
    object(10, rawStream(header + objects, "/Type /ObjStm /N 4 /First " + QByteArray::number(header.size())));
    QByteArray entries;
    const auto entry = [&entries](int type, quint32 field, quint8 index) { xrefRow(entries, type, field, index); };
    const qsizetype xref = out.size();
    entry(0, 0, 255);
    entry(1, quint32(offsets[1]), 0);
    for (int num = 2; num <= 5; ++num)
        entry(2, 10, quint8(num - 2));
    entry(1, quint32(offsets[7]), 0); // the damage: object 6 sent to object 7
    for (int num = 7; num <= 10; ++num)
        entry(1, quint32(offsets[num]), 0);
    entry(1, quint32(xref), 0);
    out += "11 0 obj\n" + rawStream(entries, "/Type /XRef /Size 12 /W [1 4 1] /Root 1 0 R") + "\nendobj\n";
    out += "startxref\n" + QByteArray::number(xref) + "\n%%EOF\n";
    return out;
}

// Pages "One", "Two", "Three"; the second and third page objects sit in
// object stream 11, whose header names it 10, an object of object stream
// 12 placed before it. MuPDF opens the file by its table and rebuilds the
// table only when a lookup first meets that header.
QByteArray objectStreamHeaderNamesAnotherObject()
{
    const QByteArray page = "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 400] /Resources << /Font << /F1 9 0 R "
                            ">> >> /Contents ";
    const auto packedStream = [](const QList<QPair<int, QByteArray>>& packed) {
        QByteArray header;
        QByteArray objects;
        for (const auto& [num, body] : packed) {
            header += QByteArray::number(num) + " " + QByteArray::number(objects.size()) + " ";
            objects += body + "\n";
        }
        return rawStream(header + objects, "/Type /ObjStm /N " + QByteArray::number(packed.size()) + " /First "
                                               + QByteArray::number(header.size()));
    };
    QByteArray out = "%PDF-1.7\n%\xE2\xE3\xCF\xD3\n";
    QList<qsizetype> offsets(14, 0);
    const auto object = [&](int num, const QByteArray& body, int named) {
        offsets[num] = out.size();
        out += QByteArray::number(named) + " 0 obj\n" + body + "\nendobj\n";
    };
    object(1, "<< /Type /Catalog /Pages 2 0 R >>", 1);
    object(2, "<< /Type /Pages /Kids [3 0 R 4 0 R 5 0 R] /Count 3 >>", 2);
    object(3, page + "6 0 R >>", 3);
    const char* words[] = {"One", "Two", "Three"};
    for (int i = 0; i < 3; ++i)
        object(6 + i, rawStream(QByteArray("BT /F1 24 Tf 50 200 Td (") + words[i] + ") Tj ET"), 6 + i);
    object(9, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>", 9);
    object(12, packedStream({{10, "<< /D [3 0 R /XYZ 0 400 null] >>"}}), 12);
    object(11, packedStream({{4, page + "7 0 R >>"}, {5, page + "8 0 R >>"}}), 10); // the damage
    QByteArray entries;
    const auto entry = [&entries](int type, quint32 field, quint8 index) { xrefRow(entries, type, field, index); };
    const qsizetype xref = out.size();
    entry(0, 0, 255);
    for (int num = 1; num <= 12; ++num) {
        if (num == 4 || num == 5)
            entry(2, 11, quint8(num - 4));
        else if (num == 10)
            entry(2, 12, 0);
        else
            entry(1, quint32(offsets[num]), 0);
    }
    entry(1, quint32(xref), 0);
    out += "13 0 obj\n" + rawStream(entries, "/Type /XRef /Size 14 /W [1 4 1] /Root 1 0 R") + "\nendobj\n";
    out += "startxref\n" + QByteArray::number(xref) + "\n%%EOF\n";
    return out;
}

// Pages "One" and "Two", and `fillers` small dictionaries the catalog
// lists, those in object streams of 100, found through a cross-reference
// stream whose field widths no reader takes: every reader rebuilds the
// table, and an update lists every object.
QByteArray manyObjectsBehindABrokenSection(int fillers)
{
    constexpr int first = 8; // the first filler's number
    const int streams = (fillers + 99) / 100;
    const int xrefNumber = first + fillers + streams;
    QByteArray out = "%PDF-1.7\n%\xE2\xE3\xCF\xD3\n";
    QList<qsizetype> offsets(xrefNumber + 1, 0);
    const auto object = [&](int num, const QByteArray& body) {
        offsets[num] = out.size();
        out += QByteArray::number(num) + " 0 obj\n" + body + "\nendobj\n";
    };
    QByteArray listed;
    for (int i = 0; i < fillers; ++i)
        listed += QByteArray::number(first + i) + " 0 R ";
    object(1, "<< /Type /Catalog /Pages 2 0 R /Fillers [" + listed + "] >>");
    object(2, "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>");
    for (int i = 0; i < 2; ++i)
        object(3 + i, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 400] /Resources << /Font << /F1 7 0 R >> >> "
                      "/Contents "
                          + QByteArray::number(5 + i) + " 0 R >>");
    object(5, rawStream("BT /F1 24 Tf 50 200 Td (One) Tj ET"));
    object(6, rawStream("BT /F1 24 Tf 50 200 Td (Two) Tj ET"));
    object(7, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
    for (int s = 0; s < streams; ++s) {
        QByteArray header;
        QByteArray objects;
        const int from = first + s * 100;
        const int to = std::min(first + fillers, from + 100);
        for (int num = from; num < to; ++num) {
            header += QByteArray::number(num) + " " + QByteArray::number(objects.size()) + " ";
            objects += "<< /Filler " + QByteArray::number(num) + " >>\n";
        }
        object(first + fillers + s, rawStream(header + objects, "/Type /ObjStm /N " + QByteArray::number(to - from)
                                                                    + " /First " + QByteArray::number(header.size())));
    }
    QByteArray entries;
    const auto entry = [&entries](int type, quint32 field, quint8 index) { xrefRow(entries, type, field, index); };
    const qsizetype xref = out.size();
    entry(0, 0, 255);
    for (int num = 1; num < xrefNumber; ++num) {
        if (num >= first && num < first + fillers)
            entry(2, quint32(first + fillers + (num - first) / 100), quint8((num - first) % 100));
        else
            entry(1, quint32(offsets[num]), 0);
    }
    entry(1, quint32(xref), 0);
    // The damage: rows laid out as /W [1 4 1] says they are [1 9 1].
    out += QByteArray::number(xrefNumber) + " 0 obj\n"
           + rawStream(entries, "/Type /XRef /Size " + QByteArray::number(xrefNumber + 1) + " /W [1 9 1] /Root 1 0 R")
           + "\nendobj\nstartxref\n" + QByteArray::number(xref) + "\n%%EOF\n";
    return out;
}

// Pages "One" and "Two" through a table that parses, but whose row for
// the tree's root points past the end of the file: every reader rebuilds
// the table. `row` is that row's offset field, as the file holds it.
QByteArray tableWithARowPastTheEnd(const QByteArray& row)
{
    QByteArray out = "%PDF-1.4\n";
    QList<qsizetype> offsets(9, 0);
    const auto object = [&](int num, const QByteArray& body) {
        offsets[num] = out.size();
        out += QByteArray::number(num) + " 0 obj\n" + body + "\nendobj\n";
    };
    object(1, "<< /Type /Catalog /Pages 2 0 R >>");
    object(2, "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>");
    for (int i = 0; i < 2; ++i)
        object(3 + i, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 400] /Resources << /Font << /F1 6 0 R >> >> "
                      "/Contents "
                          + QByteArray::number(7 + i) + " 0 R >>");
    object(5, "<< /Producer (a test) >>");
    object(6, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
    object(7, rawStream("BT /F1 24 Tf 50 200 Td (One) Tj ET"));
    object(8, rawStream("BT /F1 24 Tf 50 200 Td (Two) Tj ET"));
    const qsizetype xref = out.size();
    out += "xref\n0 9\n0000000000 65535 f \n";
    for (int num = 1; num < 9; ++num)
        out += (num == 2 ? row : QByteArray::number(offsets[num]).rightJustified(10, '0')) + " 00000 n \n";
    out += "trailer\n<< /Size 9 /Root 1 0 R /Info 5 0 R >>\nstartxref\n" + QByteArray::number(xref) + "\n%%EOF\n";
    return out;
}

// The warnings and errors qpdf --check names (without the file's name).
QStringList qpdfComplaints(const QString& path)
{
    const ToolRun run = runTool(findTool(QStringLiteral("qpdf")), {QStringLiteral("--check"), path});
    QStringList found;
    for (QString line : QString::fromUtf8(run.out).split(QLatin1Char('\n'))) {
        if (line.contains(QStringLiteral("WARNING")) || line.contains(QStringLiteral("ERROR")))
            found.append(line.replace(path, QStringLiteral("FILE")).simplified());
    }
    return found;
}

struct DamagedCase {
    const char* name;
    QByteArray bytes;
};

QList<DamagedCase> damagedCases()
{
    return {
        {"first page unreadable", fixture("damaged-3-pages-first-unreadable.pdf")},
        {"stream length refers to itself", fixture("stream-length-refers-to-itself.pdf")},
        {"self length from the pdf.js corpus", fixture("pdfjs-poppler-91414-0-53.pdf")},
        // Found by the writer's fuzzer (tools/fuzz-pdfwrite.sh).
        {"a stale page tree after the end, found only by a repair",
         fixture("unreferenced-object-at-wrong-offset-stale-tree-after-eof.pdf")},
        {"an /Encrypt entry naming an object that is not there",
         fixture("encrypt-entry-names-missing-object-first-page-unreadable.pdf")},
        {"the tree's root is its own parent", fixture("pages-root-is-its-own-parent-first-page-unreadable.pdf")},
        {"a node listed twice", fixture("node-listed-twice-its-only-page-unreadable.pdf")},
        {"a catalog whose pages have no kids", fixture("catalog-pages-without-kids-or-count.pdf")},
        {"kids holding the debris of a reference", fixture("kids-with-debris-of-a-reference.pdf")},
        {"a /Count over one page no file of its size could hold", fixture("count-10-over-one-page.pdf")},
        {"a /Count over one page, the tree in an object stream", fixture("count-10-over-one-page-objstm.pdf")},
        {"objects a rebuilt table loses", fixture("damaged-3-pages-qpdf-recovers.pdf")},
        {"a stream length that is negative", fixture("stream-length-negative.pdf")},
        {"a manual whose /Kids entries are damaged", fixture("damaged-kids-36-pages.pdf")},
        {"every object after a damaged string lost to MuPDF", fixture("damaged-string-swallows-every-page.pdf")},
        {"a node holding more kids than its /Count", kidsBeyondCount()},
        {"one page listed twice", pageListedTwice()},
        {"a page in an object stream MuPDF's inflate stops in", pageInObjectStreamPastABadDistance()},
        {"pages in an object stream, its last object past a flipped bit",
         fixture("pages-in-object-stream-last-object-past-flate-damage.pdf")},
        {"page object line flipped", threePagePdf(PdfDamage::pageObjLineFlipped)},
        {"kids entry flipped", threePagePdf(PdfDamage::kidsEntryFlipped)},
        {"page type flipped", threePagePdf(PdfDamage::pageTypeFlipped)},
        {"count too large", threePagePdf(PdfDamage::countTooLarge)},
        {"cut at last page", threePagePdf(PdfDamage::cutAtLastPage)},
        {"an object stream whose header names another object", objectStreamHeaderNamesAnotherObject()},
    };
}

int pagesIn(const QByteArray& bytes)
{
    PdfResult<PdfDocument> reopened = PdfDocument::openData(bytes);
    return reopened.ok() ? reopened.value().pageCount() : -1;
}

int pagesIn(const QString& path)
{
    PdfResult<PdfDocument> reopened = PdfDocument::openFile(path);
    return reopened.ok() ? reopened.value().pageCount() : -1;
}

// A file MuPDF opens without rebuilding its table, whose tree holds two
// nodes with kids that do not parse: 5, read leniently, and 6, whose pages
// would put page 5 (object 9) out of its place. Reading page 1's annotation,
// whose row is a few bytes off, makes MuPDF rebuild the table: it takes a
// copy of 6 that parses, in the middle of a line, and the table's completion
// sends 6 back where the file's own table names it. The document then reads
// 6 as one page nothing can be read of, as on opening; a reader of an update
// that names 6 there reads it leniently.
QByteArray kidEnteredAfterALaterRepair()
{
    const QByteArray leaf = "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 400] >>";
    QByteArray bytes = rawObjectsPdf({
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R 4 0 R 5 0 R 6 0 R 9 0 R] /Count 5 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 400] /Annots [10 0 R] >>",
        leaf,
        "<< /Count 1 /Kids [ 7 0 R 5) 0 R ] /Parent 2 0 R /Type /Pages >>",
        "<< /Count 2 /Kids [ 8 0 R 99 0 R 5) 0 R ] /Parent 2 0 R /Type /Pages >>",
        "<< /Type /Page /Parent 5 0 R /MediaBox [0 0 300 400] >>",
        "<< /Type /Page /Parent 6 0 R /MediaBox [0 0 300 400] >>",
        leaf,
        "<< /Type /Annot /Subtype /Square /Rect [10 10 50 50] /P 3 0 R >>\nendobj "
        "6 0 obj << /Count 2 /Kids [8 0 R 99 0 R] /Parent 2 0 R /Type /Pages >>",
    });
    const qsizetype table = bytes.mid(bytes.lastIndexOf("startxref\n") + 10).split('\n').first().toLongLong();
    const qsizetype row = table + QByteArray("xref\n0 11\n").size() + 20 * 10;
    bytes.replace(row, 10, QByteArray::number(bytes.mid(row, 10).toLongLong() + 3).rightJustified(10, '0'));
    return bytes;
}

// `bytes` put into `input` and opened from there; nothing where either
// fails or the document does not count as damaged.
std::optional<PdfDocument> openedDamaged(const QString& input, const QByteArray& bytes)
{
    if (!putFileBytes(input, bytes))
        return std::nullopt;
    PdfResult<PdfDocument> opened = PdfDocument::openFile(input);
    if (!opened.ok() || !opened.value().isDamaged())
        return std::nullopt;
    return opened.value();
}

} // namespace

// Writing, cloning and snapshotting a damaged document read it and nothing
// else: the open document keeps every page it counts, and whatever is written
// holds that many pages too (a page nothing is left of is written blank), or
// the write fails. Both for a document read from a file and from bytes.
TEST(PdfDamagedWrite, WritesNeverChangeTheOpenDocumentNorDropPages)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    int n = 0;
    for (const DamagedCase& c : damagedCases()) {
        ASSERT_FALSE(c.bytes.isEmpty()) << c.name;
        const QString path = dir.filePath(QStringLiteral("case-%1.pdf").arg(++n));
        {
            QFile out(path);
            ASSERT_TRUE(out.open(QIODevice::WriteOnly));
            out.write(c.bytes);
        }
        for (bool fromFile : {true, false}) {
            const QString what = QString::fromLatin1(c.name) + (fromFile ? QStringLiteral(" (file)") : QStringLiteral(" (bytes)"));
            PdfResult<PdfDocument> opened = fromFile ? PdfDocument::openFile(path) : PdfDocument::openData(c.bytes);
            if (!opened.ok())
                continue; // refusing a file is fine; changing it is not
            const PdfDocument doc = opened.value();
            const int pages = doc.pageCount();

            PdfResult<QByteArray> data = doc.writeToData();
            EXPECT_EQ(doc.pageCount(), pages) << what.toStdString();
            if (data.ok())
                EXPECT_EQ(pagesIn(data.value()), pages) << what.toStdString();

            PdfResult<PdfDocument> copy = doc.clone();
            EXPECT_EQ(doc.pageCount(), pages) << what.toStdString();
            if (copy.ok()) {
                EXPECT_EQ(copy.value().pageCount(), pages) << what.toStdString();
                // An unchanged file's copy reads it again, as the document did.
                if (fromFile)
                    EXPECT_EQ(copy.value().unreadablePages(), doc.unreadablePages()) << what.toStdString();
            }

            // Saved twice, as a user presses Ctrl+S twice: the second save
            // is no shorter than the first.
            const QString saved = dir.filePath(QStringLiteral("saved.pdf"));
            for (int round = 0; round < 2; ++round) {
                QFile::remove(saved);
                const PdfResult<PdfWritten> written = doc.writeToFile(saved);
                EXPECT_EQ(doc.pageCount(), pages) << what.toStdString() << " round " << round;
                if (written.ok())
                    EXPECT_EQ(pagesIn(saved), pages) << what.toStdString() << " round " << round;
                else
                    EXPECT_FALSE(QFile::exists(saved)) << what.toStdString();
            }
            for (int i = 0; i < pages; ++i)
                (void)doc.page(i); // still readable as far as it was
        }
    }
}

// pdf.js's PDFBOX-4352-0.pdf: its trailer's /Encrypt names an object that
// does not parse, so nothing in it is encrypted as readers read it. Saved
// and copied with a change, it opens in qpdf (which does not open the file
// itself) as one page without protection, the page's content (64 bytes no
// reader can inflate) kept as the file stores it. A write that comes out
// protected otherwise than the document still fails (PdfProtectedWriteTest,
// PdfEncryptedWriteTest).
TEST(PdfDamagedWrite, AnEncryptionDictionaryThatDoesNotParseProtectsNothing)
{
    DAVU_REQUIRE_TOOLS("qpdf");
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("pdfbox-4352.pdf"));
    const QByteArray stored = fixture("pdfjs-pdfbox-4352-0.pdf");
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_GT(file.write(stored), 0);
    }
    const QByteArray content = stored.mid(stored.indexOf("stream\n", stored.indexOf("4 0 obj")) + 7, 64);
    PdfResult<PdfDocument> opened = PdfDocument::openFile(path);
    ASSERT_TRUE(opened.ok());
    const PdfDocument doc = opened.value();
    EXPECT_FALSE(doc.isEncrypted());
    ASSERT_EQ(doc.pageCount(), 1);

    // Unchanged, the file is written as it is; changed, the update's
    // trailer names no protection, and readers that stop at the file's own
    // read the file through it.
    PdfPage page = doc.page(0);
    PdfAnnotation square = PdfAnnotation::create(QStringLiteral("Square"), QRectF(10, 10, 40, 20));
    ASSERT_TRUE(page.addAnnotation(square).ok());
    const QString copy = dir.filePath(QStringLiteral("copy.pdf"));
    const PdfResult<QByteArray> data = doc.writeToData();
    ASSERT_TRUE(data.ok()) << data.error().message.toStdString();
    ASSERT_TRUE(doc.writeToFile(copy).ok());
    const PdfResult<PdfWritten> saved = doc.writeToFile(path);
    ASSERT_TRUE(saved.ok()) << saved.error().message.toStdString();
    EXPECT_TRUE(saved.value().appended);
    EXPECT_TRUE(data.value().startsWith(stored));
    for (const QString& written : {path, copy}) {
        SCOPED_TRACE(written.toStdString());
        const ToolRun pages = runTool(QStringLiteral("qpdf"), {QStringLiteral("--show-npages"), written});
        // Read (with warnings where it meets the file's damage).
        EXPECT_TRUE(pages.exitCode == 0 || pages.exitCode == 3) << pages.out.constData();
        EXPECT_TRUE(pages.out.startsWith("1\n") || pages.out.contains("\n1\n")) << pages.out.constData();
        QFile file(written);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        EXPECT_TRUE(bytes.startsWith(stored));
        EXPECT_TRUE(bytes.contains(content));
        EXPECT_FALSE(bytes.mid(stored.size()).contains("/Encrypt"));
        PdfResult<PdfDocument> reopened = PdfDocument::openFile(written);
        ASSERT_TRUE(reopened.ok());
        EXPECT_FALSE(reopened.value().isEncrypted());
        ASSERT_EQ(reopened.value().pageCount(), 1);
        EXPECT_EQ(reopened.value().page(0).mediaBox(), QRectF(0, 0, 200, 50));
        EXPECT_TRUE(reopened.value().unreadablePages().isEmpty());
        EXPECT_EQ(reopened.value().page(0).annotations().size(), 1);
    }
}

// A damaged file is appended to, not written anew: its bytes stay as they
// are and only what changed follows them, so every other reader reads each
// page it read before exactly as before, and no page is written empty or
// refused for being unreadable. A file that opens cleanly is written whole,
// holding what the document showed. Saved again, the same.
TEST(PdfDamagedWrite, DamagedFilesAreAppendedToAndReadAsBefore)
{
    DAVU_REQUIRE_TOOLS("pdftotext", "pdfinfo");
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const auto popplerPages = [](const QString& path) {
        const ToolRun info = runTool(QStringLiteral("pdfinfo"), {path});
        const qsizetype at = info.out.indexOf("Pages:");
        return at < 0 ? -1 : info.out.mid(at + 6, info.out.indexOf('\n', at) - at - 6).trimmed().toInt();
    };
    for (const DamagedCase& c : damagedCases()) {
        SCOPED_TRACE(c.name);
        const QString input = dir.filePath(QStringLiteral("input.pdf"));
        QFile::remove(input);
        {
            QFile file(input);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            ASSERT_EQ(file.write(c.bytes), c.bytes.size());
        }
        PdfResult<PdfDocument> opened = PdfDocument::openFile(input);
        ASSERT_TRUE(opened.ok());
        const PdfDocument doc = opened.value();
        const int shown = doc.pageCount();
        if (shown == 0)
            continue; // nothing to show, nor to change
        QStringList ours;
        for (const PdfPage& page : doc.pages())
            ours.append(page.isNull() ? QString() : page.string().simplified());
        int marked = 0;
        while (marked < shown && !doc.isReadablePage(marked))
            ++marked;
        const int readers = popplerPages(input);
        const QStringList poppler = popplerPageTexts(input, std::max(readers, 0));
        PdfWriteOptions refusing;
        refusing.lostPages = PdfLostPages::refused;
        for (int round = 0; round < 2; ++round) {
            SCOPED_TRACE(round == 0 ? "with a square" : "saved again without it");
            PdfPage page = marked < shown ? doc.page(marked) : PdfPage();
            PdfAnnotation square = PdfAnnotation::create(QStringLiteral("Square"), QRectF(10, 10, 40, 40));
            if (round == 0 && !page.isNull())
                ASSERT_TRUE(page.addAnnotation(square).ok());
            const QString path = dir.filePath(QStringLiteral("saved.pdf"));
            QFile::remove(path);
            const PdfResult<PdfWritten> written = doc.writeToFile(path, refusing);
            if (round == 0 && !page.isNull())
                page.removeAnnotation(square);
            ASSERT_TRUE(written.ok()) << written.error().message.toStdString();
            EXPECT_TRUE(written.value().emptiedPages.isEmpty());
            PdfResult<PdfDocument> saved = PdfDocument::openFile(path);
            ASSERT_TRUE(saved.ok());
            ASSERT_EQ(saved.value().pageCount(), shown);
            if (written.value().appended) {
                QFile file(path);
                ASSERT_TRUE(file.open(QIODevice::ReadOnly));
                EXPECT_TRUE(file.readAll().startsWith(c.bytes));
                // Where Poppler read the file, it reads the same pages (once:
                // the second save writes what the first did, without the
                // square); a page it read nothing of, where a stream's /Length
                // led it astray, may read as the document showed it (the
                // update carries such a stream with its true length).
                if (readers > 0 && round == 0) {
                    EXPECT_EQ(popplerPages(path), readers);
                    const QStringList now = popplerPageTexts(path, readers);
                    ASSERT_EQ(now.size(), poppler.size());
                    for (qsizetype i = 0; i < now.size(); ++i)
                        EXPECT_TRUE(now[i] == poppler[i] || (poppler[i].isEmpty() && now[i] == ours.value(i)))
                            << "page " << i + 1 << ": " << now[i].toStdString() << " / " << poppler[i].toStdString();
                }
            } else {
                QStringList texts;
                for (const PdfPage& p : saved.value().pages())
                    texts.append(p.isNull() ? QString() : p.string().simplified());
                EXPECT_EQ(texts, ours);
            }
            if (marked < shown) {
                int squares = 0;
                for (const PdfAnnotation& a : saved.value().page(marked).annotations())
                    squares += a.type() == QLatin1String("Square");
                EXPECT_EQ(squares, round == 0 ? 1 : 0);
            }
        }
    }
}

// One answer for a page's place: the page at a place is a page exactly when
// the document can read it, and such a page names that place as its own
// (the first one, for a page object the tree lists twice).
TEST(PdfDamagedWrite, PagesAndTheirPlacesAgree)
{
    for (const DamagedCase& c : damagedCases()) {
        SCOPED_TRACE(c.name);
        PdfResult<PdfDocument> opened = PdfDocument::openData(c.bytes);
        if (!opened.ok())
            continue;
        const PdfDocument doc = opened.value();
        const QList<int> unreadable = doc.unreadablePages();
        const QList<PdfPage> all = doc.pages();
        ASSERT_EQ(all.size(), doc.pageCount());
        for (int i = 0; i < doc.pageCount(); ++i) {
            const bool readable = doc.isReadablePage(i);
            EXPECT_EQ(readable, !unreadable.contains(i)) << "page " << i + 1;
            EXPECT_EQ(doc.page(i).isNull(), !readable) << "page " << i + 1;
            EXPECT_EQ(all[i].isNull(), !readable) << "page " << i + 1;
            // A page object the tree lists twice names its first place.
            if (readable) {
                EXPECT_EQ(doc.page(i).index(), all.indexOf(all[i])) << "page " << i + 1;
            }
        }
    }
}

// A damaged file's pages come in the order of its page tree, as Poppler reads
// them, where MuPDF's rebuilt reading would swap two runs of pages
// (R-intro with one bit flipped: 78-83 and 103-108).
TEST(PdfDamagedWrite, PagesComeInTheOrderOfTheFilesTree)
{
    DAVU_REQUIRE_TOOLS("pdftotext");
    const QString path = QStringLiteral(DAVU_SOURCE_DIR "/tests/platform/damaged/damaged-rintro-pages-reordered.pdf");
    PdfResult<PdfDocument> opened = PdfDocument::openFile(path);
    ASSERT_TRUE(opened.ok());
    const PdfDocument doc = opened.value();
    ASSERT_EQ(doc.pageCount(), 113);
    EXPECT_TRUE(doc.isDamaged());
    const QStringList poppler = popplerPageTexts(path, doc.pageCount());
    const auto words = [](const QString& text) {
        const QStringList list = text.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
        return QSet<QString>(list.begin(), list.end());
    };
    for (int i = 72; i < doc.pageCount(); ++i) {
        if (!doc.isReadablePage(i))
            continue;
        const QSet<QString> ours = words(doc.page(i).string());
        const QSet<QString> theirs = words(poppler.value(i));
        if (ours.isEmpty() && theirs.isEmpty())
            continue;
        const double shared = double(QSet<QString>(ours).intersect(theirs).size()) / (ours | theirs).size();
        EXPECT_GT(shared, 0.6) << "page " << i + 1;
    }
}

// A whole write of a damaged document (a copy with its numbers kept) takes
// the objects it cannot read as empty in the document and leaves the objects
// of object streams it loaded marked as such; its next save still appends
// exactly what the user changed: no reader loses a page to the objects taken
// as empty, and the annotation is there.
TEST(PdfDamagedWrite, AWholeCopyLeavesTheNextSaveAsTheFileHoldsIt)
{
    DAVU_REQUIRE_TOOLS("pdftotext");
    const QString path =
        QStringLiteral(DAVU_SOURCE_DIR "/tests/platform/damaged/damaged-rints-page-69-given-another-page.pdf");
    PdfResult<PdfDocument> opened = PdfDocument::openFile(path);
    ASSERT_TRUE(opened.ok());
    const PdfDocument doc = opened.value();
    PdfWriteOptions kept;
    kept.keepObjectNumbers = true;
    ASSERT_TRUE(doc.writeToData(kept).ok());
    ASSERT_TRUE(doc.page(0).addAnnotation(PdfAnnotation::create(QStringLiteral("Square"), QRectF(10, 10, 40, 40))).ok());
    QTemporaryDir dir;
    const QString saved = dir.filePath(QStringLiteral("saved.pdf"));
    const PdfResult<PdfWritten> written = doc.writeToFile(saved);
    ASSERT_TRUE(written.ok()) << written.error().message.toStdString();
    EXPECT_TRUE(written.value().appended);
    PdfResult<PdfDocument> again = PdfDocument::openFile(saved);
    ASSERT_TRUE(again.ok());
    EXPECT_EQ(again.value().page(0).annotations().size(), 1);
    const QStringList before = popplerPageTexts(path, doc.pageCount());
    const QStringList after = popplerPageTexts(saved, doc.pageCount());
    for (int i = 0; i < doc.pageCount(); ++i)
        EXPECT_TRUE(after.value(i) == before.value(i)) << "page " << i + 1;
}

// A file whose cross-reference stream MuPDF cannot read (field widths out
// of range) and rebuilds by scanning: MuPDF's writer would follow it with a
// table, after which Poppler reads a damaged file's object streams no more.
// The update's section is a stream, as the file's is, and lists every
// object: readers need nothing of the file's broken section.
TEST(PdfDamagedWrite, AnUpdateFollowsAFilesCrossReferenceStreamWithOne)
{
    DAVU_REQUIRE_TOOLS("mutool", "pdftotext");
    QByteArray bytes = fixture("count-10-over-one-page-objstm.pdf");
    ASSERT_TRUE(bytes.contains("/W [1 4 2]"));
    bytes.replace("/W [1 4 2]", "/W [1 9 2]");
    PdfResult<PdfDocument> opened = PdfDocument::openData(bytes);
    ASSERT_TRUE(opened.ok());
    const PdfDocument doc = opened.value();
    ASSERT_TRUE(doc.isDamaged());
    ASSERT_TRUE(doc.page(0).addAnnotation(PdfAnnotation::create(QStringLiteral("Square"), QRectF(10, 10, 40, 40))).ok());
    const PdfResult<QByteArray> saved = doc.writeToData();
    ASSERT_TRUE(saved.ok()) << saved.error().message.toStdString();
    ASSERT_TRUE(saved.value().startsWith(bytes));
    const QByteArray& out = saved.value();
    const qsizetype section = out.mid(out.lastIndexOf("startxref") + 9, 24).simplified().split(' ').value(0).toLongLong();
    const QByteArray dictionary = out.mid(section, out.indexOf("stream", section) - section);
    EXPECT_TRUE(section > bytes.size() && dictionary.contains(" obj") && dictionary.contains("/XRef"))
        << dictionary.left(80).toStdString();
    EXPECT_EQ(PdfDocument::openData(out).value().page(0).annotations().size(), 1);
    EXPECT_FALSE(dictionary.contains("/Prev"));
    EXPECT_TRUE(mutoolFirstPage(out).contains(QLatin1String("/Annots")));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("saved.pdf"));
    ASSERT_TRUE(putFileBytes(path, out));
    const ToolRun poppler = runTool(QStringLiteral("pdfinfo"), {path}, ToolRunOptions{ToolChannels::Separate});
    EXPECT_EQ(poppler.exitCode, 0);
    EXPECT_FALSE(poppler.err.contains("rror")) << poppler.err.constData();
}

// A startxref that points past the first byte of the header of the file's
// cross-reference stream ("11 0 obj"): the update's /Prev names that
// section where it starts, not a shorter number inside its header ("1 0
// obj" parses too, and names the object stream's number: MuPDF then read
// the written file without its pages and refused the save). Poppler and
// qpdf, which find no trailer in the file, open what the save wrote.
TEST(PdfDamagedWrite, AnUpdateNamesTheSectionBeforeItByItsFirstByte)
{
    DAVU_REQUIRE_TOOLS("pdfinfo");
    QByteArray file = fixture("xref-stream-bytes-after-its-end.pdf");
    file.truncate(file.indexOf("%%EOF\n") + 6);
    const qsizetype section = file.indexOf("\n11 0 obj\n<< /Type /XRef") + 1;
    ASSERT_GT(section, 0);
    ASSERT_TRUE(file.contains("startxref\n690\n") && section == 690);
    QTemporaryDir dir;
    for (const int past : {2, 3, 4, 5}) {
        SCOPED_TRACE(past);
        const QByteArray bytes =
            QByteArray(file).replace("startxref\n690\n", "startxref\n" + QByteArray::number(section + past) + '\n');
        const std::optional<PdfDocument> doc = openedDamaged(dir.filePath(QStringLiteral("input.pdf")), bytes);
        ASSERT_TRUE(doc);
        ASSERT_TRUE(
            doc->page(0).addAnnotation(PdfAnnotation::create(QStringLiteral("Square"), QRectF(10, 10, 40, 40))).ok());
        const QString path = dir.filePath(QStringLiteral("saved.pdf"));
        QFile::remove(path);
        const PdfResult<PdfWritten> written = doc->writeToFile(path);
        ASSERT_TRUE(written.ok()) << written.error().message.toStdString();
        const QByteArray out = fileBytes(path);
        ASSERT_TRUE(out.startsWith(bytes));
        static const QRegularExpression prev(QStringLiteral("/Prev\\s+(\\d+)"));
        const QRegularExpressionMatch named = prev.match(QString::fromLatin1(out.mid(bytes.size())));
        ASSERT_TRUE(named.hasMatch());
        EXPECT_EQ(named.captured(1).toLongLong(), section);
        EXPECT_EQ(PdfDocument::openFile(path).value().page(0).annotations().size(), 1);
        EXPECT_EQ(pagesIn(path), 3);
        const ToolRun poppler = runTool(QStringLiteral("pdfinfo"), {path}, ToolRunOptions{ToolChannels::Separate});
        EXPECT_TRUE(poppler.out.contains("Pages:") && poppler.out.simplified().contains("Pages: 3"))
            << poppler.err.constData();
    }
}

// Page 14's contents (object 26) of a file MuPDF repairs keep a right
// /Length, but a flipped bit took their "endstream": MuPDF, measuring,
// reads on into page 15's, Poppler reads the page by its /Length through
// the file's table. A save leaves that stream as the file holds it (only a
// /Length that runs past the stream's end is carried, with the stream's
// true length), so Poppler reads every page but the one it alone reads
// otherwise as before.
TEST(PdfDamagedWrite, AStreamWhoseEndKeywordIsDamagedIsLeftAsTheFileHoldsIt)
{
    DAVU_REQUIRE_TOOLS("pdftotext");
    QFile source(
        QStringLiteral(DAVU_SOURCE_DIR "/tests/platform/page-listed-twice/qpdf-xref-compressed-in-compressed.pdf"));
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    const QByteArray bytes = source.readAll();
    ASSERT_TRUE(bytes.contains("(Potato 13) Tj\nET\nendstre\xa7m"));
    QTemporaryDir dir;
    const std::optional<PdfDocument> doc = openedDamaged(dir.filePath(QStringLiteral("input.pdf")), bytes);
    ASSERT_TRUE(doc);
    const QStringList before = popplerPageTexts(dir.filePath(QStringLiteral("input.pdf")), doc->pageCount());
    ASSERT_EQ(before.value(13), QStringLiteral("Potato 13"));
    ASSERT_TRUE(
        doc->page(0).addAnnotation(PdfAnnotation::create(QStringLiteral("Square"), QRectF(10, 10, 40, 40))).ok());
    const QString path = dir.filePath(QStringLiteral("saved.pdf"));
    const PdfResult<PdfWritten> written = doc->writeToFile(path);
    ASSERT_TRUE(written.ok()) << written.error().message.toStdString();
    EXPECT_TRUE(written.value().appended);
    const QStringList after = popplerPageTexts(path, doc->pageCount());
    ASSERT_EQ(after.size(), before.size());
    EXPECT_EQ(after.value(13), before.value(13));
}

// The object stream holding the catalog and the page tree has a /Length
// 20 bytes past its "endstream", and startxref names no section: the
// update lists every object. An object stream is not carried with its true
// length (its objects' rows name it where the file holds it, and readers
// read nothing past the end of its Flate data): carried, its objects lost
// their rows and the save was refused. Poppler, which cannot open the
// input, reads both pages of what the save wrote.
TEST(PdfDamagedWrite, AnObjectStreamWhoseLengthRunsPastItsEndStaysWhereTheFileHoldsIt)
{
    DAVU_REQUIRE_TOOLS("pdftotext");
    const QByteArray bytes = fixture("object-stream-length-past-its-end.pdf");
    ASSERT_TRUE(bytes.contains("/Type /ObjStm /Length 208 "));
    QTemporaryDir dir;
    const std::optional<PdfDocument> doc = openedDamaged(dir.filePath(QStringLiteral("input.pdf")), bytes);
    ASSERT_TRUE(doc);
    ASSERT_EQ(doc->pageCount(), 2);
    ASSERT_TRUE(
        doc->page(0).addAnnotation(PdfAnnotation::create(QStringLiteral("Square"), QRectF(10, 10, 40, 40))).ok());
    const QString path = dir.filePath(QStringLiteral("saved.pdf"));
    const PdfResult<PdfWritten> written = doc->writeToFile(path);
    ASSERT_TRUE(written.ok()) << written.error().message.toStdString();
    EXPECT_TRUE(written.value().appended);
    EXPECT_EQ(PdfDocument::openFile(path).value().page(0).annotations().size(), 1);
    EXPECT_EQ(popplerPageTexts(path, 2), (QStringList{QStringLiteral("Page 1"), QStringLiteral("Page 2")}));
}

// The section of every object an update to a file with object streams
// and a broken cross-reference stream ends with is itself a stream, no
// larger than the change needs: a few thousand rows take a few hundred
// bytes, not a few kilobytes. Every reader reads the saved file's pages
// (MuPDF as it read the file's; Poppler and pdf.js read none of those), the
// square added. A table that parses but sends readers past the end of the
// file is no section to follow either: the update lists every object, and
// qpdf, which otherwise rebuilds the file's table, reads the saved file
// without a complaint.
TEST(PdfDamagedWrite, AnUpdatesSectionOfEveryObjectIsSmallAndEveryReaderReadsIt)
{
    DAVU_REQUIRE_TOOLS("mutool", "pdftotext", "pdfinfo", "qpdf");
    const struct {
        const char* name;
        QByteArray bytes;
        qsizetype mostAppended; // -1: not asked
        bool stream;            // the file's section, and so the update's, is a stream
        bool qpdfClean;         // qpdf --check finds nothing in the saved file
    } cases[] = {
        {"30 objects in an object stream", manyObjectsBehindABrokenSection(30), -1, true, false},
        {"3000 objects in object streams", manyObjectsBehindABrokenSection(3000), 2000, true, false},
        {"a row past the end of the file", tableWithARowPastTheEnd("0000099999"), -1, false, true},
        {"a row too long, past the end of the file", tableWithARowPastTheEnd("0007777777770000130"), -1, false,
         true},
    };
    const PdfjsReader pdfjsReader;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString input = dir.filePath(QStringLiteral("input.pdf"));
        const QString path = dir.filePath(QStringLiteral("saved.pdf"));
        const std::optional<PdfDocument> opened = openedDamaged(input, c.bytes);
        ASSERT_TRUE(opened);
        const PdfDocument doc = *opened;
        const int pages = doc.pageCount();
        ASSERT_TRUE(doc.page(0).addAnnotation(PdfAnnotation::create(QStringLiteral("Square"), QRectF(10, 10, 40, 40))).ok());
        const PdfResult<PdfWritten> written = doc.writeToFile(path);
        ASSERT_TRUE(written.ok()) << written.error().message.toStdString();
        const QByteArray out = fileBytes(path);
        ASSERT_TRUE(out.startsWith(c.bytes));
        const qsizetype section = out.mid(out.lastIndexOf("startxref") + 9, 24).simplified().split(' ').value(0).toLongLong();
        const QByteArray dictionary =
            c.stream ? out.mid(section, out.indexOf("stream", section) - section) : out.mid(section);
        EXPECT_TRUE(section > c.bytes.size() && dictionary.contains(c.stream ? "/XRef" : "trailer")
                    && !dictionary.contains("/Prev"))
            << dictionary.left(120).toStdString();
        if (c.mostAppended >= 0) {
            EXPECT_LE(out.size() - c.bytes.size(), c.mostAppended) << "bytes appended";
        }
        // Poppler, MuPDF, qpdf and pdf.js.
        const ToolRun info = runTool(QStringLiteral("pdfinfo"), {path}, ToolRunOptions{ToolChannels::Separate});
        EXPECT_EQ(info.exitCode, 0);
        EXPECT_FALSE(info.err.contains("rror")) << info.err.constData();
        EXPECT_EQ(popplerPageTexts(path, pages), (QStringList{QStringLiteral("One"), QStringLiteral("Two")}));
        EXPECT_TRUE(mutoolFirstPage(out).contains(QLatin1String("/Annots")));
        const auto mutoolText = [](const QString& file) {
            return runTool(findTool(QStringLiteral("mutool")),
                           {QStringLiteral("draw"), QStringLiteral("-q"), QStringLiteral("-F"), QStringLiteral("txt"),
                            QStringLiteral("-o"), QStringLiteral("-"), file},
                           ToolRunOptions{ToolChannels::Separate})
                .out;
        };
        EXPECT_EQ(mutoolText(path), mutoolText(input));
        const QStringList before = qpdfComplaints(input);
        const QStringList after = qpdfComplaints(path);
        for (const QString& complaint : after)
            EXPECT_TRUE(before.contains(complaint)) << complaint.toStdString();
        if (c.qpdfClean)
            EXPECT_TRUE(after.isEmpty()) << after.join(QLatin1Char('\n')).toStdString();
        if (const std::optional<QList<PdfjsPage>> pdfjs = pdfjsPages(path)) {
            ASSERT_EQ(pdfjs->size(), 2);
            EXPECT_EQ((*pdfjs)[0].text.simplified(), QStringLiteral("One"));
            EXPECT_EQ((*pdfjs)[1].text.simplified(), QStringLiteral("Two"));
            EXPECT_TRUE((*pdfjs)[0].annotations.contains(QStringLiteral("Square")));
        }
    }
}

// A save whose section of every object names a page the change did not
// touch nowhere (the writer made to free its row) fails its check: the
// check of an update reads only the pages it changed where every other
// object stands where the document read it, and every page otherwise. So
// also where the document read nodes of its tree MuPDF gave up leniently.
TEST(PdfDamagedWrite, AnUpdateThatLosesAnUnchangedPageIsRefused)
{
    const struct {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"300 objects behind a broken section", manyObjectsBehindABrokenSection(300)},
        {"tree read leniently, its lost nodes read whole", fixture("damaged-kids-36-pages.pdf")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("saved.pdf"));
        const std::optional<PdfDocument> opened = openedDamaged(dir.filePath(QStringLiteral("input.pdf")), c.bytes);
        ASSERT_TRUE(opened);
        const PdfDocument doc = *opened;
        // The first two pages it reads: a stroke on one, the other's row freed.
        const QList<int> lost = doc.unreadablePages();
        QList<int> readable;
        for (int page = 0; page < doc.pageCount() && readable.size() < 2; ++page) {
            if (!lost.contains(page))
                readable.append(page);
        }
        ASSERT_EQ(readable.size(), 2);
        const int unchanged = PdfObject::pageDictionary(doc.page(readable[1])).objectNumber();
        ASSERT_GT(unchanged, 0);
        ASSERT_TRUE(doc.page(readable[0])
                        .addAnnotation(PdfAnnotation::create(QStringLiteral("Square"), QRectF(10, 10, 40, 40)))
                        .ok());
        // Written as it should be, the same save passes.
        ASSERT_TRUE(doc.writeToFile(dir.filePath(QStringLiteral("sound.pdf"))).ok());
        PdfUpdateFaults::set([unchanged](int num, PdfUpdateFaults::Row& row) {
            if (num == unchanged)
                row = PdfUpdateFaults::Row{0, 0, 0};
        });
        const PdfResult<PdfWritten> written = doc.writeToFile(path);
        PdfUpdateFaults::set({});
        ASSERT_FALSE(written.ok());
        EXPECT_EQ(written.error().code, PdfErrorCode::WriteFailed);
        EXPECT_FALSE(QFile::exists(path));
    }
}

// An update that changes no page, to a file MuPDF rebuilt the table of after
// opening, and whose tree the document read leniently after that passing
// over a kid the table's completion entered: the written file's reading
// reads that kid and loses page 5, which the document reads. The save is
// refused; the check of an update reads every page where the document's
// reading passed over a kid.
TEST(PdfDamagedWrite, AnUpdateWhoseReadingTakesAKidTheDocumentPassedOverIsRefused)
{
    QTemporaryDir dir;
    const QString input = dir.filePath(QStringLiteral("input.pdf"));
    const QString path = dir.filePath(QStringLiteral("saved.pdf"));
    ASSERT_TRUE(putFileBytes(input, kidEnteredAfterALaterRepair()));
    PdfResult<PdfDocument> opened = PdfDocument::openFile(input);
    ASSERT_TRUE(opened.ok());
    const PdfDocument doc = opened.value();
    ASSERT_EQ(doc.pageCount(), 5);
    QList<PdfAnnotation> annotations = doc.page(0).annotations();
    ASSERT_EQ(annotations.size(), 1);
    annotations[0].setContents(QStringLiteral("checked"));
    EXPECT_EQ(doc.unreadablePages(), QList<int>{3});
    ASSERT_EQ(PdfObject::pageDictionary(doc.page(4)).objectNumber(), 9);
    const PdfResult<PdfWritten> written = doc.writeToFile(path);
    ASSERT_FALSE(written.ok());
    EXPECT_EQ(written.error().code, PdfErrorCode::WriteFailed);
    EXPECT_FALSE(QFile::exists(path));
}

// The page of a file MuPDF repairs lies in an object stream: the update
// appended to it holds the changed page after that stream, and reading the
// saved file takes that page, not the stream's older copy. So does mutool,
// whose repair takes an object stream's copy over any other.
TEST(PdfDamagedWrite, AnAppendedPageIsReadOverItsObjectStreamsCopy)
{
    DAVU_REQUIRE_TOOLS("mutool");
    const QByteArray bytes = fixture("page-in-object-stream-startxref-past-table.pdf");
    ASSERT_FALSE(bytes.isEmpty());
    PdfResult<PdfDocument> opened = PdfDocument::openData(bytes);
    ASSERT_TRUE(opened.ok());
    const PdfDocument doc = opened.value();
    ASSERT_TRUE(doc.isDamaged());
    ASSERT_TRUE(doc.page(0).addAnnotation(PdfAnnotation::create(QStringLiteral("Square"), QRectF(10, 10, 40, 40))).ok());
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round == 0 ? "saved" : "saved again");
        const PdfResult<QByteArray> saved = doc.writeToData();
        ASSERT_TRUE(saved.ok()) << saved.error().message.toStdString();
        EXPECT_TRUE(saved.value().startsWith(bytes));
        PdfResult<PdfDocument> again = PdfDocument::openData(saved.value());
        ASSERT_TRUE(again.ok());
        EXPECT_EQ(again.value().page(0).annotations().size(), 1);
        const QString page = mutoolFirstPage(saved.value());
        EXPECT_TRUE(page.contains(QLatin1String("/Annots"))) << page.toStdString();
    }
}

// A stream whose data an ASCIIHexDecode filter cannot take to its end keeps
// every byte it holds in every layout: MuPDF's writer, which takes that
// filter off as it compresses, kept only what decodes before the first
// byte that is no hex.
TEST(PdfDamagedWrite, StreamsThatDoNotDecodeKeepTheirBytes)
{
    DAVU_REQUIRE_TOOLS("qpdf");
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Bytes that are no hex, and data that stops in half a byte without
    // the end marker; the filter by its full name and by its short one.
    const QByteArray text = QByteArray("BT /F1 24 Tf 50 200 Td (Hex) Tj ET").toHex();
    for (const QByteArray& hex : {text + " zz 4254 >", text + "0A2"})
        for (const char* filter : {"/Filter /ASCIIHexDecode", "/Filter /AHx"}) {
            SCOPED_TRACE(filter + (" " + hex.right(8)).toStdString());
            const QByteArray bytes = rawObjectsPdf(
                {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                 "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 400] /Resources << /Font << /F1 5 0 R >> "
                 ">> /Contents 4 0 R "
                 ">>",
                 rawStream(hex, filter), "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"});
            // The stored bytes of the written page's contents, with the Flate
            // compression put over them taken off again.
            const auto storedContents = [&](const QString& path) {
                const PdfDocument written = PdfDocument::openFile(path).value();
                const int num = PdfObject::pageDictionary(written.page(0)).get(u"Contents").objectNumber();
                const ToolRun shown =
                    runTool(findTool(QStringLiteral("qpdf")),
                            {QStringLiteral("--show-object=%1").arg(num), QStringLiteral("--raw-stream-data"), path},
                            {ToolChannels::Separate});
                const QString filters = QString::fromLatin1(
                    runTool(findTool(QStringLiteral("qpdf")), {QStringLiteral("--show-object=%1").arg(num), path}).out);
                if (!filters.contains(QLatin1String("FlateDecode")))
                    return shown.out;
                QByteArray sized(4, '\0');
                qToBigEndian<quint32>(quint32(hex.size()), sized.data());
                return qUncompress(sized + shown.out);
            };
            for (const PdfLayout layout : {PdfLayout::Classic, PdfLayout::LikeSource, PdfLayout::Compact}) {
                SCOPED_TRACE(int(layout));
                for (bool fromFile : {false, true}) {
                    const QString source = dir.filePath(QStringLiteral("hex.pdf"));
                    QFile in(source);
                    ASSERT_TRUE(in.open(QIODevice::WriteOnly));
                    in.write(bytes);
                    in.close();
                    PdfDocument doc =
                        fromFile ? PdfDocument::openFile(source).value() : PdfDocument::openData(bytes).value();
                    PdfWriteOptions options;
                    options.layout = layout;
                    const QString path = dir.filePath(QStringLiteral("written.pdf"));
                    ASSERT_TRUE(doc.writeToFile(path, options).ok());
                    EXPECT_EQ(storedContents(path), hex);
                }
            }
        }
}

// The pages a written file holds are the pages the document shows: also
// where the tree holds more than its counts say, or names a page twice (it
// is written as two pages, so the written tree lists every page once).
TEST(PdfDamagedWrite, WrittenTreesListEveryPageOnce)
{
    PdfResult<PdfDocument> opened = PdfDocument::openData(pageListedTwice());
    ASSERT_TRUE(opened.ok());
    PdfResult<QByteArray> written = opened.value().writeToData();
    ASSERT_TRUE(written.ok());
    const PdfDocument saved = PdfDocument::openData(written.value()).value();
    ASSERT_EQ(saved.pageCount(), 2);
    EXPECT_FALSE(saved.page(0) == saved.page(1));
}

// Which pages cannot be read is one answer, asked as often as one likes,
// the first time too: under a /Count larger than its tree MuPDF's map of
// the tree left the places past the tree as the memory held them, and
// lookups there found any object, another one each time; a first reading
// of the pages, or of one page, that makes MuPDF rebuild its table
// half-way found pages lost that every later one reads.
TEST(PdfDamagedWrite, UnreadablePagesAreTheSameEveryTime)
{
    const struct {
        const char* name;
        QByteArray bytes;
        int pages;
        QList<int> unreadable;
    } cases[] = {
        {"a /Count over one page", fixture("count-10-over-one-page-objstm.pdf"), 10, {1, 2, 3, 4, 5, 6, 7, 8, 9}},
        {"an object stream whose header names another object", objectStreamHeaderNamesAnotherObject(), 3, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A page asked alone, first of all, as the check of a written file
        // asks the pages a save changed.
        for (int i = 0; i < c.pages; ++i) {
            PdfResult<PdfDocument> fresh = PdfDocument::openData(c.bytes);
            ASSERT_TRUE(fresh.ok());
            EXPECT_EQ(fresh.value().isReadablePage(i), !c.unreadable.contains(i)) << "page " << i + 1 << " asked first";
        }
        PdfResult<PdfDocument> opened = PdfDocument::openData(c.bytes);
        ASSERT_TRUE(opened.ok());
        const PdfDocument doc = opened.value();
        ASSERT_EQ(doc.pageCount(), c.pages);
        for (int ask = 0; ask < 5; ++ask) {
            EXPECT_EQ(doc.unreadablePages(), c.unreadable) << "asked " << ask + 1;
            const QList<PdfPage> pages = doc.pages();
            for (int i = 0; i < pages.size(); ++i)
                EXPECT_EQ(pages[i].isNull(), c.unreadable.contains(i)) << "page " << i + 1 << ", asked " << ask + 1;
        }
    }
}

// Files MuPDF reads but its writer refused: a picture whose /DecodeParms
// list is shorter than its /Filter list, a stream whose /Length is
// negative. A save with an annotation added, a copy of the pages and a
// document assembled from them all write, and the written pages draw as
// the file's do.
TEST(PdfDamagedWrite, StreamsTheWriterRefusedAreWritten)
{
    const struct {
        const char* name;
        QByteArray bytes;
        QString text;
    } cases[] = {
        {"a picture's filter parameters do not fit its filters", fixture("pdfjs-xobject-image.pdf"), QString()},
        {"a negative stream length", fixture("stream-length-negative.pdf"), QStringLiteral("foobar")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PdfResult<PdfDocument> opened = PdfDocument::openData(c.bytes);
        ASSERT_TRUE(opened.ok());
        PdfDocument doc = opened.value();
        const QImage before = doc.page(0).render(QRectF(), 0.5).valueOr(QImage());
        ASSERT_FALSE(before.isNull());
        PdfResult<PdfDocument> copy = doc.withPages({0});
        ASSERT_TRUE(copy.ok());
        PdfResult<PdfDocument> twice = PdfDocument::assemble({doc, copy.value()}, {{0, 0}, {1, 0}});
        ASSERT_TRUE(twice.ok());
        PdfPage page = doc.page(0);
        ASSERT_TRUE(page.addAnnotation(PdfAnnotation::create(QStringLiteral("Square"), QRectF(1, 1, 5, 5))).ok());
        for (const PdfDocument& written : {doc, copy.value(), twice.value()}) {
            PdfResult<QByteArray> bytes = written.writeToData();
            ASSERT_TRUE(bytes.ok()) << bytes.error().message.toStdString();
            const PdfDocument reopened = PdfDocument::openData(bytes.value()).value();
            ASSERT_EQ(reopened.pageCount(), written.pageCount());
            for (const PdfPage& p : reopened.pages()) {
                EXPECT_EQ(p.string().trimmed(), c.text);
                PdfRenderOptions plain;
                plain.annotations = false;
                EXPECT_EQ(p.render(QRectF(), 0.5, plain).valueOr(QImage()), before);
            }
        }
    }
}

// A file MuPDF has not repaired when the update is written: mutool, drawing
// its pages, meets the damage at the first and rebuilds the table by
// scanning; it reads the update's tree then too, not the object stream's.
TEST(PdfDamagedWrite, AnUpdatesTreeIsReadOverItsObjectStreamsOnceAReaderRepairsLater)
{
    DAVU_REQUIRE_TOOLS("mutool");
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString input = dir.filePath(QStringLiteral("input.pdf"));
    const QByteArray bytes = objectStreamTreeFirstContentsMisplaced();
    QFile in(input);
    ASSERT_TRUE(in.open(QIODevice::WriteOnly));
    in.write(bytes);
    in.close();
    PdfResult<PdfDocument> opened = PdfDocument::openFile(input);
    ASSERT_TRUE(opened.ok());
    const PdfDocument doc = opened.value();
    ASSERT_EQ(doc.pageCount(), 3);
    QList<PdfPlacedPage> order;
    for (int kept : {0, 2}) {
        PdfPlacedPage placed;
        placed.kept = kept;
        order.append(placed);
    }
    PdfResult<PdfInPlaceArrangement> arranged = doc.arrangedInPlace(order);
    ASSERT_TRUE(arranged.ok()) << arranged.error().message.toStdString();
    const QString output = dir.filePath(QStringLiteral("output.pdf"));
    PdfResult<PdfWritten> written = arranged.value().document.writeToFile(output);
    ASSERT_TRUE(written.ok()) << written.error().message.toStdString();
    EXPECT_TRUE(written.value().appended);
    EXPECT_EQ(mutoolPageTexts(output, 2), (QStringList{QStringLiteral("One"), QStringLiteral("Three")}));
}

// A save of a damaged file with nothing to append leaves the file as it is,
// bytes, inode and times; one with a change appends it.
TEST(PdfDamagedWrite, ASaveWithNothingToWriteLeavesTheFileAlone)
{
    const char* files[] = {"damaged-labels-startxref-into-object.pdf", "damaged-3-pages-first-unreadable.pdf",
                           "damaged-rints-page-69-given-another-page.pdf"};
    for (const char* name : files) {
        SCOPED_TRACE(name);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("damaged.pdf"));
        const QByteArray stored = fixture(name);
        {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            ASSERT_EQ(file.write(stored), stored.size());
        }
        const QFileInfo before(path);
        const QDateTime modified = before.lastModified();
        const auto inode = before.fileTime(QFileDevice::FileMetadataChangeTime);
        PdfResult<PdfDocument> opened = PdfDocument::openFile(path);
        ASSERT_TRUE(opened.ok());
        const PdfDocument doc = opened.value();
        ASSERT_TRUE(doc.isDamaged());
        PdfWriteOptions options;
        options.digest = true;
        const PdfResult<PdfWritten> saved = doc.writeToFile(path, options);
        ASSERT_TRUE(saved.ok()) << saved.error().message.toStdString();
        EXPECT_TRUE(saved.value().leftAlone);
        EXPECT_EQ(saved.value().sha256.size(), 64);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), stored);
        file.close();
        const QFileInfo after(path);
        EXPECT_EQ(after.lastModified(), modified);
        EXPECT_EQ(after.fileTime(QFileDevice::FileMetadataChangeTime), inode);

        // Elsewhere, or with a change, the file is written.
        const QString copy = dir.filePath(QStringLiteral("copy.pdf"));
        const PdfResult<PdfWritten> copied = doc.writeToFile(copy);
        ASSERT_TRUE(copied.ok()) << copied.error().message.toStdString();
        EXPECT_FALSE(copied.value().leftAlone);
        EXPECT_TRUE(QFile::exists(copy));
        const int page = doc.unreadablePages().contains(0) ? 1 : 0;
        PdfPage target = doc.page(page);
        ASSERT_FALSE(target.isNull());
        ASSERT_TRUE(target.addAnnotation(PdfAnnotation::create(QStringLiteral("Square"), QRectF(10, 10, 40, 20))).ok());
        const PdfResult<PdfWritten> changed = doc.writeToFile(path);
        ASSERT_TRUE(changed.ok()) << changed.error().message.toStdString();
        EXPECT_FALSE(changed.value().leftAlone);
        EXPECT_TRUE(changed.value().appended);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray written = file.readAll();
        EXPECT_TRUE(written.startsWith(stored));
        EXPECT_GT(written.size(), stored.size());
    }
}

// A whole write reads the tree's lost nodes first, as the first lookup that
// meets one does: a document written as opened gives the pages it gives
// written after every page was looked up (R-ints with a bit flipped in the
// object stream of pages 58 to 78, written compact: as opened, pages 65 to
// 78 came out empty, 68 to 78 after the lookups).
TEST(PdfDamagedWrite, AWholeWriteGivesThePagesWhateverWasLookedAt)
{
    DAVU_REQUIRE_TOOLS("pdftotext");
    const QString input =
        QStringLiteral(DAVU_SOURCE_DIR "/tests/platform/damaged/damaged-rints-page-69-given-another-page.pdf");
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    struct Written {
        QList<int> emptied;
        QStringList poppler;
    };
    const auto write = [&](bool lookedAt) {
        Written made;
        const PdfDocument doc = PdfDocument::openFile(input).value();
        if (lookedAt) {
            for (int i = 0; i < doc.pageCount(); ++i)
                doc.page(i);
        }
        PdfWriteOptions options;
        options.layout = PdfLayout::Compact;
        const QString path = dir.filePath(lookedAt ? QStringLiteral("looked-at.pdf") : QStringLiteral("opened.pdf"));
        const PdfResult<PdfWritten> written = doc.writeToFile(path, options);
        EXPECT_TRUE(written.ok()) << written.error().message.toStdString();
        if (written.ok())
            made.emptied = written.value().emptiedPages;
        made.poppler = popplerPageTexts(path, doc.pageCount());
        return made;
    };
    const Written opened = write(false);
    const Written lookedAt = write(true);
    EXPECT_EQ(opened.emptied, lookedAt.emptied);
    ASSERT_EQ(opened.poppler.size(), lookedAt.poppler.size());
    for (qsizetype i = 0; i < opened.poppler.size(); ++i)
        EXPECT_EQ(opened.poppler[i], lookedAt.poppler[i]) << "page " << i + 1;
}
