#include "DoctoolsTestSupport.h"

#include "doctools/FlattenedExport.h"
#include "doctools/PageOrganisation.h"
#include "doctools/SecurityEngines.h"
#include "platform/pdf/PdfAnnotation.h"
#include "support/DamagedPdf.h"
#include "support/InlineAnnotationsPdf.h"

#include <QPainter>

#include <functional>
#include <map>

namespace davu::test {
namespace {

// One page with a red square annotation (with an appearance) and a link.
QByteArray annotatedPdf()
{
    PdfDocument doc = openPdf(labelledPdf(2));
    PdfPage page = doc.page(0);
    PdfAnnotation square = PdfAnnotation::create(QStringLiteral("Square"), QRectF(100, 100, 200, 200));
    square.setAppearanceDrawer([](QPainter& p, const QSizeF& size) { p.fillRect(QRectF(QPointF(), size), Qt::red); });
    EXPECT_TRUE(page.addAnnotation(square).ok());
    PdfAnnotation link = PdfAnnotation::create(QStringLiteral("Link"), QRectF(400, 400, 50, 20));
    link.setUrl(QUrl(QStringLiteral("https://example.org")));
    EXPECT_TRUE(page.addAnnotation(link).ok());
    return doc.writeToData().value();
}

bool hasRed(const QImage& image, QPoint at)
{
    const QColor c = image.pixelColor(at);
    return c.red() > 200 && c.green() < 60 && c.blue() < 60;
}

class SecurityEnginesTest : public ::testing::Test {
protected:
    TempEnvironment env;

    QString publishOne(ToolRun& run, const QString& expectedName, const QString& password = {})
    {
        auto published = run.publish();
        EXPECT_TRUE(published.ok());
        if (!published.ok() || published.value().paths.size() != 1)
            return {};
        EXPECT_EQ(QFileInfo(published.value().paths[0]).fileName(), expectedName);
        expectSoundPdf(published.value().paths[0], password);
        return published.value().paths[0];
    }

    QString writeInput(const QByteArray& bytes, const QString& name = QStringLiteral("in.pdf"))
    {
        const QString path = QDir(env.root()).filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }

    QByteArray protectedPdf(const QString& password)
    {
        PdfWriteOptions options;
        options.encryption = PdfEncryption::Aes256;
        options.userPassword = password;
        options.ownerPassword = password;
        return openPdf(labelledPdf(3)).writeToData(options).value();
    }
};

TEST_F(SecurityEnginesTest, UnlockAndProtectChangeOnlyThePassword)
{
    PdfDocument locked = openPdf(protectedPdf(QStringLiteral("old-pw")));
    ASSERT_TRUE(locked.unlock(QStringLiteral("old-pw")));
    RecordingRun r;
    ASSERT_TRUE(unlockPDF(r.run, locked, "Report").ok());
    EXPECT_EQ(r.reports, std::vector<double>{0.3});
    const QString unlocked = publishOne(r.run, QStringLiteral("Report \u2013 unlocked.pdf"));
    EXPECT_EQ(requiresPassword(unlocked), std::optional<bool>(false));
    EXPECT_EQ(pageTexts(openPdfFile(unlocked)), (QStringList{"P1", "P2", "P3"}));

    RecordingRun p;
    ASSERT_TRUE(protectPDFToFile(p.run, openPdf(labelledPdf(2)), "Report", QStringLiteral("new-pw")).ok());
    EXPECT_EQ(p.reports, std::vector<double>{0.3});
    const QString protectedPath = publishOne(p.run, QStringLiteral("Report \u2013 protected.pdf"), QStringLiteral("new-pw"));
    EXPECT_EQ(requiresPassword(protectedPath), std::optional<bool>(true));
    PdfDocument reopened = openPdfFile(protectedPath);
    EXPECT_FALSE(reopened.unlock(QStringLiteral("old-pw")));
    EXPECT_TRUE(reopened.unlock(QStringLiteral("new-pw")));

    // A second unlock of the same input takes the next name.
    ToolRun again;
    ASSERT_TRUE(unlockPDF(again, locked, "Report").ok());
    publishOne(again, QStringLiteral("Report \u2013 unlocked (2).pdf"));
}

TEST_F(SecurityEnginesTest, FlattenBakesAnnotationsIntoUprightPages)
{
    PdfFixtureBuilder builder;
    FixturePage turned;
    turned.rotate = -90;
    turned.lines = {QStringLiteral("Turned")};
    builder.addPage(turned);
    PdfDocument rotated = openPdf(builder.build());
    ToolRun rot;
    ASSERT_TRUE(flattenPDF(rot, rotated, "Turn").ok());
    PdfDocument flatRot = openPdfFile(publishOne(rot, QStringLiteral("Turn \u2013 flattened.pdf")));
    EXPECT_EQ(flatRot.page(0).mediaBox().size(), QSizeF(792, 612));
    EXPECT_EQ(flatRot.page(0).rotation(), 0);

    RecordingRun r;
    ASSERT_TRUE(flattenPDF(r.run, openPdf(annotatedPdf()), "Report").ok());
    EXPECT_EQ(r.reports, (std::vector<double>{0.5, 1.0}));
    PdfDocument flat = openPdfFile(publishOne(r.run, QStringLiteral("Report \u2013 flattened.pdf")));
    ASSERT_EQ(flat.pageCount(), 2);
    EXPECT_TRUE(flat.page(0).annotations().isEmpty());
    PdfRenderOptions noAnnotations;
    noAnnotations.annotations = false;
    const QImage image = flat.page(0).render({}, 1, noAnnotations).value();
    // The square (page space 100…300 from the bottom) is now page content.
    EXPECT_TRUE(hasRed(image, QPoint(200, 792 - 200)));

    // A file without pages is never made.
    ToolRun empty;
    const ToolStatus none = flattenPDF(empty, PdfDocument::create(), "Empty");
    ASSERT_FALSE(none.ok());
    EXPECT_EQ(none.error().text, QStringLiteral("Could not open this PDF file."));
    EXPECT_TRUE(empty.stagedPaths().isEmpty());
}

TEST_F(SecurityEnginesTest, StripAnnotationsKeepsLinksOnRequest)
{
    for (bool keepLinks : {true, false}) {
        TempEnvironment fresh;
        PdfDocument doc = openPdf(annotatedPdf());
        ToolRun run;
        ASSERT_TRUE(stripAnnotations(run, doc, "Report", keepLinks).ok());
        PdfDocument out = openPdfFile(publishOne(run, QStringLiteral("Report \u2013 no annotations.pdf")));
        QStringList kinds;
        for (const PdfAnnotation& a : out.page(0).annotations())
            kinds.append(a.type());
        EXPECT_EQ(kinds, keepLinks ? QStringList{QStringLiteral("Link")} : QStringList{}) << keepLinks;
    }
}

// Annotations written inline in /Annots go like any other; the link stays on request.
TEST_F(SecurityEnginesTest, StripAnnotationsTakesInlineOnesToo)
{
    for (bool keepLinks : {true, false}) {
        TempEnvironment fresh;
        PdfDocument doc = openPdf(inlineAnnotationsPdf());
        ToolRun run;
        ASSERT_TRUE(stripAnnotations(run, doc, "Inline", keepLinks).ok());
        const QString path = publishOne(run, QStringLiteral("Inline \u2013 no annotations.pdf"));
        QStringList kinds;
        for (const PdfAnnotation& a : openPdfFile(path).page(0).annotations())
            kinds.append(a.type());
        EXPECT_EQ(kinds, keepLinks ? QStringList{QStringLiteral("Link")} : QStringList{}) << keepLinks;
        QFile written(path);
        ASSERT_TRUE(written.open(QIODevice::ReadOnly));
        const QByteArray bytes = written.readAll();
        EXPECT_FALSE(bytes.contains("inline square")) << keepLinks;
        EXPECT_FALSE(bytes.contains("inline note")) << keepLinks;
    }
}

TEST_F(SecurityEnginesTest, DocumentInformationIsWrittenOrRemoved)
{
    EXPECT_EQ(keywordList(QStringLiteral("alpha, beta,, gamma ,")), (QStringList{"alpha", "beta", "gamma"}));
    PdfFixtureBuilder builder;
    builder.addPages(1).setInfo(QStringLiteral("Old title"), QStringLiteral("Old author"));
    {
        PdfDocument doc = openPdf(builder.build());
        RecordingRun r;
        ASSERT_TRUE(writeDocumentInfo(r.run, doc, "Report", QString(), "Ann", "Sub", "alpha, beta,, gamma ,").ok());
        EXPECT_EQ(r.reports, std::vector<double>{0.6});
        const QVariantMap info = openPdfFile(publishOne(r.run, QStringLiteral("Report \u2013 metadata edited.pdf"))).attributes();
        EXPECT_EQ(info.value("Title").toString(), QString());
        EXPECT_EQ(info.value("Author").toString(), QStringLiteral("Ann"));
        EXPECT_EQ(info.value("Subject").toString(), QStringLiteral("Sub"));
        EXPECT_EQ(info.value("Keywords").toString(), QStringLiteral("alpha, beta, gamma"));
    }
    {
        PdfDocument doc = openPdf(builder.build());
        ToolRun run;
        ASSERT_TRUE(stripDocumentInfo(run, doc, "Report").ok());
        const QVariantMap info = openPdfFile(publishOne(run, QStringLiteral("Report \u2013 metadata removed.pdf"))).attributes();
        EXPECT_TRUE(info.value("Title").toString().isEmpty());
        EXPECT_TRUE(info.value("Author").toString().isEmpty());
    }
}

TEST_F(SecurityEnginesTest, RepairRecoversReadablePagesAndRefusesLockedFiles)
{
    // A file whose cross-reference table is gone: MuPDF rebuilds it.
    QByteArray damaged = labelledPdf(2);
    damaged.truncate(damaged.lastIndexOf("xref"));
    RecordingRun r;
    ASSERT_TRUE(repairPDF(r.run, writeInput(damaged), "Report").ok());
    EXPECT_EQ(r.reports, (std::vector<double>{0.3, 0.8}));
    EXPECT_EQ(pageTexts(openPdfFile(publishOne(r.run, QStringLiteral("Report \u2013 repaired.pdf")))),
              (QStringList{"P1", "P2"}));

    struct Case {
        QByteArray bytes;
        QString password;
        const char* message;
    };
    const Case failures[] = {
        {QByteArray("not a pdf at all"), QString(), "No pages could be recovered from this file."},
        {protectedPdf(QStringLiteral("secret")), QString(), "Could not open this PDF file."},
        {protectedPdf(QStringLiteral("secret")), QStringLiteral("wrong"), "Could not open this PDF file."},
    };
    for (const Case& c : failures) {
        ToolRun run;
        auto status = repairPDF(run, writeInput(c.bytes, QStringLiteral("bad.pdf")), "Bad", c.password);
        ASSERT_FALSE(status.ok());
        EXPECT_EQ(status.error().text, QString::fromUtf8(c.message));
    }
    ToolRun withPassword;
    ASSERT_TRUE(repairPDF(withPassword, writeInput(protectedPdf(QStringLiteral("secret"))), "Locked",
                          QStringLiteral("secret")).ok());
    // The repaired copy is protected as the damaged file was.
    const QString repaired = publishOne(withPassword, QStringLiteral("Locked \u2013 repaired.pdf"), QStringLiteral("secret"));
    EXPECT_EQ(requiresPassword(repaired), std::optional<bool>(true));
    EXPECT_EQ(openPdfFile(repaired, QStringLiteral("secret")).pageCount(), 3);
}

// Damaged files that qpdf and mutool still rewrite with every page: the
// repair keeps every page too, and names the pages it could not read.
TEST_F(SecurityEnginesTest, RepairKeepsEveryPageOfADamagedTreeAndNamesThoseItCouldNotRead)
{
    struct Case {
        const char* name;
        PdfDamage damage;
        QStringList texts;
        QStringList notes;
    };
    const Case cases[] = {
        {"a flipped bit in a /Kids entry", PdfDamage::kidsEntryFlipped, {"P1", "P2", "P3"}, {}},
        {"a flipped bit in a page's /Type", PdfDamage::pageTypeFlipped, {"P1", "P2", "P3"}, {}},
        {"cut short at the last page", PdfDamage::cutAtLastPage, {"P1", "P2", ""},
         {"Left blank, could not be read: Page 3"}},
        {"a page object the reader cannot parse", PdfDamage::pageObjLineFlipped, {"", "P2", "P3"},
         {"Left blank, could not be read: Page 1"}},
        // Page 2 goes back to the place /Kids names for it, not to the
        // first place free.
        {"the first page lost, the second out of the tree", PdfDamage::firstTwoPagesHit, {"", "P2", "P3"},
         {"Left blank, could not be read: Page 1"}},
        {"a /Count larger than the tree", PdfDamage::countTooLarge, {"P1", "P2", "P3"},
         {"Left out, could not be read: Page 4, Page 5, Page 6, Page 7"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ToolRun run;
        ASSERT_TRUE(repairPDF(run, writeInput(threePagePdf(c.damage), QStringLiteral("Damaged.pdf")), "Damaged").ok());
        auto published = run.publish();
        ASSERT_TRUE(published.ok());
        ASSERT_EQ(published.value().paths.size(), 1);
        EXPECT_EQ(published.value().notes, c.notes);
        const QString path = published.value().paths[0];
        expectSoundPdf(path);
        PdfDocument repaired = openPdfFile(path);
        EXPECT_EQ(pageTexts(repaired), c.texts);
        // An empty page keeps the size of its neighbours.
        for (int i = 0; i < repaired.pageCount(); ++i)
            EXPECT_EQ(repaired.page(i).mediaBox(), QRectF(0, 0, 300, 400)) << i;
        QFile::remove(path);
    }
}

// Files of the field that qpdf rewrites with every page: the repair keeps
// as many pages, each at its place with the text qpdf has there, and more
// where the file still holds it (a page the damaged tree lost, back in the
// node its /Parent names; objects a rebuilt cross-reference table lost; a
// stream read to its "endstream"). Pages nothing is left of are blank and
// named by their number.
TEST_F(SecurityEnginesTest, RepairKeepsWhatQpdfKeepsAtItsPlace)
{
    DAVU_REQUIRE_TOOLS("qpdf");
    struct Case {
        const char* file;
        std::map<int, QString> starts; // page number: how its text starts, where ours holds more than qpdf's
        QStringList notes;
    };
    const Case cases[] = {
        {"damaged-kids-36-pages.pdf",
         {{28, "Appendix A: Copying Information 25"},
          {29, "Appendix A: Copying Information 26"},
          {30, "Appendix A: Copying Information 27"},
          {36, "33 Function and Data Index"}},
         {}},
        {"damaged-3-pages-qpdf-recovers.pdf", {}, {}},
        {"damaged-3-pages-first-unreadable.pdf", {{3, "Page 3"}}, {"Left blank, could not be read: Page 1"}},
        {"stream-length-negative.pdf", {}, {}},
        // The root of the page tree does not parse: the file opens for
        // repair only once its objects are read again.
        {"page-tree-root-garbled.pdf", {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const QString input = QStringLiteral(DAVU_SOURCE_DIR "/tests/platform/damaged/") + QLatin1String(c.file);
        const QString byQpdf = QDir(env.root()).filePath(QStringLiteral("qpdf.pdf"));
        const int code = runProgram(QStringLiteral("qpdf"), {input, byQpdf});
        ASSERT_TRUE(code == 0 || code == 3);
        const QStringList qpdfTexts = pageTexts(openPdfFile(byQpdf));

        ToolRun run;
        ASSERT_TRUE(repairPDF(run, input, "Damaged").ok());
        auto published = run.publish();
        ASSERT_TRUE(published.ok());
        EXPECT_EQ(published.value().notes, c.notes);
        const QStringList texts = pageTexts(openPdfFile(published.value().paths[0]));
        ASSERT_EQ(texts.size(), qpdfTexts.size());
        for (int i = 0; i < texts.size(); ++i) {
            const auto more = c.starts.find(i + 1);
            if (more != c.starts.end())
                EXPECT_TRUE(texts[i].simplified().startsWith(more->second)) << "page " << i + 1;
            else
                EXPECT_EQ(texts[i], qpdfTexts[i]) << "page " << i + 1;
        }
        QFile::remove(byQpdf);
    }
}

// pdf.js's PDFBOX-4352-0.pdf, whose /Encrypt names an object that does not
// parse: nothing in it is encrypted, and the tools write its one blank page
// (200 x 50) as a file without protection that qpdf reads clean.
TEST_F(SecurityEnginesTest, AFileWhoseEncryptionDoesNotParseIsWrittenWithItsPage)
{
    DAVU_REQUIRE_TOOLS("qpdf");
    const QString input = QStringLiteral(DAVU_SOURCE_DIR "/tests/platform/damaged/pdfjs-pdfbox-4352-0.pdf");
    const std::pair<const char*, std::function<ToolStatus(ToolRun&, PdfDocument&)>> tools[] = {
        {"rotate", [](ToolRun& run, PdfDocument& in) { return rotatePagesToFile(run, in, "Out", {0}, 90); }},
        {"remove annotations", [](ToolRun& run, PdfDocument& in) { return stripAnnotations(run, in, "Out", true); }},
        {"repair", [input](ToolRun& run, PdfDocument&) { return repairPDF(run, input, "Out"); }},
    };
    for (const auto& [name, engine] : tools) {
        SCOPED_TRACE(name);
        PdfDocument document = openPdfFile(input);
        ASSERT_EQ(document.pageCount(), 1);
        ToolRun run;
        const ToolStatus ran = engine(run, document);
        ASSERT_TRUE(ran.ok()) << ran.error().text.toStdString();
        auto published = run.publish();
        ASSERT_TRUE(published.ok());
        ASSERT_EQ(published.value().paths.size(), 1);
        // Repair writes a file qpdf opens; the other tools append to the
        // damaged file, which qpdf reads no worse than the file itself.
        // The page's content stays as stored, 64 bytes no reader can
        // inflate.
        const QString out = published.value().paths[0];
        QByteArray pages;
        const int read = runProgram(QStringLiteral("qpdf"), {QStringLiteral("--show-npages"), out}, &pages);
        constexpr int unread = 2; // qpdf's exit for errors; 3 is for warnings
        if (QLatin1String(name) == QLatin1String("repair"))
            EXPECT_EQ(read, 0) << pages.constData();
        else if (runProgram(QStringLiteral("qpdf"), {QStringLiteral("--show-npages"), input}, &pages) != unread)
            EXPECT_NE(read, unread);
        const PdfDocument written = openPdfFile(out);
        EXPECT_FALSE(written.isEncrypted());
        ASSERT_EQ(written.pageCount(), 1);
        EXPECT_EQ(written.page(0).mediaBox(), QRectF(0, 0, 200, 50));
        QFile::remove(out);
    }
}

// The library's flattened copy is named for its document and, for a
// protected one, protected as it is before it is written anywhere.
TEST_F(SecurityEnginesTest, FlattenedExportIsProtectedFromTheStart)
{
    EXPECT_EQ(flattenedCopyName(QStringLiteral("Report")), QStringLiteral("Report \u2013 flattened.pdf"));
    QTemporaryDir dir;
    auto plain = exportFlattenedCopy(openPdf(annotatedPdf()), "Report");
    ASSERT_TRUE(plain.ok());
    const QString plainPath = dir.filePath(QStringLiteral("plain.pdf"));
    ASSERT_TRUE(FlattenedExport::write(plain.value(), plainPath).ok());
    EXPECT_EQ(requiresPassword(plainPath), std::optional<bool>(false));

    // A protected document's copy is protected as it is.
    PdfWriteOptions options;
    options.encryption = PdfEncryption::Aes256;
    options.userPassword = options.ownerPassword = QStringLiteral("pw12");
    PdfDocument protectedDocument = openPdf(openPdf(annotatedPdf()).writeToData(options).value());
    ASSERT_TRUE(protectedDocument.unlock(QStringLiteral("pw12")));
    auto locked = exportFlattenedCopy(protectedDocument, "Report");
    ASSERT_TRUE(locked.ok());
    EXPECT_TRUE(locked.value().document.isEncrypted()) << "protected before it is written";
    const QString lockedPath = dir.filePath(QStringLiteral("locked.pdf"));
    ASSERT_TRUE(FlattenedExport::write(locked.value(), lockedPath).ok());
    EXPECT_EQ(requiresPassword(lockedPath), std::optional<bool>(true));
    expectSoundPdf(lockedPath, QStringLiteral("pw12"));
}

} // namespace
} // namespace davu::test
