/*
 * Checks how files are embedded in a PDF as file-attachment annotations and how they are read
 * back. The first tests build a single annotation or its parts and look into the resulting
 * dictionaries; the later ones save models to a temporary file, reopen it and examine both what
 * NativeMediaReader recovers and the document's tree of embedded files. Input PDFs with special
 * structures are written by hand, object by object, closed by a section that lists the object
 * numbers. An item points to its file by full path, a model by a bare name in the attachment
 * folder, so the fixture prepares each kind differently.
 */
#include "InterchangeTestSupport.h"
#include "MediaFixtures.h"

#include "interchange/NativeMediaReader.h"
#include "interchange/NativePDFAnnotationConverter.h"
#include "interchange/PDFFileAttachmentEmbedder.h"
#include "model/AttachmentStorageService.h"
#include "platform/core/Deflate.h"
#include "platform/pdf/PdfAnnotation.h"
#include "platform/pdf/PdfDocument.h"
#include "platform/pdf/PdfObject.h"
#include "platform/pdf/PdfPage.h"
#include "support/PdfFixtureBuilder.h"
#include "support/TempEnvironment.h"

#include <QDir>

#include <gtest/gtest.h>

using namespace davu;
using namespace davu::test;
using E = PDFFileAttachmentEmbedder;
namespace NPC = davu::NativePDFAnnotationConverter;

namespace {

// A one-page PDF whose catalog can be swapped. A replacement must still point to /Pages 2 0 R,
// because objects 2 and 3 are fixed. /Size is the highest object number plus one, here 4.
QByteArray workedExampleFile(const QByteArray& catalog = "<< /Type /Catalog /Pages 2 0 R >>")
{
    ByteLayout l;
    l.object(1, catalog);
    l.object(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    l.object(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] >>");
    l.section({1, 2, 3}, "<< /Size 4 /Root 1 0 R >>");
    return l.bytes;
}

// GoogleTest builds a new fixture for each test, so the folder starts empty and the counter at
// zero.
class FileAttachmentEmbedderTest : public ::testing::Test {
protected:
    TempEnvironment env;
    QTemporaryDir dir;
    // Shared by item() and model(), so files with the same visible name still get separate files
    // on disk, 1.bin, 2.bin and so on.
    int made = 0;
    QString file(const QString& name, const QByteArray& bytes) const
    {
        putFileBytes(dir.filePath(name), bytes);
        return dir.filePath(name);
    }
    // The visible name is passed on as text and never used for the file on disk, so a test may
    // give it any characters.
    E::Item item(const QString& name, const QByteArray& bytes, int page = 0, QString color = "#0A84FF")
    {
        return E::Item{page, QRectF(100, 200, 40, 40), file(QString::number(++made) + ".bin", bytes), name, color};
    }
    // An attached-file model whose file lies in the attachment folder.
    FileAttachAnnotation model(const QString& name, const QByteArray& bytes, int page = 0,
                               const QString& color = "#0A84FF")
    {
        // fileName receives this bare name without a folder, while the bytes go into the storage
        // directory under the same name. The two must match for a save to find the file, and
        // displayName has no part in it.
        const QString stored = QString::number(++made) + ".bin";
        putFileBytes(QDir(AttachmentStorageService().storageDirectory()).filePath(stored), bytes);
        auto m = modelOn<FileAttachAnnotation>(page, QRectF(100, 200, 40, 40), color);
        m.fileName = stored;
        m.displayName = name;
        return m;
    }
};

} // namespace

TEST_F(FileAttachmentEmbedderTest, TheAnnotationCarriesTheFileItsNamesAndThePaperclip)
{
    // The accented letter is given as its two UTF-8 bytes. The hex escape ends at the following p,
    // which is not a hex digit; a letter from a to f there would be swallowed into the escape.
    const std::optional<PdfAnnotation> made = E::annotation(item(QString::fromUtf8("r\xC3\xA9port.txt"), "hello"));
    ASSERT_TRUE(made);
    const PdfObject a = PdfObject::annotationDictionary(*made);
    EXPECT_EQ(a.get(u"Subtype").toName(), "FileAttachment");
    EXPECT_EQ(a.get(u"Rect").toRect(), QRectF(100, 200, 40, 40));
    // 4 is the Print flag of the PDF standard, with the hidden and no-view flags left clear.
    EXPECT_EQ(a.get(u"F").toInteger(), 4);
    EXPECT_EQ(a.get(u"Name").toName(), "Paperclip");
    EXPECT_EQ(a.get(u"Contents").toText(), QString::fromUtf8("r\xC3\xA9port.txt"));
    EXPECT_EQ(a.get(u"T").toText(), QString::fromUtf8("r\xC3\xA9port.txt"));
    EXPECT_EQ(a.get(u"VexaFile").toInteger(), 1);
    // The colour is kept as text under a key of its own, apart from the colour painted by the
    // appearance stream, so it can be read back exactly.
    EXPECT_EQ(a.get(u"VexaFileColor").toText(), "#0A84FF");

    const PdfObject spec = a.get(u"FS");
    EXPECT_GT(spec.objectNumber(), 0); // the name tree refers to it
    EXPECT_EQ(spec.get(u"Type").toName(), "Filespec");
    // /F is reduced to plain characters while /UF keeps the real name. The accented letter is two
    // bytes in UTF-8 but gives one underscore, so the replacement works per character.
    EXPECT_EQ(spec.get(u"F").toText(), "r_port.txt");
    EXPECT_EQ(spec.get(u"UF").toText(), QString::fromUtf8("r\xC3\xA9port.txt"));
    EXPECT_EQ(spec.get(u"Desc").toText(), E::description);
    const PdfObject stream = spec.get(u"EF").get(u"F");
    // Both keys refer to one stream, so the bytes are stored once.
    EXPECT_TRUE(stream.sameObject(spec.get(u"EF").get(u"UF")));
    EXPECT_EQ(stream.get(u"Type").toName(), "EmbeddedFile");
    EXPECT_EQ(stream.get(u"Subtype").toName(), "text/plain");
    EXPECT_EQ(stream.get(u"Params").get(u"Size").toInteger(), 5);
    // value_or turns a missing date into an empty string, so the expectation fails instead of an
    // empty optional being read.
    EXPECT_TRUE(stream.get(u"Params").get(u"ModDate").toText().value_or("").startsWith("D:"));
    EXPECT_EQ(stream.streamData().value().data, "hello");

    const PdfObject form = a.get(u"AP").get(u"N");
    EXPECT_EQ(form.get(u"Subtype").toName(), "Form");
    // The picture is drawn in a box of 100 by 100 whatever the size of the annotation; a viewer
    // fits /BBox to /Rect, here scaling by 0.4 to 40 by 40.
    EXPECT_EQ(form.get(u"BBox").toRect(), QRectF(0, 0, 100, 100));
    // The numbers are the parts of #0A84FF: 0A is 10, 84 is 132 and FF is 255, each divided by
    // 255.
    EXPECT_EQ(form.streamData().value().data, E::paperclipAppearance(10 / 255.0, 132 / 255.0, 1.0));
}

TEST_F(FileAttachmentEmbedderTest, PaperclipAppearanceAndMimeTypes)
{
    const QByteArray content = E::paperclipAppearance(10 / 255.0, 132 / 255.0, 1.0);
    // Colours are rounded to three places: 10 / 255 gives 0.039 and 132 / 255 gives 0.518. The
    // corner has a radius of 18, and its control points lie about 0.5523 times that, 9.94, from
    // the ends of the arc: 82 + 9.94 is 91.94 and 18 - 9.94 is 8.06.
    EXPECT_TRUE(content.startsWith("q\n0.039 0.518 1.000 rg\n18.00 0.00 m\n82.00 0.00 l\n"
                                   "91.94 0.00 100.00 8.06 100.00 18.00 c\n"));
    // The order matters because later fills cover earlier ones: the coloured rounded square first,
    // then a white sheet with its upper right corner cut off, then three bars in the colour again.
    EXPECT_TRUE(content.contains("0.00 8.06 8.06 0.00 18.00 0.00 c\nh\nf\n1 1 1 rg\n26 16 m 74 16 l 74 70 l 60 84 l 26 84 l h\nf\n"
                                 "0.039 0.518 1.000 rg\n33 56 34 4 re 33 46 34 4 re 33 36 34 4 re\nf\nQ\n"));
    EXPECT_TRUE(content.endsWith("f\nQ\n"));

    // The capital JPG shows that case does not matter. An empty or unknown extension falls back to
    // the general binary type, and mp4 counts as audio here.
    const std::vector<std::pair<QString, QString>> mime = {
        {"pdf", "application/pdf"}, {"JPG", "image/jpeg"}, {"mp4", "audio/mp4"}, {"", "application/octet-stream"},
        {"xyz", "application/octet-stream"},
        {"docx", "application/vnd.openxmlformats-officedocument.wordprocessingml.document"}};
    for (const auto& [ext, type] : mime)
        EXPECT_EQ(E::mimeType(ext), type) << ext.toStdString();
}

TEST_F(FileAttachmentEmbedderTest, FilesThatCannotBeEmbeddedAreLeftOutAndTheCapIsInclusive)
{
    EXPECT_FALSE(E::annotation(item("empty.txt", "")));
    // Built by hand because item() would create the file, and this path has to lead nowhere.
    EXPECT_FALSE(E::annotation(E::Item{0, QRectF(0, 0, 10, 10), dir.filePath("nowhere.txt"), "nowhere.txt", "#000000"}));
    // The same buffer serves both sides of the limit: one byte more is refused, exactly this size
    // is accepted. The recorded size below then shows that nothing was cut off.
    const QByteArray atCap(E::maximumAttachmentBytes, 'a');
    EXPECT_FALSE(E::annotation(item("over.bin", atCap + "b")));
    const std::optional<PdfAnnotation> at = E::annotation(item("at.bin", atCap));
    ASSERT_TRUE(at);
    const PdfObject stream = PdfObject::annotationDictionary(*at).get(u"FS").get(u"EF").get(u"F");
    EXPECT_EQ(stream.get(u"Params").get(u"Size").toInteger(), E::maximumAttachmentBytes);
}

// Names of every kind go in as they are and come back as bare file names;
// the name tree lists every file under a key of its own.
TEST_F(FileAttachmentEmbedderTest, SavedFilesComeBackWithTheirBytesNamesPagesAndColours)
{
    // An attached PDF holds "endobj", "endstream" and a file-attachment
    // annotation of its own; none of that may cut it or be read.
    ByteLayout inner;
    // The inner file is complete with its own objects and cross-reference section, so its object
    // numbers overlap those of the outer file. They must stay plain data inside the attachment's
    // stream.
    inner.object(1, "<< /Type /Catalog /Pages 2 0 R >>").object(2, "<< /Type /Pages /Kids [] >>");
    inner.object(3, "<< /Type /Annot /Subtype /FileAttachment /FS 4 0 R /Rect [0 0 1 1] >>");
    inner.object(4, "<< /Type /Filespec /F (inner.txt) /EF << /F 5 0 R >> >>");
    inner.object(5, "<< /Length 3 >>\nstream\nabc\nendstream");
    inner.section({1, 2, 3, 4, 5}, "<< /Size 6 /Root 1 0 R >>");
    QByteArray binary;
    for (int i = 0; i < 256; ++i)
        binary += char(i);
    // The literal is decoded as UTF-8, so the source file and the compiler's character set have to
    // be UTF-8 too.
    const QString vietnamese = QString::fromUtf8("Tệp đính kèm (1).bin");
    const std::vector<AnyAnnotation> models = {model("nested.pdf", inner.bytes, 0, "#FF0000"),
                                               model(vietnamese, binary, 2, "#00FF00"),
                                               model("../../escape.txt", "path", 1, "not a colour"),
                                               model("same.txt", "one", 1), model("same.txt", "two", 1)};
    PdfDocument doc = blankDocument(3);
    const QString path = dir.filePath("saved.pdf");
    ASSERT_TRUE(NPC::save(models, doc, path));

    PdfResult<PdfDocument> saved = PdfDocument::openFile(path);
    ASSERT_TRUE(saved.ok());
    const NativeMediaReader::Media media = NativeMediaReader::read(saved.value());
    ASSERT_EQ(media.files.size(), 5u);
    // Looked up by content, since two files share a name and the order of the result is not relied
    // on. This works only while the models' bytes all differ.
    std::map<QByteArray, PDFFileAttachmentEmbedder::Recovered> byBytes;
    for (const auto& f : media.files)
        byBytes[f.recovered.bytes] = f.recovered;
    // Checked before the lookups because operator[] would insert an empty entry for a missing key,
    // hiding the fact that the bytes had changed.
    ASSERT_EQ(byBytes.count(inner.bytes), 1u);
    EXPECT_EQ(byBytes[inner.bytes].displayName, "nested.pdf");
    EXPECT_EQ(byBytes[inner.bytes].colorHex, "#FF0000");
    EXPECT_EQ(byBytes[inner.bytes].pageIndex, 0);
    EXPECT_EQ(byBytes[inner.bytes].rect, QRectF(100, 200, 40, 40));
    // This content holds each byte value from 0 to 255 once, so a zero byte or line ending treated
    // as text would break the lookup.
    EXPECT_EQ(byBytes[binary].displayName, vietnamese);
    EXPECT_EQ(byBytes[binary].pageIndex, 2);
    // Both slashes become underscores and the dots stay.
    EXPECT_EQ(byBytes["path"].displayName, ".._.._escape.txt"); // a bare name, never a path
    EXPECT_EQ(byBytes["path"].colorHex, "not a colour");
    EXPECT_EQ(byBytes["two"].displayName, "same.txt");

    // The keys come in the order of their character codes, as a name tree requires: full stop,
    // capital T, n, s. They keep the slashes that the recovered name loses, and the second
    // same.txt gets a suffix in its key only, its display name being unchanged.
    EXPECT_EQ(embeddedFileNames(saved.value().embeddedFiles()),
              QStringList({"../../escape.txt", vietnamese, "nested.pdf", "same.txt", "same.txt (1)"}));
    // An extra check by an independent reader, run only where the tool is installed.
    if (haveTool(QStringLiteral("qpdf"))) {
        const ToolRun listed = runTool(QStringLiteral("qpdf"), {QStringLiteral("--list-attachments"), path});
        EXPECT_TRUE(listed.out.contains("same.txt (1)")) << listed.out.constData();
    }
}

TEST_F(FileAttachmentEmbedderTest, AnExistingNameDictionaryKeepsItsOtherTreesAndOtherProgramsFiles)
{
    // Named destinations inline in the catalog: they stay beside the files.
    {
        // Object 7 is not among those written, so only the survival of the /Dests key is tested
        // here, not its content.
        PdfDocument doc = openPdf(workedExampleFile("<< /Type /Catalog /Pages 2 0 R /Names << /Dests 7 0 R >> >>"));
        const QString path = dir.filePath("inline.pdf");
        ASSERT_TRUE(NPC::save({model("a.txt", "A")}, doc, path));
        PdfResult<PdfDocument> saved = PdfDocument::openFile(path);
        ASSERT_TRUE(saved.ok());
        const PdfObject nameDictionary = PdfObject::catalog(saved.value()).get(u"Names");
        EXPECT_TRUE(nameDictionary.contains(u"Dests"));
        EXPECT_EQ(embeddedFileNames(saved.value().embeddedFiles()), QStringList({"a.txt"}));
        // The open document keeps its own name dictionary.
        EXPECT_EQ(PdfObject::catalog(doc).get(u"Names").keys(), QStringList({"Dests"}));
    }

    // A tree of an earlier save over two levels: our old entry goes, another
    // program's stays.
    ByteLayout l;
    l.object(1, "<< /Type /Catalog /Pages 2 0 R /Names 20 0 R >>").object(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    l.object(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] >>");
    l.object(20, "<< /EmbeddedFiles 21 0 R >>");
    l.object(21, "<< /Kids [25 0 R 26 0 R] >>");
    // The key is a.txt in hexadecimal UTF-16 with a byte order mark, a form that must compare
    // equal to the plain text.
    l.object(25, "<< /Names [ <FEFF0061002E007400780074> 23 0 R ] /Limits [(a.txt) (a.txt)] >>");
    // The brackets inside the string must not be taken for the end of the /Names array.
    l.object(26, "<< /Names [ (zz foreign [1].txt) 22 0 R ] /Limits [(zz) (zz)] >>");
    l.object(22, "<< /Type /Filespec /F (zz foreign [1].txt) /EF << /F 24 0 R >> >>");
    // Unlike object 22 this specification carries /Desc, and it is the one a save removes. Both
    // share stream 24, so the other program's file must still be readable once this entry is gone.
    l.object(23, "<< /Type /Filespec /F (a.txt) /Desc (Attachment) /EF << /F 24 0 R >> >>");
    l.object(24, "<< /Length 1 >>\nstream\nx\nendstream");
    l.section({1, 2, 3, 20, 21, 22, 23, 24, 25, 26}, "<< /Size 27 /Root 1 0 R >>");
    PdfDocument doc = openPdf(l.bytes);
    EXPECT_EQ(embeddedFileNames(doc.embeddedFiles()), QStringList({"a.txt", "zz foreign [1].txt"}));
    const QString path = dir.filePath("tree.pdf");
    // The old a.txt entry goes first, so its key is free and the new file takes it without a
    // suffix. The other name is still held by the entry that stays, so ours becomes "zz foreign
    // [1].txt (1)".
    ASSERT_TRUE(NPC::save({model("a.txt", "new"), model("zz foreign [1].txt", "mine")}, doc, path));
    PdfResult<PdfDocument> saved = PdfDocument::openFile(path);
    ASSERT_TRUE(saved.ok());
    const QList<PdfNamedFile> files = saved.value().embeddedFiles();
    ASSERT_EQ(embeddedFileNames(files), QStringList({"a.txt", "zz foreign [1].txt", "zz foreign [1].txt (1)"}));
    EXPECT_EQ(files[0].fileSpec.get(u"EF").get(u"F").streamData().value().data, "new");
    EXPECT_EQ(files[1].fileSpec.get(u"EF").get(u"F").streamData().value().data, "x");
    EXPECT_EQ(files[2].fileSpec.get(u"EF").get(u"F").streamData().value().data, "mine");

    // A save without attachments drops our entries and keeps the others.
    const QString without = dir.filePath("without.pdf");
    // Starts from doc again and not from tree.pdf, so the entry to be dropped is the old one in
    // object 23.
    ASSERT_TRUE(NPC::save({}, doc, without));
    PdfResult<PdfDocument> bare = PdfDocument::openFile(without);
    ASSERT_TRUE(bare.ok());
    EXPECT_EQ(embeddedFileNames(bare.value().embeddedFiles()), QStringList({"zz foreign [1].txt"}));
}

TEST_F(FileAttachmentEmbedderTest, ForeignAnnotationsAreReadWithDefaults)
{
    const QByteArray data = "compressed attachment data";
    // /FlateDecode expects zlib data, so these two header bytes go in front of the raw deflate
    // output. The length is given explicitly, as the array is meant to hold exactly two bytes.
    QByteArray z("\x78\x9C", 2);
    z += Deflate::deflateRaw(data).value();
    ByteLayout l;
    l.object(1, "<< /Type /Catalog /Pages 2 0 R >>").object(2, "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>");
    l.object(3, "<< /Type /Page /Parent 2 0 R /Annots [10 0 R 18 0 R] >>");
    l.object(4, "<< /Type /Page /Parent 2 0 R /Annots [14 0 R] >>");
    // Indirect /EF, Flate data, no colour and no name.
    l.object(10, "<</Type/Annot/Subtype/FileAttachment/Rect[1 2 3 4]/FS 11 0 R>>");
    l.object(11, "<< /Type /Filespec /EF 12 0 R >>");
    l.object(12, "<< /F 13 0 R >>");
    // /Length is taken from the compressed bytes, header included, not from the text they stand
    // for.
    l.object(13, "<< /Filter /FlateDecode /Length " + QByteArray::number(z.size()) + " >>\nstream\n" + z + "\nendstream");
    l.object(14, "<< /Type /Annot /Subtype /FileAttachment /Rect [0 0 5 5] /FS 15 0 R >>");
    l.object(15, "<< /F (x.txt) /EF << /F 16 0 R >> >>");
    l.object(16, "<< /Length 1 >>\nstream\nq\nendstream");
    // No file specification: stays as it is.
    l.object(18, "<< /Type /Annot /Subtype /FileAttachment /Rect [0 0 5 5] >>");
    l.section({1, 2, 3, 4, 10, 11, 12, 13, 14, 15, 16, 18}, "<< /Size 19 /Root 1 0 R >>");
    const NativeMediaReader::Media media = NativeMediaReader::read(openPdf(l.bytes));
    // Three annotations are on the pages but only two come back, as object 18 has no file to
    // recover. The assertion also guards the two indices used below.
    ASSERT_EQ(media.files.size(), 2u);
    EXPECT_EQ(media.files[0].recovered.bytes, data);
    // Object 11 has neither /F nor /UF, so the name falls back to a fixed word; the missing colour
    // likewise falls back to a default.
    EXPECT_EQ(media.files[0].recovered.displayName, "attachment");
    EXPECT_EQ(media.files[0].recovered.colorHex, "#0A84FF");
    // /Rect gives two corners while QRectF takes a corner and a size: 3 - 1 and 4 - 2 make it 2 by
    // 2.
    EXPECT_EQ(media.files[0].recovered.rect, QRectF(1, 2, 2, 2));
    EXPECT_EQ(media.files[0].recovered.pageIndex, 0);
    EXPECT_EQ(media.files[1].recovered.pageIndex, 1);
    EXPECT_EQ(media.files[1].recovered.displayName, "x.txt");
}
