// Damaged files through every surface that writes them, as the user meets
// them in the editor: Save and Save again, an in-page edit and its Save,
// Save a Copy, the page manager's Done and Save and its export, and Add PDF.
// Every written page holds the text Poppler reads on the file's page at that
// place (where Poppler reads none, what Davu ROR read there), and the pages
// are as many as the document showed; what cannot be written as the user
// asked (a page nothing can copy, a tree that cannot take a page) is
// refused with the file as it was.
#include "editor/EditorPageEditController.h"
#include "editor/EditorPagesController.h"
#include "editor/EditorSidePanels.h"
#include "model/AnnotationStore.h"
#include "model/AnyAnnotation.h"
#include "model/InkAnnotation.h"
#include "pages/PageExport.h"
#include "pages/PageManagerModel.h"
#include "pagetext/PageTextExtraction.h"
#include "platform/pdf/PdfPage.h"

#include "editor/PageEditPieces.h"
#include "editor/PageManagerDoneAndSave.h"
#include "editor/SavePieces.h"
#include "support/ExternalTools.h"
#include "support/FileBytes.h"
#include "support/PdfFixtureBuilder.h"

#include <QApplication>
#include <QMessageBox>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTimer>
#include <QUuid>

#include <gtest/gtest.h>

using namespace davu;

namespace {

struct DamagedFile {
    const char* name;
    QList<int> lost; // the pages nothing can be read of, by any reading
    // Whether the file's own tree takes a page added at its end: else the
    // page manager's Done says why and changes nothing.
    bool treeTakesAPage;
    int startxrefLater = 0; // bytes the file's last startxref is moved on first
    int textEditedOn = 0;   // the page Edit Text edits, from 1, where it is known
};

const DamagedFile damagedFiles[] = {
    // MuPDF's rebuilt table loses every object after a string left open.
    {"damaged-string-swallows-every-page.pdf", {}, true},
    // A /Kids entry damaged: the tree loses pages 28 to 36 of a manual.
    {"damaged-kids-36-pages.pdf", {}, true},
    // Page 1 lost whole; page 2's contents do not parse.
    {"damaged-3-pages-first-unreadable.pdf", {0}, true},
    // One page under /Count 10: a page after the nine the tree does not
    // hold would be found nowhere.
    {"count-10-over-one-page-objstm.pdf", {1, 2, 3, 4, 5, 6, 7, 8, 9}, false},
    // A bit flipped in R-FAQ: MuPDF's repair loses every object; the
    // lenient reading of the tree finds all 52 pages.
    {"damaged-rfaq-save-empties-every-page.pdf", {}, true},
    // R-FAQ whose startxref points 3 bytes into its cross-reference
    // stream's "1045 0 obj", where the bytes read "5 0 obj": MuPDF takes
    // page 1 for the stream, Poppler and pdf.js read it.
    {"rfaq-startxref-8-bytes-into-its-section.pdf", {}, true, -5, 1},
    // No usable table; page 2's content follows 70,000 zero bytes, as a
    // zeroed disk region leaves it: every reader reads both pages.
    {"damaged-object-after-70000-zero-bytes.pdf", {}, true},
    // No usable table; page 1's content, object 45, is nowhere, and
    // "1045 0 obj" starts two bytes before the first mebibyte ends: page 1
    // reads empty, as for Poppler and MuPDF.
    {"damaged-object-number-across-the-first-mebibyte.pdf", {}, true},
};

QString fixturePath(const char* name)
{
    return QStringLiteral(DAVU_SOURCE_DIR "/tests/platform/damaged/") + QLatin1String(name);
}

// A private copy of the fixture, as the user's file.
QString copyOf(const test::TempEnvironment& env, const DamagedFile& file)
{
    const QString path = QDir(env.root()).filePath(QLatin1String(file.name));
    QFile::remove(path);
    EXPECT_TRUE(QFile::copy(fixturePath(file.name), path));
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    if (file.startxrefLater)
        EXPECT_TRUE(test::moveLastStartxref(path, file.startxrefLater));
    return path;
}

QByteArray bytesOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Each page's text as Poppler reads it, page by page (pdftotext -f N -l N).
QStringList popplerTexts(const QString& path, int pages)
{
    QStringList texts;
    for (int n = 1; n <= pages; ++n) {
        const test::ToolRun run = test::runTool(test::findTool(QStringLiteral("pdftotext")),
                                                {QStringLiteral("-q"), QStringLiteral("-f"), QString::number(n),
                                                 QStringLiteral("-l"), QString::number(n), path, QStringLiteral("-")},
                                                {test::ToolChannels::Separate});
        texts.append(QString::fromUtf8(run.out).simplified());
    }
    return texts;
}

// What the file holds, page by page, as the document shows it: Poppler's
// text, and Davu ROR's where Poppler reads none.
struct Shown {
    QStringList poppler;
    QStringList ours;
};

Shown shownBy(const QString& path)
{
    const PdfDocument doc = PdfDocument::openFile(path).value();
    Shown shown;
    shown.poppler = popplerTexts(path, doc.pageCount());
    for (int i = 0; i < doc.pageCount(); ++i)
        shown.ours.append(doc.page(i).string().simplified());
    return shown;
}

// The written file holds `shown`'s pages from `first` on (pages `skipped`
// of them changed on purpose): as many as shown, each holding text where
// Poppler reads some on the file's page (the same text; when the damaged
// tree leads Poppler to another order, on a page of the output, in order),
// and where Poppler reads none, what Davu ROR read there.
void expectHolds(const QString& written, const Shown& shown, const std::string& what, int first = 0,
                 const QList<int>& skipped = {})
{
    SCOPED_TRACE(what);
    PdfResult<PdfDocument> opened = PdfDocument::openFile(written);
    ASSERT_TRUE(opened.ok());
    const PdfDocument out = opened.value();
    ASSERT_EQ(out.pageCount(), first + shown.poppler.size());
    EXPECT_TRUE(out.unreadablePages().isEmpty());
    const QStringList poppler = popplerTexts(written, out.pageCount());
    const QString all = poppler.join(QLatin1Char('\n'));
    qsizetype from = 0;
    for (int i = 0; i < shown.poppler.size(); ++i) {
        if (skipped.contains(i))
            continue;
        const QString& text = shown.poppler[i];
        if (text.isEmpty()) {
            if (!shown.ours[i].isEmpty())
                EXPECT_EQ(out.page(first + i).string().simplified(), shown.ours[i]) << "page " << i + 1;
            continue;
        }
        EXPECT_FALSE(poppler[first + i].isEmpty()) << "page " << i + 1 << " written empty";
        const qsizetype at = all.indexOf(text, from);
        EXPECT_GE(at, 0) << "page " << i + 1 << ": " << text.left(60).toStdString();
        if (at >= 0)
            from = at + text.size();
    }
}

// A damaged file saved is the file's bytes with the changes appended:
// Poppler reads every page of it as it read the file's.
void expectAppended(const QString& written, const QByteArray& input, const Shown& shown, const std::string& what)
{
    SCOPED_TRACE(what);
    const QByteArray bytes = bytesOf(written);
    EXPECT_TRUE(bytes.startsWith(input));
    EXPECT_EQ(popplerTexts(written, int(shown.poppler.size())), shown.poppler);
}

} // namespace

TEST(DamagedFileSaves, SavesKeepEveryPageSomethingCanRead)
{
    DAVU_REQUIRE_TOOLS("pdftotext");
    for (const DamagedFile& file : damagedFiles) {
        SCOPED_TRACE(std::string(file.name) + ", startxref " + std::to_string(file.startxrefLater) + " bytes later");
        test::TempEnvironment env;
        const QString path = copyOf(env, file);
        const Shown shown = shownBy(path);
        const QByteArray before = bytesOf(path);

        test::SavePieces pieces;
        pieces.open(path);
        QList<int> asked;
        pieces.prompts.lostPagesChoice = [&asked](const QList<int>& pages) {
            asked = pages;
            return EditorSavePrompts::LostPagesChoice::saveCopy;
        };
        // An annotation on the first page the document reads, where it
        // reads one.
        int marked = 0;
        while (marked < shown.ours.size() && !pieces.session.pdfDocument.isReadablePage(marked))
            ++marked;
        InkAnnotation ink;
        ink.id = QUuid::createUuid();
        ink.pageIndex = marked;
        ink.strokes = {{QPointF(100, 100), QPointF(200, 150)}};
        ink.bounds = InkAnnotation::strokeBounds(ink.strokes, ink.lineWidth);
        if (marked < shown.ours.size())
            pieces.store().addAnnotation(AnyAnnotation(ink));

        // Save, and Save again over what it wrote: the file's bytes, the
        // changes after them; nothing refused, nothing asked.
        for (int round = 0; round < 2; ++round) {
            pieces.session.hasEdits = true;
            const SaveStatus saved = pieces.save.saveCommand();
            ASSERT_TRUE(saved.ok()) << saved.error().detail.toStdString();
            expectAppended(path, before, shown, "save " + std::to_string(round + 1));
            EXPECT_TRUE(asked.isEmpty());
        }

        // Save a Copy: the same.
        const QString copyPath = QDir(env.root()).filePath(QStringLiteral("copy.pdf"));
        QList<int> emptied;
        ASSERT_TRUE(pieces.session.exportPDFFile(copyPath, true, EditorDocumentSession::ExportInto::replacement,
                                                 PdfLostPages::writtenEmpty, &emptied).ok());
        EXPECT_TRUE(emptied.isEmpty());
        expectAppended(copyPath, before, shown, "save a copy");

        // The page manager's export (refused over a page the document
        // cannot read, which nothing can copy), and its Done with a page
        // added, then Save: appended, or refused with the file as it was.
        PageManagerModel model(pieces.session.pdfDocument, pieces.store().annotations());
        ASSERT_EQ(model.items().size(), shown.poppler.size());
        const QString exported = QDir(env.root()).filePath(QStringLiteral("export.pdf"));
        const bool readsEveryPage = pieces.session.pdfDocument.unreadablePages().isEmpty();
        EXPECT_EQ(
            PageExport::writeExportPDF(pieces.session.pdfDocument, model.items(), nullptr, {}, std::nullopt, exported)
                .ok(),
            readsEveryPage);
        if (readsEveryPage)
            expectHolds(exported, shown, "page manager export");
        ASSERT_TRUE(model.addBlankPage().ok());
        const QByteArray beforeDone = bytesOf(path);
        const SaveStatus done = test::pageManagerDoneAndSave(pieces, model);
        if (!file.treeTakesAPage) {
            EXPECT_FALSE(done.ok());
            EXPECT_EQ(bytesOf(path), beforeDone);
            EXPECT_TRUE(asked.isEmpty());
        } else {
            ASSERT_TRUE(done.ok()) << done.error().detail.toStdString();
            EXPECT_TRUE(bytesOf(path).startsWith(before));
            PdfDocument saved = PdfDocument::openFile(path).value();
            EXPECT_EQ(saved.pageCount(), shown.poppler.size() + 1);
            // Other readers count the added page too.
            const test::ToolRun info = test::runTool(test::findTool(QStringLiteral("pdfinfo")), {path});
            const QRegularExpressionMatch count =
                QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(QString::fromUtf8(info.out));
            EXPECT_EQ(count.captured(1).toInt(), shown.poppler.size() + 1) << info.out.constData();
        }
    }
}

// An in-page edit goes into the damaged document itself: its Save appends
// to the file as any other does, every other page as the file holds it
// (pages nothing can be read of too, which no save then writes empty).
TEST(DamagedFileSaves, AnInPageEditAndItsSaveKeepTheOtherPages)
{
    DAVU_REQUIRE_TOOLS("pdftotext");
    for (const DamagedFile& file : damagedFiles) {
        SCOPED_TRACE(std::string(file.name) + ", startxref " + std::to_string(file.startxrefLater) + " bytes later");
        test::PageEditPieces run;
        const QString path = copyOf(run.env, file);
        const Shown shown = shownBy(path);
        const QByteArray before = bytesOf(path);
        run.open(path);
        QList<int> asked;
        auto& prompts = test::scriptSavePrompts(run.save);
        prompts.lostPagesChoice = [&asked](const QList<int>& pages) {
            asked = pages;
            return EditorSavePrompts::LostPagesChoice::cancel;
        };
        // The first line of the first page whose text can be edited goes
        // (text in fonts the editor cannot write is left alone).
        int edited = -1;
        for (int i = 0; i < shown.ours.size() && edited < 0; ++i) {
            if (shown.ours[i].isEmpty() || file.lost.contains(i))
                continue;
            const QList<PageTextBlock> blocks = extractTextBlocks(run.session.pdfDocument.page(i), i);
            if (blocks.isEmpty())
                continue;
            // A page the in-page editor cannot read says so in an alert,
            // which is closed here: the next page is tried.
            QTimer closer;
            QObject::connect(&closer, &QTimer::timeout, [] {
                if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()))
                    box->reject();
            });
            closer.start(20);
            run.pageEdits.eraseText(i, blocks.first().lineRects.first());
            run.settle();
            closer.stop();
            if (run.session.hasEdits)
                edited = i;
        }
        if (file.textEditedOn)
            EXPECT_EQ(edited + 1, file.textEditedOn);
        if (edited < 0)
            continue; // no page the document reads holds text to edit
        const SaveStatus saved = run.save.saveCommand();
        ASSERT_TRUE(saved.ok()) << saved.error().detail.toStdString();
        EXPECT_TRUE(asked.isEmpty());
        EXPECT_TRUE(bytesOf(path).startsWith(before));
        const QStringList poppler = popplerTexts(path, int(shown.poppler.size()));
        for (int i = 0; i < shown.poppler.size(); ++i) {
            if (i != edited) {
                EXPECT_EQ(poppler[i], shown.poppler[i]) << "page " << i + 1;
            }
        }
    }
}

// Add PDF puts in the pages of the added file that can be read, as the
// document shows them, and names those left out, which nothing can copy;
// their Save keeps them.
TEST(DamagedFileSaves, AddedPdfPagesAreThePagesTheFileShows)
{
    DAVU_REQUIRE_TOOLS("pdftotext");
    for (const DamagedFile& file : damagedFiles) {
        SCOPED_TRACE(std::string(file.name) + ", startxref " + std::to_string(file.startxrefLater) + " bytes later");
        test::TempEnvironment env;
        const QString added = copyOf(env, file);
        const Shown shown = shownBy(added);
        const QList<int> unreadable = PdfDocument::openFile(added).value().unreadablePages();
        Shown readable;
        for (int i = 0; i < shown.poppler.size(); ++i) {
            if (unreadable.contains(i))
                continue;
            readable.poppler.append(shown.poppler[i]);
            readable.ours.append(shown.ours[i]);
        }
        test::PdfFixtureBuilder builder;
        builder.addPage({.lines = {QStringLiteral("Base")}});
        const QString path = QDir(env.root()).filePath(QStringLiteral("base.pdf"));
        QFile base(path);
        ASSERT_TRUE(base.open(QIODevice::WriteOnly));
        base.write(builder.build());
        base.close();

        test::SavePieces pieces;
        pieces.open(path);
        QList<int> asked;
        pieces.prompts.lostPagesChoice = [&asked](const QList<int>& pages) {
            asked = pages;
            return EditorSavePrompts::LostPagesChoice::cancel;
        };
        PageManagerModel model(pieces.session.pdfDocument, pieces.store().annotations());
        QList<PageManagerModel::LeftOut> leftOut;
        ASSERT_EQ(model.addPdfPages({added}, &leftOut), readable.poppler.size());
        if (unreadable.isEmpty()) {
            EXPECT_TRUE(leftOut.isEmpty());
        } else {
            ASSERT_EQ(leftOut.size(), 1);
            EXPECT_EQ(leftOut[0].path, added);
            EXPECT_EQ(leftOut[0].pages, unreadable);
        }
        const SaveStatus saved = test::pageManagerDoneAndSave(pieces, model);
        ASSERT_TRUE(saved.ok()) << saved.error().detail.toStdString();
        EXPECT_TRUE(asked.isEmpty());
        expectHolds(path, readable, "added pages", 1);
    }
}
