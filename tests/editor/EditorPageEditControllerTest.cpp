// The page-edit controller on its own pieces: what an erase that finds no
// text leaves, which bytes the next edit starts from once the pages were
// replaced or another file took the document's name, and the file's own
// annotations when an edit comes before they were read.
#include "editor/EditorPagesController.h"
#include "editor/EditorSidePanels.h"
#include "model/AnnotationStore.h"
#include "pages/PageManagerResult.h"
#include "platform/pdf/PdfAnnotation.h"
#include "strings/Strings.h"

#include "editor/PageEditPieces.h"
#include "pagetext/PageTextFixtures.h"
#include "support/FileBytes.h"
#include "support/PdfFixtureBuilder.h"
#include "support/EventWait.h"

#include <QFileInfo>
#include <QScopeGuard>
#include <QSemaphore>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace davu;

namespace {

const QRectF helloWord(72, 690, 54.6, 30);

QByteArray helloWorldPage()
{
    return test::pageWithFonts({test::helvetica}, "BT /F1 24 Tf 72 700 Td (Hello World) Tj ET");
}

} // namespace

TEST(EditorPageEditController, ErasingWhereThereIsNoTextChangesNothing)
{
    test::PageEditPieces run;
    run.open(QStringLiteral("hello.pdf"), helloWorldPage());
    const QString before = run.pageText();
    run.pageEdits.eraseText(0, QRectF(300, 100, 50, 50));
    run.settle();
    EXPECT_EQ(run.pageText(), before);
    EXPECT_FALSE(run.session.hasEdits);
    EXPECT_FALSE(run.store().undoManager().canUndo());
    EXPECT_EQ(run.toasts, QStringList{Strings::eraseTextNoText()});

    run.pageEdits.eraseText(0, helloWord);
    run.settle();
    EXPECT_FALSE(run.pageText().contains("Hello"));
    EXPECT_TRUE(run.pageText().contains("World"));
    EXPECT_TRUE(run.session.hasEdits);
    EXPECT_TRUE(run.store().undoManager().canUndo());
}

TEST(EditorPageEditController, PagesRearrangedByThePageManagerAreWhatTheNextEditStartsFrom)
{
    struct Case {
        const char* name;
        bool editFinishedFirst;
    };
    const Case cases[] = {{"an edit shown before", true}, {"an edit still running", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::PageEditPieces run;
        // The panels lay out a stand-in: the pages stay the pieces' own.
        EditorSidePanels panels(new QWidget);
        EditorPagesController pages(run.session, &run.pageView, &panels, &run.host);
        // As the window ties them: the pages replaced, the edits start afresh.
        QObject::connect(&pages, &EditorPagesController::documentAboutToBeReplaced, &run.pageEdits,
                         [&run] { run.pageEdits.forgetEditedBytes(); });
        run.open(QStringLiteral("hello.pdf"), helloWorldPage());
        run.pageEdits.eraseText(0, helloWord);
        if (c.editFinishedFirst)
            run.settle();
        test::PdfFixtureBuilder builder;
        builder.addPage({.lines = {QStringLiteral("Alpha")}}).addPage({.lines = {QStringLiteral("Beta")}});
        PageManagerResult rearranged;
        rearranged.document = PdfDocument::openData(builder.build()).value();
        pages.applyPageManagerResult(rearranged);
        // On the old bytes this would succeed and bring back a one-page document.
        run.pageEdits.eraseText(0, helloWord);
        run.settle();
        EXPECT_EQ(run.session.pdfDocument.pageCount(), 2);
        EXPECT_TRUE(run.pageText().contains("Alpha"));
        EXPECT_FALSE(run.store().undoManager().canUndo());
    }
}

TEST(EditorPageEditController, TheFilesOwnAnnotationsSurviveAnEditMadeBeforeTheyWereRead)
{
    test::PageEditPieces run;
    const QByteArray bytes = test::rawObjectsPdf({
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R /Resources << /Font << /F1 5 0 R >> >> "
        "/Annots [6 0 R] >>",
        test::rawStream("BT /F1 24 Tf 72 700 Td (Hello World) Tj ET"),
        test::helvetica,
        "<< /Type /Annot /Subtype /Square /Rect [300 300 400 400] /C [1 0 0] /Border [0 0 2] >>",
    });
    const QString path = run.env.root() + QStringLiteral("/annotated.pdf");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    file.close();
    // The pages are shown; the annotations wait for the file's digest, held
    // back until the edit has landed.
    auto gate = std::make_shared<QSemaphore>();
    // Let go on every way out of the test too: a job still held would keep
    // the pool that the process waits for as it ends.
    const auto letGo = qScopeGuard([gate] { gate->release(); });
    run.loader.factsReader = [gate](const AnnotationStorageService& storage, const QString& file) {
        gate->acquire();
        return EditorDocumentSession::readFileFacts(storage, file);
    };
    run.loader.setPendingDocument(PdfDocument::openFile(path).value());
    run.session.pdfFileURL = path;
    run.loader.loadPendingDocument();
    const bool readBeforeTheEdit = run.loader.isLoaded();

    run.pageEdits.eraseText(0, helloWord);
    run.settle();
    gate->release();
    ASSERT_FALSE(readBeforeTheEdit);
    test::waitFor([&run] { return run.loader.isLoaded(); });
    QCoreApplication::processEvents();
    EXPECT_FALSE(run.pageText().contains("Hello"));
    // The square became the store's, and the edit is still one step to undo.
    ASSERT_EQ(run.store().annotations().size(), 1u);
    EXPECT_TRUE(run.store().undoManager().canUndo());
    run.save.saveCommandAfterLoad();
    const PdfDocument saved = PdfDocument::openFile(path).value();
    EXPECT_EQ(saved.page(0).annotations().size(), 1);
}

// Another file renamed over the document's name, of the same size and with
// the same modification time (as a copy that keeps times makes it), is not
// what an edit of the shown document starts from.
TEST(EditorPageEditController, AnotherFileUnderTheDocumentsNameIsNotWhatAnEditStartsFrom)
{
    test::PageEditPieces run;
    const QString path = run.open(QStringLiteral("hello.pdf"), helloWorldPage());
    const QByteArray theirs = test::pageWithFonts({test::helvetica}, "BT /F1 24 Tf 72 700 Td (Hello Earth) Tj ET");
    ASSERT_EQ(theirs.size(), QFileInfo(path).size());
    const QString made = path + QStringLiteral(".theirs");
    ASSERT_TRUE(test::putFileBytes(made, theirs));
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
    const timespec times[2] = {st.st_atim, st.st_mtim};
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(made).constData(), times, 0), 0);
    ASSERT_EQ(::rename(QFile::encodeName(made).constData(), QFile::encodeName(path).constData()), 0);

    run.pageEdits.eraseText(0, helloWord);
    run.settle();
    EXPECT_FALSE(run.pageText().contains("Hello"));
    EXPECT_TRUE(run.pageText().contains("World"));
    EXPECT_FALSE(run.pageText().contains("Earth"));
}
