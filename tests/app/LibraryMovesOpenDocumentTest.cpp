// A document open in an editor while the library renames or trashes it: the
// editor follows a rename (its title, and its next save goes to the new
// name, so no second file appears under the old one), and a save after the
// file went to the trash asks instead of making it again in silence.
#include "app/AppDelegate.h"
#include "app/EditorLauncher.h"
#include "editor/EditorDocumentLoader.h"
#include "editor/EditorDocumentSession.h"
#include "editor/EditorSaveController.h"
#include "editor/EditorViewController.h"
#include "editor/EditorWindowController.h"
#include "home/FileBrowserViewController.h"
#include "home/FileBrowserWindowController.h"
#include "interchange/PrivateKeys.h"
#include "model/AnnotationStore.h"
#include "model/InkAnnotation.h"
#include "platform/pdf/PdfAnnotation.h"
#include "platform/pdf/PdfDocument.h"
#include "platform/pdf/PdfPage.h"

#include "support/PdfFixtureBuilder.h"
#include "support/ScriptedSavePrompts.h"
#include "support/TempEnvironment.h"
#include "support/EventWait.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QTest>
#include <QUuid>

#include <gtest/gtest.h>

using namespace davu;

namespace {

using Choice = EditorSaveController::ChangedFileChoice;

class LibraryMovesOpenDocumentTest : public ::testing::Test {
protected:
    test::TempEnvironment env;
    AppDelegate app;
    QString reports = QDir(env.documents()).filePath(QStringLiteral("Reports"));
    QString doc = QDir(reports).filePath(QStringLiteral("doc.pdf"));
    QStringList asked; // the files the changed-file question named

    void SetUp() override
    {
        QDir().mkpath(reports);
        test::PdfFixtureBuilder builder;
        builder.addPages(2);
        ASSERT_TRUE(builder.writeTo(doc));
        app.showLibrary();
    }

    void TearDown() override
    {
        for (EditorWindowController* window : EditorLauncher::shared().windows())
            window->close();
        QApplication::processEvents();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // The library's page, as the home window made it, showing `folder`;
    // its rename prompt answers `typed`.
    FileBrowserViewController& library(const QString& folder, const QString& typed = {})
    {
        FileBrowserViewController& page = *app.libraryWindow()->home()->fileBrowser();
        page.listingMode = FileBrowserViewController::ListingMode::synchronous;
        page.textPrompt = [typed](const QString&, const QString&, const QString&) { return typed; };
        page.showError = [](const QString& message) { ADD_FAILURE() << message.toStdString(); };
        page.pushFolder(folder);
        return page;
    }

    // The document open in its window, with a stroke drawn and not saved.
    EditorWindowController* openWithStroke(QUuid& stroke, Choice choice = Choice::cancel)
    {
        EditorWindowController* window = EditorLauncher::shared().open(doc);
        if (!window)
            return nullptr;
        EditorViewController& editor = *window->editor();
        test::waitFor([&editor] { return editor.loader().initialLoadDone(); });
        test::ScriptedSavePrompts& prompts = test::scriptSavePrompts(editor.saveController());
        prompts.changedFileChoice = [this, choice](const QString& named) {
            asked << named;
            return choice;
        };
        InkAnnotation ink;
        ink.id = stroke = QUuid::createUuid();
        ink.pageIndex = 0;
        ink.strokes = {{QPointF(100, 100), QPointF(200, 150)}};
        ink.bounds = InkAnnotation::strokeBounds(ink.strokes, ink.lineWidth);
        editor.session().store->addAnnotation(AnyAnnotation(ink));
        EXPECT_TRUE(editor.session().hasEdits);
        return window;
    }

    // Every file under the Documents folder.
    QStringList documentsFiles() const
    {
        QStringList files;
        for (QDirIterator it(env.documents(), QDir::Files, QDirIterator::Subdirectories); it.hasNext();)
            files << it.next();
        files.sort();
        return files;
    }
};

// Whether the file at `path` holds our annotation `id` on its first page.
bool holdsStroke(const QString& path, const QUuid& id)
{
    const PdfResult<PdfDocument> opened = PdfDocument::openFile(path);
    if (!opened.ok())
        return false;
    for (const PdfAnnotation& annotation : opened.value().page(0).annotations()) {
        const QVariant value = annotation.value(PrivateKeys::modelId);
        if (value.isValid() && QUuid::fromString(value.toString()) == id)
            return true;
    }
    return false;
}

} // namespace

// Renaming the document, or the folder it is in, while it is open and
// edited: Save asks nothing and writes the one file, under its new name.
TEST_F(LibraryMovesOpenDocumentTest, SaveAfterARenameInTheLibraryWritesTheRenamedFile)
{
    struct Case {
        const char* what;
        bool folder; // the folder renamed, not the document
        const char* typed;
        QString renamed; // where the document is then
    };
    const Case cases[] = {
        {"the document", false, "Renamed", QDir(reports).filePath(QStringLiteral("Renamed.pdf"))},
        {"its folder", true, "Archive", QDir(env.documents()).filePath(QStringLiteral("Archive/doc.pdf"))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        asked.clear();
        QUuid stroke;
        EditorWindowController* window = openWithStroke(stroke);
        ASSERT_NE(window, nullptr);

        FileBrowserViewController& page = library(c.folder ? env.documents() : reports, QString::fromUtf8(c.typed));
        page.renameEntry({c.folder ? reports : doc, c.folder, std::nullopt});
        ASSERT_TRUE(QFileInfo::exists(c.renamed));
        EXPECT_EQ(window->editor()->pdfFileURL(), c.renamed);
        EXPECT_EQ(window->windowFilePath(), c.renamed);
        EXPECT_TRUE(window->windowTitle().startsWith(QFileInfo(c.renamed).fileName()));

        const SaveStatus saved = window->editor()->saveController().saveCommand();
        EXPECT_TRUE(saved.ok());
        EXPECT_TRUE(asked.isEmpty()) << "the renamed file is the one the window read";
        EXPECT_EQ(documentsFiles(), QStringList{c.renamed}) << "no second file under the old name";
        EXPECT_TRUE(holdsStroke(c.renamed, stroke));
        EXPECT_FALSE(window->editor()->session().hasEdits);
        // The next open of the renamed file fronts this window.
        EXPECT_EQ(EditorLauncher::shared().open(c.renamed), window);

        window->close();
        QApplication::processEvents();
        ASSERT_TRUE(QDir().mkpath(reports));
        ASSERT_TRUE(QFile::rename(c.renamed, doc));
        if (c.folder)
            ASSERT_TRUE(QDir().rmdir(QFileInfo(c.renamed).absolutePath()));
    }
}

// The document moved to the trash while it is open and edited: Save asks;
// Cancel makes no file, a copy holds the stroke and the window goes on with it.
TEST_F(LibraryMovesOpenDocumentTest, SaveAfterTheLibraryTrashedTheFileAsks)
{
    const QString copy = QDir(reports).filePath(QStringLiteral("kept.pdf"));
    struct Case {
        const char* what;
        Choice choice;
    };
    const Case cases[] = {
        {"cancelled", Choice::cancel},
        {"saved as a copy", Choice::saveCopy},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        asked.clear();
        if (!QFileInfo::exists(doc)) {
            test::PdfFixtureBuilder builder;
            builder.addPages(2);
            ASSERT_TRUE(builder.writeTo(doc));
        }
        QFile::remove(copy);
        QUuid stroke;
        EditorWindowController* window = openWithStroke(stroke, c.choice);
        ASSERT_NE(window, nullptr);
        test::scriptSavePrompts(window->editor()->saveController()).copyPath = [&copy](const QString&) {
            return copy;
        };

        library(reports).moveToTrash(doc);
        ASSERT_FALSE(QFileInfo::exists(doc));

        const SaveStatus saved = window->editor()->saveController().saveCommand();
        EXPECT_EQ(asked, QStringList{doc});
        EXPECT_FALSE(QFileInfo::exists(doc)) << "the trashed file is not made again";
        if (c.choice == Choice::cancel) {
            EXPECT_FALSE(saved.ok());
            EXPECT_TRUE(documentsFiles().isEmpty());
            EXPECT_TRUE(window->editor()->session().hasEdits);
        } else {
            EXPECT_TRUE(saved.ok());
            EXPECT_EQ(documentsFiles(), QStringList{copy});
            EXPECT_TRUE(holdsStroke(copy, stroke));
            EXPECT_EQ(window->editor()->pdfFileURL(), copy);
        }
        window->editor()->session().hasEdits = false; // closes without asking
        window->close();
        QApplication::processEvents();
    }
}
