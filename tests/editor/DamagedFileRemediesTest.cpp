// What a save of a damaged file offers where the file cannot take every
// change keeps or names each change: Save a Copy writes what Save writes
// (the file's bytes, the changes appended) and names the pages whose
// changes the copy could not take; Repair puts each change on the page it
// reads again in its place, and names the pages it cannot read either.
// Poppler and MuPDF draw each stroke on its page of what they write.
#include "editor/EditorShareExportController.h"
#include "platform/pdf/PdfAnnotation.h"
#include "strings/Strings.h"

#include "editor/KeptChangesFiles.h"
#include "editor/SavePieces.h"
#include "support/ExternalTools.h"
#include "support/FileBytes.h"
#include "support/RawObjectsPdf.h"
#include "support/TempEnvironment.h"
#include "support/EventWait.h"

#include <QDir>
#include <QImage>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QWidget>

#include <gtest/gtest.h>

using namespace davu;

namespace {

using KeptChanges = EditorSavePrompts::KeptChanges;
using KeptChangesChoice = EditorSavePrompts::KeptChangesChoice;

const QString green = QStringLiteral("#00C000");

QString damagedFile(const char* name)
{
    return QStringLiteral(DAVU_SOURCE_DIR "/tests/platform/damaged/") + QLatin1String(name);
}

// Three pages whose /Kids entry for page 2 is damaged ("8 0!R"): the
// document reads page 1 alone, Repair all three. Page 2 carries another
// program's square.
QByteArray squareOnALostPagePdf()
{
    QList<QByteArray> bodies{"<< /Type /Catalog /Pages 2 0 R >>",
                             "<< /Type /Pages /Kids [7 0 R 8 0!R 9 0 R] /Count 3 >>",
                             "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"};
    for (int n = 1; n <= 3; ++n)
        bodies.append(test::rawStream("BT /F1 24 Tf 50 200 Td (P" + QByteArray::number(n) + ") Tj ET"));
    for (int n = 1; n <= 3; ++n)
        bodies.append("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 400] /Resources << /Font << /F1 3 0 R >> >> "
                      "/Contents "
                      + QByteArray::number(3 + n) + " 0 R" + (n == 2 ? " /Annots [10 0 R]" : "") + " >>");
    bodies.append("<< /Type /Annot /Subtype /Square /Rect [40 240 140 340] /C [0 0 1] /BS << /W 4 >> /F 4 "
                  "/T (Another program) /Contents (Theirs) >>");
    return test::rawObjectsPdf(bodies);
}

// By page, how many annotations not of ours (no model id) the document shows.
QList<int> othersByPage(const PdfDocument& document)
{
    QList<int> counts;
    for (int i = 0; i < document.pageCount(); ++i) {
        int others = 0;
        for (const PdfAnnotation& a : document.page(i).annotations())
            others += a.value(QStringLiteral("/VexaId")).isValid() ? 0 : 1;
        counts.append(others);
    }
    return counts;
}

// The save controller and the copies' controller on one document, tied as
// the window ties them: the save's alert asks for a copy or a repair, and
// the copies' alerts are answered "Open" and recorded.
struct RemedyPieces {
    test::SavePieces pieces;
    QWidget host;
    EditorShareExportController share{pieces.session, &host};
    std::vector<EditorAlert> alerts;
    QStringList opened;

    RemedyPieces(const QString& path, const std::optional<QString>& copyPath, KeptChangesChoice choice)
    {
        QObject::connect(&pieces.save, &EditorSaveController::saveCopyRequested, &share,
                         &EditorShareExportController::saveCopy);
        QObject::connect(&pieces.save, &EditorSaveController::repairRequested, &share,
                         &EditorShareExportController::repairFile);
        QObject::connect(&share, &EditorShareExportController::pendingWorkFinishRequested, &pieces.loader,
                         [this] { pieces.loader.completeLoad(); });
        QObject::connect(&share, &EditorShareExportController::openRequested, &share,
                         [this](const QString& copy) { opened << copy; });
        share.exportPrompts.chooseSavePath = [copyPath](const QString&, const QString&) { return copyPath; };
        share.exportPrompts.showAlert = [this](const EditorAlert& alert) {
            alerts.push_back(alert);
            return 0;
        };
        share.exportPrompts.revealInFolder = [](const QString&) {};
        pieces.prompts.keptChangesChoice = [choice](const KeptChanges&) { return choice; };
        host.resize(800, 600);
        host.show();
        pieces.open(path);
    }
};

enum class Reader { poppler, mupdf };

// The pages (1-based) on which a reader draws our green strokes: Poppler
// (pdftoppm) or MuPDF (mutool draw), every page of the file.
QList<int> pagesDrawnGreen(Reader reader, const QString& path)
{
    QTemporaryDir folder;
    const QString prefix = folder.filePath(QStringLiteral("page"));
    const QString dpi = QStringLiteral("36");
    if (reader == Reader::poppler)
        test::runTool(test::findTool(QStringLiteral("pdftoppm")),
                      {QStringLiteral("-r"), dpi, QStringLiteral("-png"), path, prefix});
    else
        test::runTool(test::findTool(QStringLiteral("mutool")),
                      {QStringLiteral("draw"), QStringLiteral("-q"), QStringLiteral("-r"), dpi, QStringLiteral("-o"),
                       prefix + QStringLiteral("-%d.png"), path});
    QList<int> pages;
    static const QRegularExpression number(QStringLiteral("-0*(\\d+)\\.png$"));
    for (const QString& name : QDir(folder.path()).entryList({QStringLiteral("*.png")})) {
        const QImage image(folder.filePath(name));
        bool drawn = false;
        for (int y = 0; y < image.height() && !drawn; ++y) {
            for (int x = 0; x < image.width() && !drawn; ++x) {
                const QColor c = image.pixelColor(x, y);
                drawn = c.green() > 150 && c.red() < 90 && c.blue() < 90;
            }
        }
        if (drawn)
            pages.append(number.match(name).captured(1).toInt());
    }
    std::sort(pages.begin(), pages.end());
    return pages;
}

} // namespace

// Strokes on pages 35 and 36 of a manual whose /Kids entry is damaged: the
// document reads page 35, not 36. Save writes the first and names the
// second; Save a Copy chosen there writes the file's bytes with the changes
// appended, as Save does, and its alert names page 36 instead of a plain
// "Copy saved". The copy's sidecar brings both strokes back in Davu ROR.
TEST(DamagedFileRemedies, SaveACopyWritesWhatSaveWritesAndNamesWhatItCannotHold)
{
    DAVU_REQUIRE_TOOLS("pdftotext", "mutool");
    test::TempEnvironment env;
    const QString path = test::userCopy(env, damagedFile("damaged-kids-36-pages.pdf"));
    const QString copyPath = QDir(env.root()).filePath(QStringLiteral("copy.pdf"));
    const QByteArray input = test::fileBytes(path);
    RemedyPieces remedy(path, copyPath, KeptChangesChoice::saveCopy);
    const PdfDocument& document = remedy.pieces.session.pdfDocument;
    const int pages = document.pageCount();
    const QStringList popplerRead = test::popplerPageTexts(path, pages);
    const QStringList mutoolRead = test::mutoolPageTexts(path, pages);
    ASSERT_TRUE(document.isReadablePage(34));
    ASSERT_FALSE(document.isReadablePage(35));
    const InkAnnotation read = test::inkStroke(34, green);
    const InkAnnotation unread = test::inkStroke(35, green);
    remedy.pieces.store().addAnnotation(AnyAnnotation(read));
    remedy.pieces.store().addAnnotation(AnyAnnotation(unread));
    remedy.pieces.session.hasEdits = true;

    ASSERT_TRUE(remedy.pieces.save.saveCommand().ok());
    ASSERT_EQ(remedy.alerts.size(), 1u);
    EXPECT_EQ(remedy.alerts[0].message, Strings::saveCopyChangesKeptTitle());
    EXPECT_TRUE(remedy.alerts[0].informativeText.contains(
        Strings::format(Strings::saveCopyChangesKeptMessage(), Strings::pageList({35}))))
        << remedy.alerts[0].informativeText.toStdString();
    EXPECT_EQ(remedy.opened, QStringList{copyPath});

    EXPECT_TRUE(test::fileBytes(copyPath).startsWith(input)) << "the file's bytes, the changes appended";
    EXPECT_EQ(test::pageInFile(copyPath, read.id), 34);
    EXPECT_EQ(test::pageInFile(copyPath, unread.id), std::nullopt);
    // Other readers read every page of the copy as they read the file's.
    EXPECT_EQ(test::popplerPageTexts(copyPath, pages), popplerRead);
    EXPECT_EQ(test::mutoolPageTexts(copyPath, pages), mutoolRead);
    const std::map<QUuid, int> back = test::reopened(copyPath);
    EXPECT_EQ(back.count(read.id) ? back.at(read.id) : -1, 34);
    EXPECT_EQ(back.count(unread.id) ? back.at(unread.id) : -1, 35);
}

// Repair chosen in the save's alert makes a copy in Documents with every
// change on its page: the strokes the save wrote and those it kept aside,
// on the page Repair reads again in its place, beside the annotations the
// file holds there. A page nothing is left of, Repair cannot read either:
// its change is named, not put on another page, and stays with the
// document.
TEST(DamagedFileRemedies, RepairPutsTheKeptChangesOnThePagesItReadsAgain)
{
    DAVU_REQUIRE_TOOLS("pdftoppm", "mutool");
    struct Case {
        const char* name;
        QByteArray bytes;      // none: the damaged fixture of that name
        QList<int> strokes;    // pages, 0-based
        QList<int> unreadable; // of them, by the document
        QList<int> named;      // of them, Repair cannot read either
    };
    const Case cases[] = {
        // Page 36 is read again.
        {"damaged-kids-36-pages.pdf", {}, {34, 35}, {35}, {}},
        // Nothing is left of page 1.
        {"damaged-3-pages-first-unreadable.pdf", {}, {0, 2}, {0}, {0}},
        {"square-on-a-lost-page.pdf", squareOnALostPagePdf(), {1, 2}, {1, 2}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempEnvironment env;
        QString path = QDir(env.root()).filePath(QLatin1String(c.name));
        if (c.bytes.isEmpty())
            path = test::userCopy(env, damagedFile(c.name));
        else
            ASSERT_TRUE(test::putFileBytes(path, c.bytes));
        // What Repair reads of the file's own annotations, page by page.
        PdfDocument read = PdfDocument::openFileForRepair(path).value();
        read.mendPageTree();
        const QList<int> others = othersByPage(read);
        RemedyPieces remedy(path, std::nullopt, KeptChangesChoice::repair);
        std::vector<InkAnnotation> strokes;
        for (int page : c.strokes) {
            EXPECT_EQ(remedy.pieces.session.pdfDocument.isReadablePage(page), !c.unreadable.contains(page));
            strokes.push_back(test::inkStroke(page, green));
            remedy.pieces.store().addAnnotation(AnyAnnotation(strokes.back()));
        }
        remedy.pieces.session.hasEdits = true;

        ASSERT_TRUE(remedy.pieces.save.saveCommand().ok());
        test::waitFor([&remedy] { return !remedy.alerts.empty(); });
        ASSERT_EQ(remedy.alerts.size(), 1u);
        const QString said = remedy.alerts[0].informativeText;
        if (c.named.isEmpty())
            EXPECT_TRUE(said.contains(Strings::repairChangesCarried())) << said.toStdString();
        else
            EXPECT_TRUE(said.contains(Strings::format(Strings::repairChangesNotPlaced(), Strings::pageList(c.named))))
                << said.toStdString();
        ASSERT_EQ(remedy.opened.size(), 1);
        const QString repaired = remedy.opened[0];
        EXPECT_TRUE(repaired.startsWith(env.documents())) << repaired.toStdString();

        QList<int> drawn;
        for (size_t i = 0; i < strokes.size(); ++i) {
            const int page = c.strokes[int(i)];
            const bool placed = !c.named.contains(page);
            EXPECT_EQ(test::pageInFile(repaired, strokes[i].id), placed ? std::optional<int>(page) : std::nullopt)
                << "page " << page + 1;
            if (placed)
                drawn.append(page + 1);
        }
        EXPECT_EQ(pagesDrawnGreen(Reader::poppler, repaired), drawn) << "Poppler";
        EXPECT_EQ(pagesDrawnGreen(Reader::mupdf, repaired), drawn) << "MuPDF";
        EXPECT_EQ(othersByPage(PdfDocument::openFile(repaired).value()), others);
        // What the copy could not take stays with the document's file.
        const std::map<QUuid, int> back = test::reopened(path);
        for (size_t i = 0; i < strokes.size(); ++i)
            EXPECT_EQ(back.count(strokes[i].id) ? back.at(strokes[i].id) : -1, c.strokes[int(i)]);
    }
}
