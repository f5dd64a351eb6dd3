// Share, Save a Copy, Export Flattened and Reduce File Size run end to end
// through their controller on a loaded session, their panels and alerts
// answered by the test; the files they write are checked the way other
// programs read them. The window's part is only how its items reach them.
#include "editor/EditorSaveController.h"
#include "editor/EditorShareExportController.h"
#include "editor/EditorViewController.h"

#include "editor/SessionPieces.h"
#include "editor/WindowEditMarks.h"

#include "model/AnnotationStore.h"
#include "model/AttachmentStorageService.h"
#include "model/FileAttachAnnotation.h"
#include "model/ShapeAnnotation.h"
#include "platform/core/Paths.h"
#include "platform/pdf/PdfAnnotation.h"
#include "platform/pdf/PdfPage.h"
#include "platform/core/Settings.h"
#include "support/CarriedPartsPdf.h"
#include "support/DamagedPdf.h"
#include "support/ExternalTools.h"
#include "support/KeptClipboard.h"
#include "support/PdfFixtureBuilder.h"
#include "support/TempEnvironment.h"
#include "support/EventWait.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QMenu>
#include <QMimeData>
#include <QPointer>
#include <QRandomGenerator>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

using namespace davu;

namespace {

const QString exportPassword = QStringLiteral("tiger 7");
const QRectF redBox(300, 500, 100, 100); // page space, y up

ShapeAnnotation filledRedBox()
{
    ShapeAnnotation shape;
    static_cast<AnnotationBase&>(shape) = AnnotationBase::fresh(0, redBox);
    shape.startPoint = redBox.topLeft();
    shape.endPoint = redBox.bottomRight();
    shape.lineWidth = 2;
    shape.color = QStringLiteral("#FF0000");
    shape.fillColor = QStringLiteral("#FF0000");
    return shape;
}

// A page of grainy colour: raw samples that JPEG shrinks a lot.
QImage grainyPicture()
{
    QImage image(900, 700, QImage::Format_RGB32);
    QRandomGenerator random(7);
    for (int y = 0; y < image.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            row[x] = qRgb(120 + int(random.bounded(40)), 90 + x % 60, 60 + y % 80);
    }
    return image;
}

QByteArray twoPageReportPdf()
{
    test::PdfFixtureBuilder pdf;
    pdf.addPage({.lines = {QStringLiteral("Quarterly figures stay searchable")}});
    pdf.addPage({.rotate = 90, .lines = {QStringLiteral("Second page")}});
    return pdf.build();
}

QByteArray grainyScanPdf()
{
    test::PdfFixtureBuilder pdf;
    pdf.addPage({.lines = {QStringLiteral("Scanned receipt")}, .image = grainyPicture(),
                 .imageRect = QRectF(36, 36, 540, 420)});
    return pdf.build();
}

// Every file and folder under root, relative, sorted.
QStringList entriesLeftUnder(const QString& root)
{
    QStringList found;
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        found << QDir(root).relativeFilePath(it.next());
    found.sort();
    return found;
}

// One opened document: the share and export controller on its session,
// over a window of its own on screen (Save a Copy asks for a place only
// while one is), with the edited state kept as the window keeps it.
struct ShareExportTestPieces {
    test::SessionPieces pieces;
    QWidget host;
    EditorShareExportController share{pieces.session, &host};

    ShareExportTestPieces()
    {
        share.registerCommands(pieces.commands);
        test::markStoreEditsAsTheWindowDoes(pieces.session, pieces.loader, [this] { share.documentEdited(); });
        QObject::connect(&share, &EditorShareExportController::pendingWorkFinishRequested, &pieces.loader,
                         [this] { pieces.loader.completeLoad(); });
        host.resize(1000, 700);
        host.show();
    }
};

class EditorShareExportTest : public ::testing::Test {
protected:
    test::TempEnvironment env;
    QString tmp; // the shared temporary folder as the process sees it
    std::optional<QByteArray> savedTmpdir;
    std::unique_ptr<ShareExportTestPieces> doc;
    QString documentPath;

    // What the prompts saw and answer.
    std::optional<QString> panelAnswer; // none: the panel is cancelled
    QStringList proposedPaths;
    std::vector<EditorAlert> alerts;
    int alertAnswer = -1;
    QStringList revealed;
    std::vector<QPointer<QMenu>> shareMenus;
    std::vector<QWidget*> shareAnchors;
    QStringList opened;

    void SetUp() override
    {
        tmp = env.root() + QStringLiteral("/tmp");
        QDir().mkpath(tmp);
        if (qEnvironmentVariableIsSet("TMPDIR"))
            savedTmpdir = qgetenv("TMPDIR");
    }

    void TearDown() override
    {
        doc.reset();
        pointTmpdirAtTmp(false);
    }

    // The test's own folders are made before TMPDIR points at tmp, so that
    // whatever the commands leave there is theirs.
    void pointTmpdirAtTmp(bool atTmp)
    {
        if (atTmp)
            qputenv("TMPDIR", QFile::encodeName(tmp));
        else if (savedTmpdir)
            qputenv("TMPDIR", *savedTmpdir);
        else
            qunsetenv("TMPDIR");
    }

    // A fresh session on the document, in a Documents folder of its own.
    void openDocument(const QByteArray& bytes, const QString& name = QStringLiteral("Report.pdf"),
                      const std::optional<QString>& password = std::nullopt)
    {
        pointTmpdirAtTmp(false);
        doc.reset();
        doc = std::make_unique<ShareExportTestPieces>();
        pointTmpdirAtTmp(true);
        documentPath = documents() + QStringLiteral("/work/") + name;
        QDir().mkpath(QFileInfo(documentPath).absolutePath());
        QFile file(documentPath);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        file.close();
        session().requestPassword = [password](const std::function<bool(const QString&)>& unlock) {
            return password && unlock(*password) ? password : std::nullopt;
        };
        doc->pieces.open(documentPath);
        QObject::connect(&share(), &EditorShareExportController::openRequested, &share(),
                         [this](const QString& path) { opened << path; });
        stubPrompts(share().exportPrompts);
    }

    void stubPrompts(EditorExportPrompts& prompts)
    {
        prompts.chooseSavePath = [this](const QString&, const QString& proposed) {
            proposedPaths << proposed;
            return panelAnswer;
        };
        prompts.showAlert = [this](const EditorAlert& alert) {
            alerts.push_back(alert);
            return alertAnswer;
        };
        prompts.revealInFolder = [this](const QString& path) { revealed << path; };
        prompts.showShareMenu = [this](QMenu* menu, QWidget* anchor) {
            shareMenus.push_back(menu);
            shareAnchors.push_back(anchor);
        };
    }

    EditorShareExportController& share() const { return doc->share; }
    EditorDocumentSession& session() const { return doc->pieces.session; }
    AnnotationStore& store() const { return doc->pieces.store(); }
    EditorCommands& commands() const { return doc->pieces.commands; }
    QString documents() const { return doc->pieces.env.documents(); }

    // Waits for the background part of a command to come back.
    void waitForAnswer()
    {
        test::waitFor([&] { return !alerts.empty() || !revealed.isEmpty(); });
    }

    QStringList documentsOutputs() const { return QDir(documents()).entryList(QDir::Files, QDir::Name); }
};

test::ToolRun exportQpdf(const QStringList& args)
{
    return test::runTool(QStringLiteral("qpdf"), args);
}

// The colour at a page point of page 1 rendered by pdftoppm at 72 dpi.
std::optional<QColor> renderedExportColour(const QString& pdf, QPointF pagePoint, const QString& password = {})
{
    const QString prefix = QFileInfo(pdf).absolutePath() + QStringLiteral("/rendered");
    QStringList args{QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("72"), QStringLiteral("-f"),
                     QStringLiteral("1"), QStringLiteral("-l"), QStringLiteral("1"), QStringLiteral("-singlefile")};
    if (!password.isEmpty())
        args << QStringLiteral("-upw") << password;
    args << pdf << prefix;
    if (test::runTool(QStringLiteral("pdftoppm"), args).exitCode != 0)
        return std::nullopt;
    const QImage page(prefix + QStringLiteral(".png"));
    QFile::remove(prefix + QStringLiteral(".png"));
    if (page.isNull())
        return std::nullopt;
    return page.pixelColor(int(pagePoint.x()), page.height() - int(pagePoint.y()));
}

bool isAnnotationRed(const std::optional<QColor>& c)
{
    return c && c->red() > 200 && c->green() < 80 && c->blue() < 80;
}

// Where the red pixels of a page sit in pdftoppm's picture (upright, as
// shown): their bounding box, empty when there are none.
QRect redAreaOfPage(const QString& pdf, int pageNumber)
{
    const QString prefix = QFileInfo(pdf).absolutePath() + QStringLiteral("/red-area");
    const QString number = QString::number(pageNumber);
    if (test::runTool(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("36"),
                                                   QStringLiteral("-f"), number, QStringLiteral("-l"), number,
                                                   QStringLiteral("-singlefile"), pdf, prefix})
            .exitCode != 0)
        return {};
    const QImage page(prefix + QStringLiteral(".png"));
    QFile::remove(prefix + QStringLiteral(".png"));
    QRect area;
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x)
            if (isAnnotationRed(page.pixelColor(x, y)))
                area |= QRect(x, y, 1, 1);
    return area;
}

} // namespace

TEST_F(EditorShareExportTest, FlattenedCopyBurnsAnnotationsInAndKeepsTheText)
{
    DAVU_REQUIRE_TOOLS("qpdf", "pdftoppm", "pdftotext");
    openDocument(twoPageReportPdf());
    store().addAnnotation(filledRedBox());
    ShapeAnnotation onTurnedPage = filledRedBox();
    onTurnedPage.id = QUuid::createUuid();
    onTurnedPage.pageIndex = 1;
    onTurnedPage.bounds = QRectF(100, 450, 60, 120);
    onTurnedPage.startPoint = onTurnedPage.bounds.topLeft();
    onTurnedPage.endPoint = onTurnedPage.bounds.bottomRight();
    store().addAnnotation(onTurnedPage);
    const QString target = env.root() + QStringLiteral("/elsewhere/flat.pdf");
    QDir().mkpath(QFileInfo(target).absolutePath());
    panelAnswer = target;

    commands().performMenuCommand(MenuCommand::of(CommandId::exportFlattened));
    waitForAnswer();
    EXPECT_TRUE(alerts.empty()) << alerts.front().message.toStdString();
    EXPECT_EQ(proposedPaths, QStringList{documents() + QStringLiteral("/work/Report \u2013 flattened.pdf")});
    EXPECT_EQ(revealed, QStringList{target});

    EXPECT_EQ(exportQpdf({QStringLiteral("--check"), target}).exitCode, 0);
    // Written out plainly, the file names no annotation at all.
    const QString plain = env.root() + QStringLiteral("/plain.pdf");
    ASSERT_EQ(exportQpdf({QStringLiteral("--qdf"), QStringLiteral("--object-streams=disable"), target, plain}).exitCode, 0);
    QFile plainFile(plain);
    ASSERT_TRUE(plainFile.open(QIODevice::ReadOnly));
    const QByteArray plainBytes = plainFile.readAll();
    EXPECT_FALSE(plainBytes.contains("/Annots"));
    EXPECT_TRUE(isAnnotationRed(renderedExportColour(target, redBox.center())));
    const test::ToolRun text = test::runTool(QStringLiteral("pdftotext"), {target, QStringLiteral("-")});
    EXPECT_TRUE(text.out.contains("Quarterly figures stay searchable")) << text.out.constData();
    EXPECT_TRUE(text.out.contains("Second page"));
    // On the turned page the box sits where a reader shows the saved
    // annotation: pdftoppm's picture of the native copy is the reference.
    const QString native = env.root() + QStringLiteral("/native.pdf");
    panelAnswer = native;
    alertAnswer = 2;
    share().saveCopy();
    const QRect expected = redAreaOfPage(native, 2);
    ASSERT_FALSE(expected.isEmpty());
    const QRect flattened = redAreaOfPage(target, 2);
    EXPECT_LE((flattened.center() - expected.center()).manhattanLength(), 2)
        << flattened.x() << "," << flattened.y() << " vs " << expected.x() << "," << expected.y();
    EXPECT_LE(std::abs(flattened.width() - expected.width()) + std::abs(flattened.height() - expected.height()), 3);
    // The open document keeps its editable annotations.
    EXPECT_EQ(store().annotations().size(), 2u);
}

// The copy the export draws from leaves out a page the document cannot
// read: the export stops before it, naming the page, and offers no file.
TEST_F(EditorShareExportTest, FlattenedCopyOfADocumentWithAnUnreadablePageIsRefusedNamingIt)
{
    openDocument(test::threePagePdf(test::PdfDamage::cutAtLastPage));
    panelAnswer = env.root() + QStringLiteral("/flat.pdf");
    commands().performMenuCommand(MenuCommand::of(CommandId::exportFlattened));
    waitForAnswer();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts.front().message, QStringLiteral("Could not export the file."));
    EXPECT_EQ(alerts.front().informativeText, QStringLiteral("Page 3 of \"Report\" could not be read. Nothing was made."));
    EXPECT_TRUE(proposedPaths.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(*panelAnswer));
}

TEST_F(EditorShareExportTest, ProtectedDocumentGivesProtectedCopiesWithTheirMedia)
{
    DAVU_REQUIRE_TOOLS("qpdf", "pdftoppm");
    // The document on disk is encrypted; the editor opened it with its password.
    const QString plainSource = env.root() + QStringLiteral("/source.pdf");
    const QString encrypted = env.root() + QStringLiteral("/encrypted.pdf");
    QFile source(plainSource);
    ASSERT_TRUE(source.open(QIODevice::WriteOnly));
    source.write(grainyScanPdf());
    source.close();
    ASSERT_EQ(exportQpdf({QStringLiteral("--encrypt"), exportPassword, exportPassword, QStringLiteral("256"),
                    QStringLiteral("--"), plainSource, encrypted})
                  .exitCode,
              0);
    QFile encryptedFile(encrypted);
    ASSERT_TRUE(encryptedFile.open(QIODevice::ReadOnly));
    openDocument(encryptedFile.readAll(), QStringLiteral("Receipt.pdf"), exportPassword);
    ASSERT_EQ(session().currentUserPassword, exportPassword);

    // An attached file: it travels into the flattened copy, protected too.
    const AttachmentStorageService files;
    QDir().mkpath(files.storageDirectory());
    QFile stored(files.storageDirectory() + QStringLiteral("/minutes-1.txt"));
    ASSERT_TRUE(stored.open(QIODevice::WriteOnly));
    stored.write("minutes of the meeting");
    stored.close();
    FileAttachAnnotation attachment;
    static_cast<AnnotationBase&>(attachment) = AnnotationBase::fresh(0, QRectF(40, 700, 46, 54));
    attachment.fileName = QStringLiteral("minutes-1.txt");
    attachment.displayName = QStringLiteral("minutes.txt");
    attachment.fileSize = 22;
    store().addAnnotation(attachment);
    store().addAnnotation(filledRedBox());

    const QString flat = env.root() + QStringLiteral("/flat.pdf");
    panelAnswer = flat;
    share().exportFlattened();
    waitForAnswer();
    ASSERT_EQ(revealed, QStringList{flat});
    EXPECT_EQ(exportQpdf({QStringLiteral("--requires-password"), flat}).exitCode, 0);
    EXPECT_EQ(exportQpdf({QStringLiteral("--check"), QStringLiteral("--password=") + exportPassword, flat}).exitCode, 0);
    EXPECT_TRUE(isAnnotationRed(renderedExportColour(flat, redBox.center(), exportPassword)));
    const QString decrypted = env.root() + QStringLiteral("/decrypted.pdf");
    ASSERT_EQ(exportQpdf({QStringLiteral("--password=") + exportPassword, QStringLiteral("--decrypt"), QStringLiteral("--qdf"),
                    QStringLiteral("--object-streams=disable"), flat, decrypted})
                  .exitCode,
              0);
    QFile decryptedFile(decrypted);
    ASSERT_TRUE(decryptedFile.open(QIODevice::ReadOnly));
    const QByteArray inside = decryptedFile.readAll();
    EXPECT_TRUE(inside.contains("/FileAttachment"));
    EXPECT_TRUE(inside.contains("minutes of the meeting"));

    // The reduced copy lands in Documents with the same password.
    alerts.clear();
    revealed.clear();
    share().runReduceFileSize(0);
    waitForAnswer();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts.front().message, QStringLiteral("File size reduced"));
    EXPECT_TRUE(alerts.front().informativeText.contains(QStringLiteral("Kept the original file's password")))
        << alerts.front().informativeText.toStdString();
    ASSERT_EQ(documentsOutputs(), QStringList{QStringLiteral("Receipt \u2013 compressed.pdf")});
    const QString reduced = documents() + QStringLiteral("/Receipt \u2013 compressed.pdf");
    EXPECT_EQ(exportQpdf({QStringLiteral("--requires-password"), reduced}).exitCode, 0);
    EXPECT_EQ(exportQpdf({QStringLiteral("--check"), QStringLiteral("--password=") + exportPassword, reduced}).exitCode, 0);
}

// The flattened copy keeps the outline, links, page labels, information,
// XMP metadata and attached files. A plain document's file-attachment
// annotation becomes a model of the editor at the load, a protected one's
// stays in the document: both reach the copy with their file.
TEST_F(EditorShareExportTest, FlattenedCopyKeepsWhatTheDocumentCarries)
{
    DAVU_REQUIRE_TOOLS("qpdf", "pdfdetach", "pdfinfo");
    for (const bool isProtected : {false, true}) {
        SCOPED_TRACE(isProtected ? "protected" : "plain");
        const QByteArray source =
            isProtected ? test::protectedCarriedPartsPdf(exportPassword) : test::carriedPartsPdf();
        ASSERT_FALSE(source.isEmpty());
        alerts.clear();
        revealed.clear();
        openDocument(source, QStringLiteral("Rich.pdf"), isProtected ? std::optional(exportPassword) : std::nullopt);
        const QString flat = env.root() + (isProtected ? QStringLiteral("/flat-protected.pdf") : QStringLiteral("/flat.pdf"));
        panelAnswer = flat;
        share().exportFlattened();
        waitForAnswer();
        ASSERT_TRUE(alerts.empty()) << alerts.front().message.toStdString();
        test::expectCarriedParts(flat, isProtected ? exportPassword : QString());
    }
}

namespace {

// Page 1 of `pdf` as mutool draws it in grey at 2 pixels per point.
QImage mutoolGreyPage(const QString& pdf, const QString& password = {})
{
    const QString picture = pdf + QStringLiteral(".pgm");
    QStringList args{QStringLiteral("draw"), QStringLiteral("-q"), QStringLiteral("-r"), QStringLiteral("144"),
                     QStringLiteral("-c"), QStringLiteral("gray"), QStringLiteral("-o"), picture};
    if (!password.isEmpty())
        args << QStringLiteral("-p") << password;
    args << pdf << QStringLiteral("1");
    if (test::runTool(QStringLiteral("mutool"), args).exitCode != 0)
        return {};
    QImage page(picture);
    QFile::remove(picture);
    return page.convertToFormat(QImage::Format_Grayscale8);
}

// The share of pixels dark as text (darker than any highlight's colour)
// inside the rectangles (page space, y up; a point in from their edges) of a
// 2 pixels-per-point picture of the page.
double darkShareIn(const QImage& page, const QList<QRectF>& rects)
{
    qint64 dark = 0, all = 0;
    for (const QRectF& r : rects) {
        const QRect pixels(QPoint(int(2 * (r.left() + 1)), int(page.height() - 2 * (r.bottom() - 1))),
                           QPoint(int(2 * (r.right() - 1)), int(page.height() - 2 * (r.top() + 1))));
        for (int y = std::max(0, pixels.top()); y <= std::min(page.height() - 1, pixels.bottom()); ++y)
            for (int x = std::max(0, pixels.left()); x <= std::min(page.width() - 1, pixels.right()); ++x) {
                ++all;
                dark += qGray(page.pixel(x, y)) < 64 ? 1 : 0;
            }
    }
    return all == 0 ? 0 : double(dark) / double(all);
}

} // namespace

// pdf.js's comments: other programs' highlights multiply with the page. The
// flattened copy shows the text under them as a reader shows the document
// (mutool's picture of it the measure), not covered by paint, and they are
// burnt in like the rest, also from a protected document; the open document
// keeps them as models, off its pages, and our own annotation keeps the
// editor's drawing.
TEST_F(EditorShareExportTest, FlattenedCopyShowsTheTextUnderOtherProgramsHighlights)
{
    DAVU_REQUIRE_TOOLS("mutool", "qpdf");
    const QString input = QStringLiteral(DAVU_SOURCE_DIR "/tests/editor/foreign/pdfjs-comments-p1.pdf");
    QList<QRectF> highlights;
    {
        PdfResult<PdfDocument> original = PdfDocument::openFile(input);
        ASSERT_TRUE(original.ok());
        for (const PdfAnnotation& a : original.value().page(0).annotations())
            if (a.type() == QLatin1String("Highlight"))
                highlights.append(a.bounds());
    }
    ASSERT_GE(highlights.size(), 5);
    const double shown = darkShareIn(mutoolGreyPage(input), highlights);
    ASSERT_GT(shown, 0.05);
    const QString encrypted = env.root() + QStringLiteral("/comments-encrypted.pdf");
    ASSERT_EQ(exportQpdf({QStringLiteral("--encrypt"), exportPassword, exportPassword, QStringLiteral("256"),
                          QStringLiteral("--"), input, encrypted})
                  .exitCode,
              0);

    for (const bool isProtected : {false, true}) {
        SCOPED_TRACE(isProtected ? "protected" : "plain");
        QFile source(isProtected ? encrypted : input);
        ASSERT_TRUE(source.open(QIODevice::ReadOnly));
        alerts.clear();
        revealed.clear();
        openDocument(source.readAll(), QStringLiteral("Comments.pdf"),
                     isProtected ? std::optional(exportPassword) : std::nullopt);
        const size_t models = store().annotations().size();
        ASSERT_GT(models, 5u);
        // Ours, clear of the highlights.
        ShapeAnnotation ours = filledRedBox();
        ours.bounds = QRectF(440, 430, 100, 60);
        ours.startPoint = ours.bounds.topLeft();
        ours.endPoint = ours.bounds.bottomRight();
        store().addAnnotation(ours);

        const QString flat = env.root() + (isProtected ? QStringLiteral("/flat-protected.pdf") : QStringLiteral("/flat.pdf"));
        panelAnswer = flat;
        share().exportFlattened();
        waitForAnswer();
        ASSERT_TRUE(alerts.empty()) << alerts.front().informativeText.toStdString();

        const QString password = isProtected ? exportPassword : QString();
        const double flattened = darkShareIn(mutoolGreyPage(flat, password), highlights);
        EXPECT_NEAR(flattened, shown, 0.2 * shown) << "document " << shown << ", flattened copy " << flattened;
        EXPECT_TRUE(isAnnotationRed(renderedExportColour(flat, ours.bounds.center(), password)));
        PdfResult<PdfDocument> copy = PdfDocument::openFile(flat);
        ASSERT_TRUE(copy.ok());
        ASSERT_EQ(copy.value().isLocked(), isProtected);
        if (isProtected) {
            ASSERT_TRUE(copy.value().unlock(exportPassword));
        }
        for (const PdfAnnotation& a : copy.value().page(0).annotations())
            EXPECT_NE(a.type(), QLatin1String("Highlight"));
        EXPECT_EQ(store().annotations().size(), models + 1);
        for (const PdfAnnotation& a : session().pdfDocument.page(0).annotations())
            EXPECT_NE(a.type(), QLatin1String("Highlight"));
    }
}

TEST_F(EditorShareExportTest, ReduceKeepsOnlyARealSavingAndNumbersItsCopies)
{
    DAVU_REQUIRE_TOOLS("qpdf");
    // Text only: nothing the compressor can make smaller, and no file is left.
    openDocument(twoPageReportPdf(), QStringLiteral("Notes.pdf"));
    share().runReduceFileSize(1);
    waitForAnswer();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts.front().message, QStringLiteral("Reduce File Size"));
    EXPECT_EQ(alerts.front().informativeText, QStringLiteral("This file is already optimized — it can’t be reduced further."));
    EXPECT_TRUE(documentsOutputs().isEmpty());

    // A picture: two reductions give two numbered copies; "Open in Editor" opens the second.
    openDocument(grainyScanPdf(), QStringLiteral("Scan.pdf"));
    for (int run = 0; run < 2; ++run) {
        alerts.clear();
        alertAnswer = run == 1 ? 0 : 2;
        share().runReduceFileSize(5); // out of range: the balanced preset
        waitForAnswer();
        ASSERT_EQ(alerts.size(), 1u);
        EXPECT_EQ(alerts.front().message, QStringLiteral("File size reduced"));
        EXPECT_TRUE(alerts.front().informativeText.endsWith(QStringLiteral("\n\nThe reduced copy was saved to My Documents.")));
        EXPECT_EQ(alerts.front().buttons,
                  (QStringList{QStringLiteral("Open in Editor"), QStringLiteral("Show in Folder"), QStringLiteral("Done")}));
    }
    EXPECT_EQ(documentsOutputs(),
              (QStringList{QStringLiteral("Scan \u2013 compressed (2).pdf"), QStringLiteral("Scan \u2013 compressed.pdf")}));
    EXPECT_EQ(opened, QStringList{documents() + QStringLiteral("/Scan \u2013 compressed (2).pdf")});
    EXPECT_EQ(
        exportQpdf({QStringLiteral("--check"), documents() + QStringLiteral("/Scan \u2013 compressed.pdf")}).exitCode,
        0);
}

TEST_F(EditorShareExportTest, ReduceOfAnEditedDocumentStartsFromItsAnnotatedState)
{
    DAVU_REQUIRE_TOOLS("pdftoppm");
    openDocument(grainyScanPdf(), QStringLiteral("Scan.pdf"));
    store().addAnnotation(filledRedBox());
    ASSERT_TRUE(session().hasEdits);
    share().runReduceFileSize(2);
    waitForAnswer();
    ASSERT_EQ(documentsOutputs(), QStringList{QStringLiteral("Scan \u2013 compressed.pdf")});
    EXPECT_TRUE(isAnnotationRed(
        renderedExportColour(documents() + QStringLiteral("/Scan \u2013 compressed.pdf"), redBox.center())));
}

TEST_F(EditorShareExportTest, SaveACopyWritesWhereChosenAndSaysWhere)
{
    openDocument(twoPageReportPdf());
    store().addAnnotation(filledRedBox());
    // The copy's bytes and their sidecar are made before the panel shows:
    // the sidecars there while it shows.
    const QDir sidecars(session().storageService->storageDirectory());
    const QStringList before = sidecars.entryList(QDir::Files);
    QStringList atPanel;
    const auto answer = share().exportPrompts.chooseSavePath;
    share().exportPrompts.chooseSavePath = [&](const QString& title, const QString& proposed) {
        atPanel = sidecars.entryList(QDir::Files);
        return answer(title, proposed);
    };
    // Cancelled: no copy written, nothing said; the sidecar stays.
    commands().performMenuCommand(MenuCommand::of(CommandId::saveAsCopy));
    EXPECT_EQ(proposedPaths, QStringList{documents() + QStringLiteral("/work/Report (1).pdf")});
    EXPECT_TRUE(alerts.empty());
    EXPECT_FALSE(QFileInfo::exists(proposedPaths.front()));
    EXPECT_EQ(atPanel.size(), before.size() + 1);
    EXPECT_EQ(sidecars.entryList(QDir::Files), atPanel);

    const struct {
        QString target;
        QString message;
    } cases[] = {
        {documents() + QStringLiteral("/work/Report (1).pdf"),
         QStringLiteral("A copy has been saved to the same folder.")},
        {env.root() + QStringLiteral("/Archive/Report.pdf"),
         QStringLiteral("A copy has been saved to the folder “Archive”.")},
    };
    for (const auto& c : cases) {
        QDir().mkpath(QFileInfo(c.target).absolutePath());
        alerts.clear();
        opened.clear();
        panelAnswer = c.target;
        alertAnswer = 0; // Open Copy
        share().saveCopy();
        ASSERT_EQ(alerts.size(), 1u);
        EXPECT_EQ(alerts.front().message, QStringLiteral("Copy saved"));
        EXPECT_EQ(alerts.front().informativeText, c.message);
        EXPECT_EQ(opened, QStringList{c.target});
        auto copy = PdfDocument::openFile(c.target);
        ASSERT_TRUE(copy.ok());
        EXPECT_EQ(copy.value().page(0).annotations().size(), 1) << "the annotation is written natively";
        // The copy's own sidecar, there already while the panel showed.
        const QString sidecar =
            QFileInfo(session().storageService->sidecarPath(session().storageService->documentKey(c.target)))
                .fileName();
        EXPECT_TRUE(atPanel.contains(sidecar)) << sidecar.toStdString();
    }
    // A place that cannot be written says so, and offers nothing to open.
    alerts.clear();
    opened.clear();
    panelAnswer = env.root() + QStringLiteral("/no such folder/Report.pdf");
    share().saveCopy();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts.front().message, QStringLiteral("Could not save the copy."));
    EXPECT_EQ(alerts.front().buttons, QStringList{QStringLiteral("OK")});
    EXPECT_TRUE(opened.isEmpty());

    // The next proposal skips the taken number.
    proposedPaths.clear();
    panelAnswer.reset();
    share().saveCopy();
    EXPECT_EQ(proposedPaths, QStringList{documents() + QStringLiteral("/work/Report (2).pdf")});
}

// With the data folder full or read-only (here a place where no folder can
// be made) and room beside the document: Save, Save a Copy, Export
// Flattened and Reduce File Size of an edited document each write their
// file, needing nothing from the data folder.
TEST_F(EditorShareExportTest, SavesCopiesAndExportsNeedNoDataFolder)
{
    openDocument(grainyScanPdf(), QStringLiteral("Scan.pdf"));
    store().addAnnotation(filledRedBox());
    const QString plain = env.root() + QStringLiteral("/plain");
    QFile file(plain);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write("a file, not a folder") > 0);
    file.close();
    qputenv("XDG_DATA_HOME", QFile::encodeName(plain + QStringLiteral("/data")));

    EditorSaveController save(session());
    const SaveStatus saved = save.saveInPlace();
    ASSERT_TRUE(saved.ok()) << saved.error().detail.toStdString();
    auto reopened = PdfDocument::openFile(documentPath);
    ASSERT_TRUE(reopened.ok());
    EXPECT_EQ(reopened.value().page(0).annotations().size(), 1);

    store().addAnnotation(filledRedBox());
    const QString copy = documents() + QStringLiteral("/work/Copy.pdf");
    panelAnswer = copy;
    alertAnswer = 2;
    share().saveCopy();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts.front().message, QStringLiteral("Copy saved"));
    EXPECT_TRUE(PdfDocument::openFile(copy).ok());

    alerts.clear();
    const QString flat = documents() + QStringLiteral("/work/Flat.pdf");
    panelAnswer = flat;
    share().exportFlattened();
    waitForAnswer();
    EXPECT_TRUE(alerts.empty()) << alerts.front().informativeText.toStdString();
    EXPECT_EQ(revealed, QStringList{flat});
    EXPECT_TRUE(PdfDocument::openFile(flat).ok());

    alerts.clear();
    revealed.clear();
    share().runReduceFileSize(2);
    waitForAnswer();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts.front().message, QStringLiteral("File size reduced"));
}

TEST_F(EditorShareExportTest, NothingIsLeftInTheSharedTemporaryFolder)
{
    openDocument(grainyScanPdf());
    store().addAnnotation(filledRedBox());
    const QString root = Paths::privateTemporaryRoot();

    // Without a share control the menu opens over the editor's view.
    QWidget* const firstAnchor = &doc->host;
    share().shareDocument();
    // With another share control set the menu opens there.
    QWidget shareControl(&doc->host);
    share().shareAnchorButton = &shareControl;
    commands().performMenuCommand(MenuCommand::of(CommandId::share));
    ASSERT_EQ(shareMenus.size(), 2u);
    EXPECT_EQ(shareAnchors, (std::vector<QWidget*>{firstAnchor, &shareControl}));
    for (const QPointer<QMenu>& menu : shareMenus) {
        ASSERT_TRUE(menu);
        QStringList items;
        for (const QAction* action : menu->actions())
            items << action->text();
        EXPECT_EQ(items, (QStringList{QStringLiteral("Email…"), QStringLiteral("Copy File"),
                                      QStringLiteral("Show in Folder")}));
    }
    panelAnswer.reset();
    share().saveCopy();
    share().exportFlattened(); // cancelled at the panel
    test::waitFor([&] { return proposedPaths.size() == 2; });
    share().runReduceFileSize(0);
    waitForAnswer();

    // Menus left without a choice wrote nothing, here or anywhere private.
    EXPECT_EQ(entriesLeftUnder(tmp), QStringList());
    EXPECT_EQ(entriesLeftUnder(root), QStringList());
}

TEST_F(EditorShareExportTest, ShareHandsOnTheDocumentOrACopyTheUserCanKeep)
{
    const test::KeptClipboard keptClipboard; // Copy File puts the file there
    struct Case {
        const char* name;
        bool unsavedAnnotation;
        const char* handedOn; // under the document's folder
    };
    const Case cases[] = {
        {"nothing unsaved: the document itself", false, "Report.pdf"},
        {"an unsaved annotation: a kept copy beside it", true, "Report (1).pdf"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        openDocument(twoPageReportPdf());
        if (c.unsavedAnnotation)
            store().addAnnotation(filledRedBox());
        const QString folder = QFileInfo(documentPath).absolutePath();
        const QString expected = folder + QLatin1Char('/') + QLatin1String(c.handedOn);
        // The real menu, popped up by the controller itself.
        share().exportPrompts.showShareMenu = nullptr;
        revealed.clear();
        share().shareDocument();
        QMenu* menu = nullptr;
        for (QMenu* candidate : doc->host.findChildren<QMenu*>()) {
            if (!candidate->actions().isEmpty() && candidate->actions().constFirst()->text() == QStringLiteral("Email…"))
                menu = candidate;
        }
        ASSERT_NE(menu, nullptr);
        const QList<QAction*> items = menu->actions();
        ASSERT_EQ(items.size(), 3);
        // Nothing is written before an entry asks for it.
        EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList{QStringLiteral("Report.pdf")});

        items[1]->trigger(); // Copy File
        const QMimeData* clip = QApplication::clipboard()->mimeData();
        ASSERT_TRUE(clip && clip->hasUrls());
        ASSERT_EQ(clip->urls().size(), 1);
        EXPECT_EQ(clip->urls().constFirst().toLocalFile().toStdString(), expected.toStdString());
        items[2]->trigger(); // Show in Folder: the file manager shows it where it lies
        EXPECT_EQ(revealed.join(QLatin1Char('|')).toStdString(), expected.toStdString());
        // One file for the whole menu, there to keep: the annotation written in.
        EXPECT_EQ(QDir(folder).entryList(QDir::Files).size(), c.unsavedAnnotation ? 2 : 1);
        auto shared = PdfDocument::openFile(expected);
        ASSERT_TRUE(shared.ok());
        EXPECT_EQ(shared.value().page(0).annotations().size(), c.unsavedAnnotation ? 1 : 0);
        EXPECT_TRUE(alerts.empty());
        menu->close();
        doc.reset();
        QDir(folder).removeRecursively();
    }
}

// With unsaved changes, the copy Share wrote is handed on again from later
// menus until the next edit; then a new one is written, holding that edit.
TEST_F(EditorShareExportTest, ShareWritesOneCopyUntilTheNextEdit)
{
    openDocument(twoPageReportPdf());
    store().addAnnotation(filledRedBox());
    const QString folder = QFileInfo(documentPath).absolutePath();
    // Show in Folder of a new share menu each time; what it was handed.
    const auto shareOnce = [&] {
        revealed.clear();
        share().shareDocument();
        if (shareMenus.empty() || !shareMenus.back())
            return QString();
        shareMenus.back()->actions().value(2)->trigger();
        return revealed.join(QLatin1Char('|'));
    };
    const QString first = folder + QStringLiteral("/Report (1).pdf");
    EXPECT_EQ(shareOnce().toStdString(), first.toStdString());
    EXPECT_EQ(shareOnce().toStdString(), first.toStdString());
    EXPECT_EQ(shareOnce().toStdString(), first.toStdString());
    EXPECT_EQ(QDir(folder).entryList(QDir::Files).size(), 2);

    ShapeAnnotation second = filledRedBox();
    second.bounds.translate(0, -150);
    store().addAnnotation(second);
    const QString next = folder + QStringLiteral("/Report (2).pdf");
    EXPECT_EQ(shareOnce().toStdString(), next.toStdString());
    EXPECT_EQ(shareOnce().toStdString(), next.toStdString());
    EXPECT_EQ(QDir(folder).entryList(QDir::Files).size(), 3);
    for (const auto& [path, count] : {std::pair{first, 1}, std::pair{next, 2}}) {
        auto shared = PdfDocument::openFile(path);
        ASSERT_TRUE(shared.ok());
        EXPECT_EQ(shared.value().page(0).annotations().size(), count) << path.toStdString();
    }
    EXPECT_TRUE(alerts.empty());
}

// The window's part: its Share and Save a Copy items reach the controller,
// the share menu opens under the title bar's share button, an edit made in
// the window makes the next share write a new copy, and Open Copy asks the
// window's owner to open it.
TEST_F(EditorShareExportTest, TheWindowsItemsEditsAndOpenRequestsReachTheController)
{
    const QString folder = env.documents() + QStringLiteral("/work");
    QDir().mkpath(folder);
    const QString path = folder + QStringLiteral("/Report.pdf");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(twoPageReportPdf());
    file.close();
    EditorViewController editor;
    auto document = PdfDocument::openFile(path);
    ASSERT_TRUE(document.ok());
    editor.loader().setPendingDocument(document.value());
    editor.setPdfFileURL(path);
    editor.loader().loadPendingDocument();
    editor.resize(1000, 700);
    editor.show();
    test::waitFor([&] { return editor.loader().isLoaded(); });
    QObject::connect(&editor, &EditorViewController::openPDFRequested, &editor,
                     [this](const QString& copy) { opened << copy; });
    stubPrompts(editor.shareExport().exportPrompts);

    const auto shareOnce = [&] {
        revealed.clear();
        editor.performMenuCommand(MenuCommand::of(CommandId::share));
        if (shareMenus.empty() || !shareMenus.back())
            return QString();
        shareMenus.back()->actions().value(2)->trigger(); // Show in Folder
        return revealed.join(QLatin1Char('|'));
    };
    editor.store().addAnnotation(filledRedBox());
    EXPECT_EQ(shareOnce().toStdString(), (folder + QStringLiteral("/Report (1).pdf")).toStdString());
    QWidget* const shareButton = editor.shareExport().shareAnchorButton;
    ASSERT_NE(shareButton, nullptr);
    EXPECT_TRUE(editor.isAncestorOf(shareButton));
    EXPECT_EQ(shareAnchors, std::vector<QWidget*>{shareButton});
    ShapeAnnotation second = filledRedBox();
    second.bounds.translate(0, -150);
    editor.store().addAnnotation(second);
    EXPECT_EQ(shareOnce().toStdString(), (folder + QStringLiteral("/Report (2).pdf")).toStdString());

    panelAnswer = env.root() + QStringLiteral("/Kept.pdf");
    alertAnswer = 0; // Open Copy
    editor.performMenuCommand(MenuCommand::of(CommandId::saveAsCopy));
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts.front().message, QStringLiteral("Copy saved"));
    EXPECT_EQ(opened, QStringList{*panelAnswer});
}
