// Exported copies with burnt-in redactions, checked the way other readers
// see them, and page images with the annotations drawn over the page.
#include <gtest/gtest.h>

#include "interchange/NativePDFAnnotationConverter.h"
#include "platform/PdfTestTools.h"
#include "platform/core/Paths.h"
#include "support/PdfFixtureBuilder.h"
#include "support/TempEnvironment.h"
#include "tools/export/PDFExportService.h"

#include <QDir>

using namespace davu;
using namespace davu::test;

namespace {

// Makes an annotation of kind K on a page. Only the base part is assigned from fresh(), so the
// fields that K adds keep their defaults; a text markup therefore still needs its quads set by the
// caller.
template <typename K>
K on(qint64 page, const QRectF& bounds, const QString& color)
{
    K k;
    static_cast<AnnotationBase&>(k) = AnnotationBase::fresh(page, bounds);
    k.color = color;
    return k;
}

// Page 0: a secret first line and a second line; page 1: public text.
QByteArray twoPageText(QSizeF firstPage = {612, 792})
{
    // Only the first page takes the given size; the second keeps the default of the fixture. That
    // lets a test make the page to be redacted impossible to render while the other stays
    // ordinary.
    FixturePage first;
    first.size = firstPage;
    first.lines = {QStringLiteral("TOPSECRET payroll figures"), QStringLiteral("Quarterly summary visible")};
    FixturePage second;
    second.lines = {QStringLiteral("Public appendix text")};
    return PdfFixtureBuilder().addPage(first).addPage(second).build();
}

// The box over the first line of a fixture page (Helvetica 12 from the top left).
const QRectF firstLineBox(0, 760, 612, 32);

// Returns the text an independent reader finds in the file, taken from its standard output. A name
// other than pdftotext runs mutool. The password is passed only when there is one, and its option
// goes before the path.
QString extractedText(const QString& tool, const QString& pdf, const std::optional<QString>& password = {})
{
    QStringList args;
    if (tool == QLatin1String("pdftotext")) {
        if (password)
            args << QStringLiteral("-upw") << *password;
        args << pdf << QStringLiteral("-");
        return QString::fromUtf8(runTool(tool, args).out);
    }
    args << QStringLiteral("draw") << QStringLiteral("-F") << QStringLiteral("txt");
    if (password)
        args << QStringLiteral("-p") << *password;
    args << pdf;
    return QString::fromUtf8(runTool(QStringLiteral("mutool"), args).out);
}

// Names the files lying in the private temporary directory. The tests use it to prove that the
// export removes its working copies, both on success and on failure.
QStringList leftovers()
{
    return QDir(Paths::privateTemporaryRoot()).entryList(QDir::Files | QDir::NoDotAndDotDot);
}

} // namespace

class PDFExportServiceTest : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture object for each test, so each one gets an environment of its
    // own.
    TempEnvironment env;
};

TEST_F(PDFExportServiceTest, RedactedTextIsGoneForEveryReaderAndTheRestRemains)
{
    DAVU_REQUIRE_TOOLS("pdftotext", "mutool");
    const struct {
        const char* name;
        std::optional<QString> password;
    } cases[] = {{"plain", std::nullopt}, {"with export password", QStringLiteral("s3cret")}};
    for (const auto& c : cases) {
        auto document = openPdf(twoPageText());
        auto redact = on<RedactAnnotation>(0, firstLineBox, QStringLiteral("#000000"));
        // The document has pages 0 and 1 only. A redaction for page 4 has to be passed over
        // without failing the export or adding a page.
        auto beyond = on<RedactAnnotation>(4, firstLineBox, QStringLiteral("#000000")); // no such page
        auto highlight = on<TextMarkupAnnotation>(1, QRectF(0, 760, 200, 20), QStringLiteral("#FFFF00"));
        highlight.quads = {highlight.bounds};
        PDFExportService::ExportOptions options;
        options.writeOptions = passwordWriteOptions(c.password);
        auto out = PDFExportService::exportWithRedactions(
            document, {AnyAnnotation(redact), AnyAnnotation(highlight), AnyAnnotation(beyond)}, options);
        ASSERT_TRUE(out) << c.name;
        // The exported file is still held by out, so it must be the one file left; anything beside
        // it would be a working copy that was not removed.
        EXPECT_EQ(leftovers(), QStringList{QFileInfo(out.value()->fileName()).fileName()}) << c.name;
        // The export may hold private text, so neither the group nor others may read it.
        EXPECT_EQ(QFile::permissions(out.value()->fileName()) & (QFile::ReadGroup | QFile::ReadOther), 0) << c.name;

        // Two unrelated readers are asked, since text missed by one could still be found by the
        // other.
        for (const char* tool : {"pdftotext", "mutool"}) {
            const QString text = extractedText(QString::fromLatin1(tool), out.value()->fileName(), c.password);
            EXPECT_FALSE(text.contains(QStringLiteral("TOPSECRET"))) << c.name << " " << tool;
            EXPECT_TRUE(text.contains(QStringLiteral("Public appendix"))) << c.name << " " << tool;
        }

        auto opened = PdfDocument::openFile(out.value()->fileName());
        ASSERT_TRUE(opened.ok()) << c.name;
        PdfDocument back = opened.value();
        // The export password has to lock the new file, and a plain export must open without one.
        EXPECT_EQ(back.isLocked(), c.password.has_value()) << c.name;
        if (c.password) {
            ASSERT_TRUE(back.unlock(*c.password));
        }
        ASSERT_EQ(back.pageCount(), 2) << c.name;
        // The whole redacted page becomes a picture, so even its second line, which was not
        // covered, is no longer text. What remains of the document as text is page 1.
        EXPECT_TRUE(back.page(0).string().trimmed().isEmpty()) << c.name;
        // The box itself is part of the picture; the other annotation stays native.
        auto pixels = back.page(0).render(QRectF(), 1);
        ASSERT_TRUE(pixels.ok());
        // At scale 1 a pixel is a point and rows count from the top: row 12 is y = 780, inside the
        // box from 760 to 792, and row 200 is y = 592, below both lines of text.
        EXPECT_EQ(QColor(pixels.value().pixel(300, 12)), QColor(Qt::black)) << c.name;
        EXPECT_EQ(QColor(pixels.value().pixel(300, 200)), QColor(Qt::white)) << c.name;
        const QList<PdfAnnotation> natives = back.page(1).annotations();
        ASSERT_EQ(natives.size(), 1) << c.name;
        EXPECT_EQ(natives[0].type(), QStringLiteral("Highlight")) << c.name;
        // The redaction was burnt into the picture and must not come back as an annotation that a
        // reader could move or delete.
        EXPECT_TRUE(back.page(0).annotations().isEmpty()) << c.name;
        // Letting go of the pointer must delete the file. The next case relies on this too,
        // because it expects to find only its own export in the directory.
        out.value().reset();
        EXPECT_TRUE(leftovers().isEmpty()) << c.name;
    }
}

TEST_F(PDFExportServiceTest, WithoutRedactionsTheAnnotationsAreWrittenAsTheyAre)
{
    auto document = openPdf(twoPageText());
    auto highlight = on<TextMarkupAnnotation>(0, QRectF(0, 760, 200, 20), QStringLiteral("#FFFF00"));
    highlight.quads = {highlight.bounds};
    auto out = PDFExportService::exportWithRedactions(document, {AnyAnnotation(highlight)}, {});
    ASSERT_TRUE(out);
    // Even without redactions the result is a temporary file, which stays as long as out holds it.
    EXPECT_EQ(leftovers().size(), 1);
    auto back = PdfDocument::openFile(out.value()->fileName());
    ASSERT_TRUE(back.ok());
    // With nothing to redact no page is turned into a picture, so the text can still be extracted.
    EXPECT_TRUE(back.value().page(0).string().contains(QStringLiteral("TOPSECRET")));
    EXPECT_EQ(back.value().page(0).annotations().size(), 1);
}

TEST_F(PDFExportServiceTest, APageThatCannotBeFlattenedFailsTheExport)
{
    // A redacted page of one point cannot become a picture: copying it
    // through would keep what was redacted.
    auto document = openPdf(twoPageText({1, 1}));
    auto redact = on<RedactAnnotation>(0, QRectF(0, 0, 1, 1), QStringLiteral("#000000"));
    const auto exported = PDFExportService::exportWithRedactions(document, {AnyAnnotation(redact)}, {});
    ASSERT_FALSE(exported);
    EXPECT_EQ(exported.error().reason, SaveErrorReason::EncodeFailed);
    // The second entry point has to refuse the same page for the same reason, since it returns a
    // document directly and does not go through the exported file.
    const auto flattened =
        PDFExportService::redactedOutputDocument(document, {AnyAnnotation(redact)}, nullptr, std::nullopt);
    ASSERT_FALSE(flattened);
    EXPECT_EQ(flattened.error().reason, SaveErrorReason::EncodeFailed);
    // A failed export must clean up as well, or a partial copy of the page would stay on disk.
    EXPECT_TRUE(leftovers().isEmpty());
}

TEST_F(PDFExportServiceTest, RedactedOutputDocumentBurnsInOnlyRedactedPages)
{
    auto document = openPdf(twoPageText());
    auto highlight = on<TextMarkupAnnotation>(1, QRectF(0, 760, 200, 20), QStringLiteral("#FFFF00"));
    highlight.quads = {highlight.bounds};
    // A highlight alone does not count as a redaction, so there is nothing to burn in.
    const auto same = PDFExportService::redactedOutputDocument(document, {AnyAnnotation(highlight)}, nullptr, {});
    ASSERT_TRUE(same);
    EXPECT_TRUE(same.value() == document); // the very document, not a copy

    auto redact = on<RedactAnnotation>(0, firstLineBox, QStringLiteral("#000000"));
    const auto redacted = PDFExportService::redactedOutputDocument(document, {AnyAnnotation(redact)}, nullptr, {});
    ASSERT_TRUE(redacted);
    ASSERT_EQ(redacted.value().pageCount(), 2);
    EXPECT_FALSE(redacted.value().page(0).string().contains(QStringLiteral("TOPSECRET")));
    // Page 1 carries no redaction and must be copied through with its text intact.
    EXPECT_TRUE(redacted.value().page(1).string().contains(QStringLiteral("Public appendix")));
    EXPECT_TRUE(leftovers().isEmpty());
}

TEST_F(PDFExportServiceTest, ProtectedDocumentIsRedactedWithItsPasswordAndLeavesNoCopy)
{
    auto plain = openPdf(twoPageText());
    // The protected input is written under env.root(), not in the directory that leftovers()
    // lists, so it does not disturb the check at the end.
    const QString protectedPath = env.root() + QStringLiteral("/protected.pdf");
    ASSERT_TRUE(NativePDFAnnotationConverter::save({}, plain, protectedPath,
                                                   {nullptr, false, passwordWriteOptions(QStringLiteral("pw"))}));
    auto opened = PdfDocument::openFile(protectedPath);
    ASSERT_TRUE(opened.ok());
    PdfDocument document = opened.value();
    ASSERT_TRUE(document.isLocked());
    // Opening the file gives a locked document. It is unlocked here, and the same password is
    // handed to the redaction call as well.
    ASSERT_TRUE(document.unlock(QStringLiteral("pw")));
    auto redact = on<RedactAnnotation>(0, firstLineBox, QStringLiteral("#000000"));
    const auto redacted =
        PDFExportService::redactedOutputDocument(document, {AnyAnnotation(redact)}, nullptr, QStringLiteral("pw"));
    ASSERT_TRUE(redacted);
    EXPECT_FALSE(redacted.value().page(0).string().contains(QStringLiteral("TOPSECRET")));
    EXPECT_TRUE(leftovers().isEmpty());
}

// A redacted page of text stays about the size of text: its picture is
// compressed, nothing the other pages share is copied, and its links stay.
// A protected document stays protected as it was.
TEST_F(PDFExportServiceTest, RedactedPagesStayCompactKeepTheirLinksAndTheProtection)
{
    // Builds 36 pages of 50 lines each. Only the page at index 2 starts with the secret line, and
    // the body text counts pages from one, so index 3 reads "Page 4".
    PdfFixtureBuilder builder;
    // The input must be compressed too, otherwise its size would be inflated and the comparison at
    // the end would prove little.
    builder.setCompressContent(true);
    for (int i = 0; i < 36; ++i) {
        FixturePage page;
        page.lines.append(i == 2 ? QStringLiteral("TOPSECRET payroll figures") : QStringLiteral("Heading"));
        for (int line = 1; line < 50; ++line)
            page.lines.append(QStringLiteral("Page %1 line %2 of ordinary body text to read").arg(i + 1).arg(line));
        // A small figure per page, as real documents weigh about 7 KB a page.
        QImage figure(48, 48, QImage::Format_RGB32);
        // The page index enters the red and green values, so no two neighbouring pages carry the
        // same figure and sharing one image cannot shrink the input.
        for (int y = 0; y < figure.height(); ++y)
            for (int x = 0; x < figure.width(); ++x)
                figure.setPixel(x, y, qRgb((x * 37 + y * 11 + i) * 7919 % 256, (x * y + i) * 104729 % 256, (x + y * 3) * 31 % 256));
        page.image = figure;
        page.imageRect = QRectF(420, 40, 120, 120);
        builder.addPage(page);
    }
    const QByteArray source = builder.build();
    const struct {
        const char* name;
        std::optional<QString> password;
    } cases[] = {{"plain", std::nullopt}, {"protected", QStringLiteral("pw")}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PdfDocument document = openPdf(source);
        // The protected case writes the source with AES-256 and one password for both user and
        // owner, then reopens and unlocks the result, so that the redaction starts from a document
        // that is really encrypted.
        if (c.password) {
            PdfWriteOptions protect;
            protect.encryption = PdfEncryption::Aes256;
            protect.userPassword = protect.ownerPassword = *c.password;
            document = openPdf(document.writeToData(protect).valueOr({}));
            ASSERT_TRUE(document.unlock(*c.password));
        }
        // Measured before the link is added. If this write failed the size would be 0, and the
        // limit of twice the input would then fail instead of passing unnoticed.
        const qsizetype inputSize = document.writeToData().valueOr({}).size();
        // The link is put into the PDF itself and not into the list of annotations passed on. At y
        // 300 to 320 it lies well below the redacted box, so it has to survive the flattening of
        // its page.
        PdfAnnotation link = PdfAnnotation::create(QStringLiteral("Link"), QRectF(72, 300, 200, 20));
        link.setUrl(QUrl(QStringLiteral("https://example.org/kept")));
        ASSERT_TRUE(document.page(2).addAnnotation(link).ok());
        auto redact = on<RedactAnnotation>(2, firstLineBox, QStringLiteral("#000000"));

        const auto redacted = PDFExportService::redactedOutputDocument(document, {AnyAnnotation(redact)}, nullptr,
                                                                       c.password);
        ASSERT_TRUE(redacted);
        PdfDocument out = redacted.value();
        // Encryption must neither be lost nor added on the way through.
        EXPECT_EQ(out.isEncrypted(), c.password.has_value());
        // The returned document may need its password again before its pages can be read.
        if (out.isLocked()) {
            ASSERT_TRUE(out.unlock(*c.password));
        }
        ASSERT_EQ(out.pageCount(), 36);
        EXPECT_FALSE(out.page(2).string().contains(QStringLiteral("TOPSECRET")));
        EXPECT_TRUE(out.page(3).string().contains(QStringLiteral("Page 4 line 3")));
        const QList<PdfAnnotation> links = out.page(2).annotations();
        // Exactly one annotation also shows that the redaction itself was not written beside the
        // link.
        ASSERT_EQ(links.size(), 1);
        EXPECT_EQ(links[0].url(), QUrl(QStringLiteral("https://example.org/kept")));
        const QByteArray written = out.writeToData().valueOr({});
        const qsizetype outputSize = written.size();
        // An empty result would pass the upper limit on the size, so it is ruled out first.
        EXPECT_GT(outputSize, 0);
        // Here mutool is optional: without it only this deeper look is left out, and the checks on
        // text, links and size still run.
        if (haveTool(QStringLiteral("mutool"))) {
            // Not even an object nothing refers to keeps the redacted text:
            // decrypted and expanded, every object kept, it is not there.
            const QString saved = env.root() + QStringLiteral("/redacted.pdf");
            const QString expanded = env.root() + QStringLiteral("/expanded.pdf");
            ASSERT_TRUE(writeFile(saved, written));
            // In mutool clean, -d expands the streams and -D removes the encryption. No garbage
            // collection is asked for, since that would drop the very objects to be searched.
            QStringList args{QStringLiteral("clean"), QStringLiteral("-d"), QStringLiteral("-D")};
            if (c.password)
                args << QStringLiteral("-p") << *c.password;
            ASSERT_EQ(runTool(QStringLiteral("mutool"), args << saved << expanded).exitCode, 0);
            QFile file(expanded);
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            const QByteArray all = file.readAll();
            // Finding ordinary body text proves that the streams really were expanded. Without
            // this, the search for the secret would also succeed on data that is still compressed.
            EXPECT_TRUE(all.contains("Page 4 line 3"));
            EXPECT_FALSE(all.contains("TOPSECRET"));
        }
        EXPECT_LT(outputSize, 2 * inputSize) << outputSize << " against " << inputSize;
        // Burnt in at two pixels per point.
        auto pixels = out.page(2).render(QRectF(), 1);
        ASSERT_TRUE(pixels.ok());
        EXPECT_EQ(QColor(pixels.value().pixel(300, 12)), QColor(Qt::black));
    }
}
