#include "RawTextFixtures.h"

#include "interchange/PDFFileAttachmentEmbedder.h"
#include "pdfraw/PDFRawFile.h"
#include "platform/core/Deflate.h"
#include "platform/pdf/PdfDocument.h"
#include "platform/pdf/PdfPage.h"
#include "platform/pdf/PdfAnnotation.h"
#include "support/PdfFixtureBuilder.h"

#include <gtest/gtest.h>

using namespace davu;
using namespace davu::test;
using E = PDFFileAttachmentEmbedder;

namespace {

// Catalog 1, pages 2, one page 3 without /Annots, trailer /Size 12.
const QByteArray plainPage = "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] >>";

QByteArray workedExampleFile(const QByteArray& pageBody = plainPage,
                             const QByteArray& catalog = "<< /Type /Catalog /Pages 2 0 R >>")
{
    ByteLayout l;
    l.object(1, catalog);
    l.object(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    l.object(3, pageBody);
    l.section({1, 2, 3}, "<< /Size 12 /Root 1 0 R >>");
    return l.bytes;
}

// Object numbers of the headers appended after `from`, in file order.
std::vector<int> appendedOrder(const QByteArray& bytes, qsizetype from)
{
    std::vector<int> out;
    const auto matches = E::captures("\\n(\\d+) 0 obj\\n", bytes.mid(from));
    for (const QString& m : matches)
        out.push_back(m.toInt());
    return out;
}

class FileAttachmentEmbedderTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString path(const QString& name) const { return dir.filePath(name); }
    QString file(const QString& name, const QByteArray& bytes) const
    {
        writeAll(path(name), bytes);
        return path(name);
    }
    int made = 0;
    E::Item item(const QString& name, const QByteArray& bytes, int page = 0, QString color = "#0A84FF")
    {
        return E::Item{page, QRectF(100, 200, 40, 40), file(QString::number(++made) + ".bin", bytes), name, color};
    }
};

} // namespace

TEST_F(FileAttachmentEmbedderTest, WorkedExampleAppendsExactlyTheDescribedUpdate)
{
    const QByteArray before = workedExampleFile();
    const QString pdf = file("doc.pdf", before);
    ASSERT_EQ(E::embed({item("report.txt", "hello")}, pdf), 1);

    const QByteArray after = readAll(pdf);
    ASSERT_TRUE(after.startsWith(before));
    EXPECT_EQ(appendedOrder(after, before.size()), (std::vector<int>{1, 3, 12, 13, 14, 15, 16, 17}));
    const auto t = E::readTrailer(after);
    ASSERT_TRUE(t);
    EXPECT_EQ(t->size, 18);
    EXPECT_TRUE(t->dictText.contains("/Prev " + QByteArray::number(E::readTrailer(before)->prevStartxref)));
    const QByteArray section = after.mid(after.lastIndexOf("\nxref\n"));
    for (int n : {1, 3, 12, 13, 14, 15, 16, 17})
        EXPECT_TRUE(section.contains("\n" + QByteArray::number(n) + " 1\n")) << n;

    const auto map = xrefOf(after);
    EXPECT_EQ(E::objectBody(1, after, map), "<< /Type /Catalog /Pages 2 0 R  /Names 17 0 R >>");
    EXPECT_EQ(E::objectBody(3, after, map),
              "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792]  /Annots [ 15 0 R ] >>");
    EXPECT_EQ(E::objectBody(13, after, map),
              "<< /Type /EmbeddedFile /Subtype /text#2Fplain /Params << /Size 5 >> /Length 5 >>\nstream\nhello\nendstream");
    EXPECT_EQ(E::objectBody(14, after, map), "<< /Type /Filespec /F (report.txt) /UF <FEFF007200650070006F00720074002E007400780074> "
                                             "/Desc (Attachment) /EF << /F 13 0 R /UF 13 0 R >> >>");
    const QByteArray hexName = "<FEFF007200650070006F00720074002E007400780074>";
    EXPECT_EQ(E::objectBody(15, after, map),
              "<< /Type /Annot /Subtype /FileAttachment /Rect [ 100.00 200.00 140.00 240.00 ] /P 3 0 R /F 4 /FS 14 0 R "
              "/Name /Paperclip /Contents " + hexName + " /T " + hexName
                  + " /VexaFile 1 /VexaFileColor (#0A84FF) /AP << /N 12 0 R >> >>");
    EXPECT_EQ(E::objectBody(16, after, map), "<< /Names [ " + hexName + " 14 0 R ] >>");
    EXPECT_EQ(E::objectBody(17, after, map), "<< /EmbeddedFiles 16 0 R >>");
}

TEST_F(FileAttachmentEmbedderTest, PaperclipAppearanceAndTextForms)
{
    const QByteArray ap = E::paperclipAppearance(10 / 255.0, 132 / 255.0, 1.0);
    const qsizetype start = ap.indexOf("stream\n") + 7;
    const QByteArray content = ap.mid(start, ap.lastIndexOf("\nendstream") - start);
    EXPECT_TRUE(ap.startsWith("<< /Type /XObject /Subtype /Form /FormType 1 /BBox [0 0 100 100] /Resources << >> /Length "
                              + QByteArray::number(content.size()) + " >>\nstream\n"));
    EXPECT_TRUE(content.startsWith("q\n0.039 0.518 1.000 rg\n18.00 0.00 m\n82.00 0.00 l\n"
                                   "91.94 0.00 100.00 8.06 100.00 18.00 c\n"));
    EXPECT_TRUE(content.contains("0.00 8.06 8.06 0.00 18.00 0.00 c\nh\nf\n1 1 1 rg\n26 16 m 74 16 l 74 70 l 60 84 l 26 84 l h\nf\n"
                                 "0.039 0.518 1.000 rg\n33 56 34 4 re 33 46 34 4 re 33 36 34 4 re\nf\nQ\n"));
    EXPECT_TRUE(content.endsWith("f\nQ\n"));

    EXPECT_EQ(E::hexTextString(""), "<FEFF>");
    EXPECT_EQ(E::hexTextString(QString::fromUtf8("A\xF0\x9F\x93\x8E")), "<FEFF0041D83DDCCE>");
    EXPECT_EQ(E::asciiFallbackName(QString::fromUtf8("Ca\xCC\x81" "fé\t.txt")), QString::fromUtf8("Ca_f_\t.txt"));
    EXPECT_TRUE(E::fileSpecification("a(b)\\c.txt", 9).startsWith("<< /Type /Filespec /F (a\\(b\\)\\\\c.txt) /UF"));

    const std::vector<std::pair<QString, QString>> mime = {
        {"pdf", "application#2Fpdf"}, {"JPG", "image#2Fjpeg"}, {"mp4", "audio#2Fmp4"}, {"", "application#2Foctet#2Dstream"},
        {"xyz", "application#2Foctet#2Dstream"},
        {"docx", "application#2Fvnd.openxmlformats#2Dofficedocument.wordprocessingml.document"}};
    for (const auto& [ext, subtype] : mime)
        EXPECT_EQ(E::mimeSubtype(ext), subtype) << ext.toStdString();
}

TEST_F(FileAttachmentEmbedderTest, ItemsThatCannotBeEmbeddedAreSkippedOrLeaveTheFileUnchanged)
{
    const QByteArray before = workedExampleFile();
    const QString pdf = file("doc.pdf", before);
    EXPECT_EQ(E::embed({}, path("missing.pdf")), 0);
    const std::vector<E::Item> skipped = {
        item("a.txt", "x", -1), item("b.txt", "x", 1), item("empty.txt", ""),
        E::Item{0, QRectF(0, 0, 10, 10), path("nowhere.txt"), "nowhere.txt", "#000000"}};
    EXPECT_EQ(E::embed(skipped, pdf), 0);
    EXPECT_EQ(readAll(pdf), before);

    // A file whose newest cross-reference data is a stream, and an encrypted file.
    const QByteArray xrefStream = "%PDF-1.5\n1 0 obj\n<< /Type /XRef /Size 2 /Root 1 0 R >>\nstream\nx\nendstream\nendobj\n"
                                  "startxref\n9\n%%EOF\n";
    const QString xs = file("xs.pdf", xrefStream);
    EXPECT_EQ(E::embed({item("a.txt", "x")}, xs), 0);
    EXPECT_TRUE(E::recover(xs).empty());
    ByteLayout enc;
    enc.object(1, "<< /Type /Catalog /Pages 2 0 R >>").object(2, "<< /Type /Pages /Kids [3 0 R] >>");
    enc.object(3, "<< /Type /Page >>").object(4, "<< /Filter /Standard /V 4 >>");
    enc.section({1, 2, 3, 4}, "<< /Size 5 /Root 1 0 R /Encrypt 4 0 R >>");
    const QString e = file("enc.pdf", enc.bytes);
    EXPECT_EQ(E::embed({item("a.txt", "x")}, e), 0);
    EXPECT_EQ(readAll(e), enc.bytes);
}

TEST_F(FileAttachmentEmbedderTest, SizeCapKeepsAFileOfExactlyFiftyMebibytes)
{
    const QString pdf = file("doc.pdf", workedExampleFile());
    const QByteArray atCap(E::maximumAttachmentBytes, 'a');
    std::vector<E::Item> items = {item("at.bin", atCap), item("over.bin", atCap + "b")};
    EXPECT_EQ(E::embed(items, pdf), 1);
    const auto back = E::recover(pdf);
    ASSERT_EQ(back.size(), 1u);
    EXPECT_EQ(back[0].displayName, "at.bin");
    EXPECT_EQ(back[0].bytes.size(), E::maximumAttachmentBytes);
}

TEST_F(FileAttachmentEmbedderTest, RoundTripKeepsBytesNamesPagesAndColours)
{
    const QString pdf = path("doc.pdf");
    ASSERT_TRUE(PdfFixtureBuilder().addPages(3).writeTo(pdf));

    // An attached PDF holds "endobj", "endstream" and a file-attachment
    // annotation of its own; none of that may cut it or be recovered.
    ByteLayout inner;
    inner.object(1, "<< /Type /Catalog /Pages 2 0 R >>").object(2, "<< /Type /Pages /Kids [] >>");
    inner.object(3, "<< /Type /Annot /Subtype /FileAttachment /FS 4 0 R /Rect [0 0 1 1] >>");
    inner.object(4, "<< /Type /Filespec /F (inner.txt) /EF << /F 5 0 R >> >>");
    inner.object(5, "<< /Length 3 >>\nstream\nabc\nendstream");
    inner.section({1, 2, 3, 4, 5}, "<< /Size 6 /Root 1 0 R >>");

    QByteArray binary;
    for (int i = 0; i < 256; ++i)
        binary += char(i);
    const std::vector<E::Item> items = {
        item("nested.pdf", inner.bytes, 0, "#FF0000"), item(QString::fromUtf8("Tệp đính kèm (1).bin"), binary, 2, "#00FF00"),
        item("../../escape.txt", "path", 1, "not a colour"), item("same.txt", "one", 1), item("same.txt", "two", 1)};
    ASSERT_EQ(E::embed(items, pdf), 5);

    auto back = E::recover(pdf);
    ASSERT_EQ(back.size(), 5u);
    std::sort(back.begin(), back.end(), [](const auto& a, const auto& b) { return a.bytes < b.bytes; });
    std::map<QByteArray, E::Recovered> byBytes;
    for (const auto& r : back)
        byBytes[r.bytes] = r;
    ASSERT_EQ(byBytes.count(inner.bytes), 1u);
    EXPECT_EQ(byBytes[inner.bytes].displayName, "nested.pdf");
    EXPECT_EQ(byBytes[inner.bytes].colorHex, "#FF0000");
    EXPECT_EQ(byBytes[inner.bytes].pageIndex, 0);
    EXPECT_EQ(byBytes[inner.bytes].rect, QRectF(100, 200, 40, 40));
    EXPECT_EQ(byBytes[binary].displayName, QString::fromUtf8("Tệp đính kèm (1).bin"));
    EXPECT_EQ(byBytes[binary].pageIndex, 2);
    EXPECT_EQ(byBytes["path"].displayName, ".._.._escape.txt"); // a bare name, never a path
    EXPECT_EQ(byBytes["path"].colorHex, "not a colour");
    EXPECT_EQ(byBytes["two"].displayName, "same.txt");

    // The name tree keeps every file under a unique key, in order.
    const QByteArray bytes = readAll(pdf);
    const auto map = xrefOf(bytes);
    const auto catalog = E::objectBody(E::readTrailer(bytes)->rootNum, bytes, map);
    const auto names = E::objectBody(*E::refNumber("/Names", *catalog), bytes, map);
    const auto tree = E::objectBody(*E::refNumber("/EmbeddedFiles", *names), bytes, map);
    const QStringList keys = E::captures("<(FEFF[0-9A-F]*)>", *tree);
    QStringList decoded;
    for (const QString& k : keys)
        decoded.append(*E::decodeHexString(k));
    EXPECT_EQ(decoded, QStringList({"../../escape.txt", QString::fromUtf8("Tệp đính kèm (1).bin"), "nested.pdf",
                                    "same.txt", "same.txt (1)"}));

    // Other readers open the result and see the annotations.
    auto doc = PdfDocument::openFile(pdf);
    ASSERT_TRUE(doc.ok());
    int attachments = 0;
    for (int i = 0; i < doc.value().pageCount(); ++i)
        for (const auto& a : doc.value().page(i).annotations())
            attachments += a.type() == "FileAttachment";
    EXPECT_EQ(attachments, 5);
    EXPECT_TRUE(PDFRawFile::parse(bytes).ok());
}

TEST_F(FileAttachmentEmbedderTest, ExistingAnnotsArraysReceiveTheNewReferences)
{
    // An indirect array is rewritten, not the page.
    ByteLayout l;
    l.object(1, "<< /Type /Catalog /Pages 2 0 R >>").object(2, "<< /Type /Pages /Kids [3 0 R 4 0 R] >>");
    l.object(3, "<< /Type /Page /Annots 9 0 R >>").object(4, "<< /Type /Page /Annots [ 5 0 R ] /Rotate 0 >>");
    l.object(5, "<< /Type /Annot /Subtype /Text >>").object(9, "[ 5 0 R ]");
    l.section({1, 2, 3, 4, 5, 9}, "<< /Size 10 /Root 1 0 R >>");
    const QString pdf = file("doc.pdf", l.bytes);
    ASSERT_EQ(E::embed({item("a", "1", 0), item("b", "2", 1), item("c", "3", 1)}, pdf), 3);
    const QByteArray after = readAll(pdf);
    const auto map = xrefOf(after);
    EXPECT_EQ(map.at(3), l.offsets[3]);
    EXPECT_EQ(E::objectBody(9, after, map), "[ 5 0 R  13 0 R ]");
    EXPECT_EQ(E::objectBody(4, after, map), "<< /Type /Page /Annots [ 5 0 R  16 0 R 19 0 R ] /Rotate 0 >>");

    // A page naming an array that cannot be read makes the whole call fail.
    ByteLayout bad;
    bad.object(1, "<< /Type /Catalog /Pages 2 0 R >>").object(2, "<< /Type /Pages /Kids [3 0 R] >>");
    bad.object(3, "<< /Type /Page /Annots 9 0 R >>");
    bad.section({1, 2, 3}, "<< /Size 10 /Root 1 0 R >>");
    const QString badPdf = file("bad.pdf", bad.bytes);
    EXPECT_EQ(E::embed({item("a", "1")}, badPdf), 0);
    EXPECT_EQ(readAll(badPdf), bad.bytes);
}

TEST_F(FileAttachmentEmbedderTest, AnExistingNameDictionaryIsKeptAndMergedInto)
{
    // Named destinations inline in the catalog: the tree joins them.
    const QString inlinePdf = file("inline.pdf", workedExampleFile(plainPage, "<< /Type /Catalog /Pages 2 0 R /Names << /Dests 7 0 R >> >>"));
    ASSERT_EQ(E::embed({item("a.txt", "A")}, inlinePdf), 1);
    QByteArray bytes = readAll(inlinePdf);
    EXPECT_EQ(E::objectBody(1, bytes, xrefOf(bytes)),
              "<< /Type /Catalog /Pages 2 0 R /Names << /Dests 7 0 R  /EmbeddedFiles 16 0 R >> >>");
    EXPECT_EQ(E::readTrailer(bytes)->size, 17);
    EXPECT_EQ(E::recover(inlinePdf).size(), 1u);

    // A tree of an earlier save: our old entry goes, another program's stays.
    ByteLayout l;
    l.object(1, "<< /Type /Catalog /Pages 2 0 R /Names 20 0 R >>").object(2, "<< /Type /Pages /Kids [3 0 R] >>");
    l.object(3, "<< /Type /Page >>");
    l.object(20, "<< /EmbeddedFiles 21 0 R >>");
    l.object(21, "<< /Names [ (zz foreign [1].txt) 22 0 R <FEFF0061002E007400780074> 23 0 R ] >>");
    l.object(22, "<< /Type /Filespec /F (zz foreign [1].txt) /EF << /F 24 0 R >> >>");
    l.object(23, "<< /Type /Filespec /F (a.txt) /Desc (Attachment) /EF << /F 24 0 R >> >>");
    l.object(24, "<< /Length 1 >>\nstream\nx\nendstream");
    l.section({1, 2, 3, 20, 21, 22, 23, 24}, "<< /Size 25 /Root 1 0 R >>");
    const QString treePdf = file("tree.pdf", l.bytes);
    ASSERT_EQ(E::embed({item("a.txt", "new")}, treePdf), 1);
    bytes = readAll(treePdf);
    const auto map = xrefOf(bytes);
    EXPECT_EQ(map.at(1), l.offsets[1]); // the catalog keeps its object
    EXPECT_EQ(E::objectBody(21, bytes, map),
              "<< /Names [ <7A7A20666F726569676E205B315D2E747874> 22 0 R <FEFF0061002E007400780074> 27 0 R ] >>");
    EXPECT_EQ(E::readTrailer(bytes)->size, 29);
    EXPECT_TRUE(PDFRawFile::parse(bytes).ok());
}

TEST_F(FileAttachmentEmbedderTest, ForeignAnnotationsAreRecoveredWithDefaults)
{
    const QByteArray data = "compressed attachment data";
    QByteArray z("\x78\x9C", 2);
    z += Deflate::deflateRaw(data).value();
    ByteLayout l;
    l.object(1, "<< /Type /Catalog /Pages 2 0 R >>").object(2, "<< /Type /Pages /Kids [3 0 R 4 0 R 5 0 R] >>");
    l.object(3, "<< /Type /Page /Annots [10 0 R] >>").object(4, "<< /Type /Page >>").object(5, "<< /Type /Page >>");
    // Listed by page 0, indirect /EF, Flate data, no colour and no name.
    l.object(10, "<</Type/Annot/Subtype/FileAttachment/Rect[1 2 3 4]/FS 11 0 R>>");
    l.object(11, "<< /Type /Filespec /EF 12 0 R >>");
    l.object(12, "<< /F 13 0 R >>");
    l.object(13, "<< /Filter /FlateDecode /Length " + QByteArray::number(z.size()) + " >>\nstream\n" + z + "\nendstream");
    // Listed by no page: /P names the third page; then one with no /P.
    l.object(14, "<< /Subtype /FileAttachment /P 5 0 R /FS 15 0 R >>");
    l.object(15, "<< /F (x.txt) /EF << /F 16 0 R >> >>");
    l.object(16, "<< /Length 1 >>\nstream\nq\nendstream");
    l.object(17, "<< /Subtype /FileAttachment /FS 15 0 R >>");
    // No file specification, or an empty file: left out.
    l.object(18, "<< /Subtype /FileAttachment >>");
    l.section({1, 2, 3, 4, 5, 10, 11, 12, 13, 14, 15, 16, 17, 18}, "<< /Size 19 /Root 1 0 R >>");
    const auto back = E::recover(file("foreign.pdf", l.bytes));
    ASSERT_EQ(back.size(), 3u);
    EXPECT_EQ(back[0].bytes, data);
    EXPECT_EQ(back[0].displayName, "attachment");
    EXPECT_EQ(back[0].colorHex, "#0A84FF");
    EXPECT_EQ(back[0].rect, QRectF(1, 2, 2, 2));
    EXPECT_EQ(back[0].pageIndex, 0);
    EXPECT_EQ(back[1].pageIndex, 2);
    EXPECT_EQ(back[1].rect, QRectF());
    EXPECT_EQ(back[1].displayName, "x.txt");
    EXPECT_EQ(back[2].pageIndex, 0);
}

TEST_F(FileAttachmentEmbedderTest, SaveReopenSaveNeitherDuplicatesNorLosesAttachments)
{
    const QString pdf = path("cycle.pdf");
    ASSERT_TRUE(PdfFixtureBuilder().addPages(2).writeTo(pdf));
    ASSERT_EQ(E::embed({item("one.txt", "first file", 0), item("two.pdf", "%PDF endobj", 1)}, pdf), 2);

    for (int round = 0; round < 2; ++round) {
        // Opening turns the annotations into models and takes them off the
        // pages; the next save writes the document and embeds them again.
        const auto back = E::recover(pdf);
        ASSERT_EQ(back.size(), 2u) << round;
        auto doc = PdfDocument::openFile(pdf);
        ASSERT_TRUE(doc.ok());
        for (int i = 0; i < doc.value().pageCount(); ++i)
            for (const auto& a : doc.value().page(i).annotations()) {
                if (a.type() == "FileAttachment") {
                    ASSERT_TRUE(doc.value().page(i).removeAnnotation(a).ok());
                }
            }
        ASSERT_TRUE(doc.value().writeToFile(pdf).ok());
        std::vector<E::Item> items;
        for (const auto& r : back)
            items.push_back(E::Item{r.pageIndex, r.rect, file(r.displayName, r.bytes), r.displayName, r.colorHex});
        ASSERT_EQ(E::embed(items, pdf), 2) << round;
    }
    auto back = E::recover(pdf);
    ASSERT_EQ(back.size(), 2u);
    std::sort(back.begin(), back.end(), [](const auto& a, const auto& b) { return a.displayName < b.displayName; });
    EXPECT_EQ(back[0].bytes, "first file");
    EXPECT_EQ(back[1].bytes, "%PDF endobj");
    const QByteArray bytes = readAll(pdf);
    const auto map = xrefOf(bytes);
    const auto catalog = E::objectBody(E::readTrailer(bytes)->rootNum, bytes, map);
    const auto names = E::objectBody(*E::refNumber("/Names", *catalog), bytes, map);
    const auto tree = E::objectBody(*E::refNumber("/EmbeddedFiles", *names), bytes, map);
    EXPECT_EQ(E::captures("(\\d+) 0 R", *tree).size(), 2);
}
