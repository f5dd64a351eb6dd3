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

// Builds an annotation of type K at the given place. Assigning through the base reference fills
// only the AnnotationBase part, so the fields K adds keep their defaults except the colour; K has
// to derive from AnnotationBase and have a color member.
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
    FixturePage first;
    // Only the first page takes the given size; the second keeps the fixture's default.
    first.size = firstPage;
    first.lines = {QStringLiteral("TOPSECRET payroll figures"), QStringLiteral("Quarterly summary visible")};
    FixturePage second;
    second.lines = {QStringLiteral("Public appendix text")};
    return PdfFixtureBuilder().addPage(first).addPage(second).build();
}

// The box over the first line of a fixture page (Helvetica 12 from the top left).
const QRectF firstLineBox(0, 760, 612, 32);

// Text of a whole PDF as an outside program reads it. Only pdftotext is told apart by name; any
// other name runs mutool. The password option goes before the file, and for pdftotext the closing
// dash sends the text to standard output, from which it is read.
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

// Names of the files now in the private temporary folder, subfolders left out. The tests use it to
// show that an export holds one file while its result lives and none after.
QStringList leftovers()
{
    return QDir(Paths::privateTemporaryRoot()).entryList(QDir::Files | QDir::NoDotAndDotDot);
}

} // namespace

// gtest builds this afresh for each test, so each runs in a temporary environment of its own.
class PDFExportServiceTest : public ::testing::Test {
protected:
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
        auto beyond = on<RedactAnnotation>(4, firstLineBox, QStringLiteral("#000000")); // no such page
        auto highlight = on<TextMarkupAnnotation>(1, QRectF(0, 760, 200, 20), QStringLiteral("#FFFF00"));
        highlight.quads = {highlight.bounds};
        PDFExportService::ExportOptions options;
        options.writeOptions = passwordWriteOptions(c.password);
        // Page 4 does not exist in this two-page document: the redaction aimed at it has to be
        // passed over without failing the export.
        auto out = PDFExportService::exportWithRedactions(
            document, {AnyAnnotation(redact), AnyAnnotation(highlight), AnyAnnotation(beyond)}, options);
        ASSERT_TRUE(out) << c.name;
        // Exactly the returned file may lie in the folder: a second name would be an intermediate
        // copy, which could still hold the redacted text.
        EXPECT_EQ(leftovers(), QStringList{QFileInfo(out->fileName()).fileName()}) << c.name;
        // The mask keeps two read bits; zero means neither the group nor others can read the
        // exported copy.
        EXPECT_EQ(QFile::permissions(out->fileName()) & (QFile::ReadGroup | QFile::ReadOther), 0) << c.name;

        for (const char* tool : {"pdftotext", "mutool"}) {
            const QString text = extractedText(QString::fromLatin1(tool), out->fileName(), c.password);
            EXPECT_FALSE(text.contains(QStringLiteral("TOPSECRET"))) << c.name << " " << tool;
            EXPECT_TRUE(text.contains(QStringLiteral("Public appendix"))) << c.name << " " << tool;
        }

        auto opened = PdfDocument::openFile(out->fileName());
        ASSERT_TRUE(opened.ok()) << c.name;
        PdfDocument back = opened.value();
        EXPECT_EQ(back.isLocked(), c.password.has_value()) << c.name;
        if (c.password) {
            ASSERT_TRUE(back.unlock(*c.password));
        }
        ASSERT_EQ(back.pageCount(), 2) << c.name;
        // The redacted page has become a picture, so even its second line, outside the box, no
        // longer comes out as text.
        EXPECT_TRUE(back.page(0).string().trimmed().isEmpty()) << c.name;
        // The box itself is part of the picture; the other annotation stays native.
        auto pixels = back.page(0).render(QRectF(), 1);
        ASSERT_TRUE(pixels.ok());
        // At scale 1 a pixel is a point and rows count from the top: row 12 is page y 780, inside
        // the box from 760 to 792, while row 200 is page y 592, bare paper.
        EXPECT_EQ(QColor(pixels.value().pixel(300, 12)), QColor(Qt::black)) << c.name;
        EXPECT_EQ(QColor(pixels.value().pixel(300, 200)), QColor(Qt::white)) << c.name;
        const QList<PdfAnnotation> natives = back.page(1).annotations();
        ASSERT_EQ(natives.size(), 1) << c.name;
        EXPECT_EQ(natives[0].type(), QStringLiteral("Highlight")) << c.name;
        EXPECT_TRUE(back.page(0).annotations().isEmpty()) << c.name;
        // The file lives as long as the returned object; dropping that has to remove it.
        out.reset();
        EXPECT_TRUE(leftovers().isEmpty()) << c.name;
    }
}

// With nothing to redact, the page is not turned into a picture: its text stays readable and the
// highlight stays an annotation.
TEST_F(PDFExportServiceTest, WithoutRedactionsTheAnnotationsAreWrittenAsTheyAre)
{
    auto document = openPdf(twoPageText());
    auto highlight = on<TextMarkupAnnotation>(0, QRectF(0, 760, 200, 20), QStringLiteral("#FFFF00"));
    highlight.quads = {highlight.bounds};
    auto out = PDFExportService::exportWithRedactions(document, {AnyAnnotation(highlight)}, {});
    ASSERT_TRUE(out);
    EXPECT_EQ(leftovers().size(), 1);
    auto back = PdfDocument::openFile(out->fileName());
    ASSERT_TRUE(back.ok());
    EXPECT_TRUE(back.value().page(0).string().contains(QStringLiteral("TOPSECRET")));
    EXPECT_EQ(back.value().page(0).annotations().size(), 1);
}

TEST_F(PDFExportServiceTest, APageThatCannotBeFlattenedFailsTheExport)
{
    // A redacted page of one point cannot become a picture: copying it
    // through would keep what was redacted.
    auto document = openPdf(twoPageText({1, 1}));
    // The box covers the whole one-point page, and both ways of redacting have to return nothing
    // instead of a document.
    auto redact = on<RedactAnnotation>(0, QRectF(0, 0, 1, 1), QStringLiteral("#000000"));
    EXPECT_FALSE(PDFExportService::exportWithRedactions(document, {AnyAnnotation(redact)}, {}));
    EXPECT_FALSE(PDFExportService::redactedOutputDocument(document, {AnyAnnotation(redact)}, nullptr, std::nullopt));
    EXPECT_TRUE(leftovers().isEmpty());
}

// Without a redaction the call hands back the document it was given; with one, page 0 loses its
// text and page 1 keeps its own. No file may be left, even while the redacted document is still
// held.
TEST_F(PDFExportServiceTest, RedactedOutputDocumentBurnsInOnlyRedactedPages)
{
    auto document = openPdf(twoPageText());
    auto highlight = on<TextMarkupAnnotation>(1, QRectF(0, 760, 200, 20), QStringLiteral("#FFFF00"));
    highlight.quads = {highlight.bounds};
    const auto same = PDFExportService::redactedOutputDocument(document, {AnyAnnotation(highlight)}, nullptr, {});
    ASSERT_TRUE(same);
    EXPECT_TRUE(*same == document); // the very document, not a copy

    auto redact = on<RedactAnnotation>(0, firstLineBox, QStringLiteral("#000000"));
    const auto redacted = PDFExportService::redactedOutputDocument(document, {AnyAnnotation(redact)}, nullptr, {});
    ASSERT_TRUE(redacted);
    ASSERT_EQ(redacted->pageCount(), 2);
    EXPECT_FALSE(redacted->page(0).string().contains(QStringLiteral("TOPSECRET")));
    EXPECT_TRUE(redacted->page(1).string().contains(QStringLiteral("Public appendix")));
    EXPECT_TRUE(leftovers().isEmpty());
}

TEST_F(PDFExportServiceTest, ProtectedDocumentIsRedactedWithItsPasswordAndLeavesNoCopy)
{
    auto plain = openPdf(twoPageText());
    // The source lies in the environment's root and not in the private temporary folder, so the
    // check at the end counts only what redacting leaves.
    const QString protectedPath = env.root() + QStringLiteral("/protected.pdf");
    ASSERT_TRUE(NativePDFAnnotationConverter::save({}, plain, protectedPath,
                                                   {nullptr, false, passwordWriteOptions(QStringLiteral("pw"))}));
    auto opened = PdfDocument::openFile(protectedPath);
    ASSERT_TRUE(opened.ok());
    PdfDocument document = opened.value();
    ASSERT_TRUE(document.isLocked());
    ASSERT_TRUE(document.unlock(QStringLiteral("pw")));
    auto redact = on<RedactAnnotation>(0, firstLineBox, QStringLiteral("#000000"));
    const auto redacted =
        PDFExportService::redactedOutputDocument(document, {AnyAnnotation(redact)}, nullptr, QStringLiteral("pw"));
    ASSERT_TRUE(redacted);
    EXPECT_FALSE(redacted->page(0).string().contains(QStringLiteral("TOPSECRET")));
    EXPECT_TRUE(leftovers().isEmpty());
}
