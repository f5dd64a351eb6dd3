// What the editor makes of a protected document, whatever its encryption,
// keeps the document's exact protection and its text: the file after an
// in-page edit and a save, the flattened export and the saved copy. An
// in-page edit of a protected document puts nothing of it on a disk.
#include "editor/EditorPageEditController.h"
#include "editor/EditorShareExportController.h"
#include "pageedit/InPageEditRunner.h"
#include "platform/pdf/PdfPage.h"

#include "doctools/CarriedSummary.h"
#include "support/ExternalTools.h"
#include "support/ProtectedCopies.h"
#include "support/RichPdf.h"
#include "support/TempEnvironment.h"

#include "SavePieces.h"
#include "support/EventWait.h"

#include <QDir>
#include <QFile>
#include <QTest>

#include <gtest/gtest.h>

using namespace davu;
using namespace davu::test::protected_copies;

namespace {

// Where page 1 shows "Page 1" (page space).
const QRectF firstPageWords(30, 140, 160, 50);

// The strings a document carries besides its page text: title, language,
// outline titles, field values, page labels and attached files' names.
test::CarriedSummary carriedStrings(const QString& path, const QString& password)
{
    test::CarriedSummary summary = test::carriedSummary(path, password);
    for (test::CarriedPage& page : summary.pages) {
        page.text.clear();
        page.links.clear();
        page.annotations.clear();
    }
    return summary;
}

// The document's pieces with the three controllers that make its outputs,
// tied as the window ties them: an in-page edit lands in the session and
// marks it edited, and every controller finishes a waiting load first.
struct OutputPieces : test::SavePieces {
    EditorPageEditController pageEdits{session, &pageView};
    EditorShareExportController shareExport{session, &pageView};

    OutputPieces()
    {
        QObject::connect(&loader, &EditorDocumentLoader::documentAdopted, &pageEdits,
                         &EditorPageEditController::rememberLoadedFile);
        QObject::connect(&pageEdits, &EditorPageEditController::pendingLoadFinishRequested, &loader,
                         &EditorDocumentLoader::completeLoad);
        QObject::connect(&shareExport, &EditorShareExportController::pendingWorkFinishRequested, &loader,
                         &EditorDocumentLoader::completeLoad);
        QObject::connect(&pageEdits, &EditorPageEditController::edited, &shareExport, [this] {
            session.hasEdits = true;
            shareExport.documentEdited();
        });
        // The copy's file panel opens only over a window on screen.
        pageView.show();
    }
    PdfDocument document() const { return session.pdfDocument; }
};

class EditorProtectedOutputsTest : public ::testing::Test {
protected:
    test::TempEnvironment env;
    std::unique_ptr<OutputPieces> editor;
    QString documentPath;
    QString originalCopy; // the file as it was before the editor wrote it
    QStringList revealed;
    QStringList alerts; // what the alerts said

    void SetUp() override { DAVU_REQUIRE_TOOLS("qpdf"); }

    // The rich fixture protected as encryptions[encryption], opened in an
    // editor with the password a user types.
    void openProtected(int encryption)
    {
        const QString plain = env.root() + QStringLiteral("/plain.pdf");
        QFile file(plain);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(test::richPdf());
        file.close();
        QDir().mkpath(env.documents() + QStringLiteral("/work"));
        documentPath = env.documents() + QStringLiteral("/work/Rich.pdf");
        originalCopy = env.root() + QStringLiteral("/original.pdf");
        QFile::remove(documentPath);
        QFile::remove(originalCopy);
        ASSERT_TRUE(protectCopy(plain, documentPath, encryption));
        ASSERT_TRUE(QFile::copy(documentPath, originalCopy));

        editor = std::make_unique<OutputPieces>();
        const QString typed = typedPassword(encryption);
        editor->session.requestPassword = [typed](const std::function<bool(const QString&)>& unlock) {
            return unlock(typed) ? std::optional(typed) : std::nullopt;
        };
        editor->open(documentPath);
        ASSERT_TRUE(editor->loader.isLoaded());
        ASSERT_FALSE(editor->document().isLocked());
        EditorExportPrompts& prompts = editor->shareExport.exportPrompts;
        prompts.chooseSavePath = [](const QString&, const QString& proposed) -> std::optional<QString> {
            return QFileInfo(proposed).absolutePath() + QStringLiteral("/Out ") + QFileInfo(proposed).fileName();
        };
        prompts.showAlert = [this](const EditorAlert& alert) {
            alerts << alert.message + QLatin1Char(' ') + alert.informativeText;
            return -1;
        };
        prompts.revealInFolder = [this](const QString& path) { revealed << path; };
    }

    // Erases the words of page 1 in place and waits for the edited copy.
    void eraseFirstPageWords()
    {
        editor->pageEdits.eraseText(0, firstPageWords);
        editor->pageEdits.runner().waitForDone();
        test::waitFor([&] { return editor->pageEdits.runner().pendingCount() == 0; });
        QCoreApplication::processEvents();
    }
};

} // namespace

TEST_F(EditorProtectedOutputsTest, AnInPageEditSaveAndCopiesKeepTheTextAndTheExactProtection)
{
    for (int e = 0; e < encryptionCount; ++e) {
        SCOPED_TRACE(encryptions[e].name);
        openProtected(e);
        const QString typed = typedPassword(e);
        const test::CarriedSummary strings = carriedStrings(originalCopy, typed);
        ASSERT_EQ(strings.title, QStringLiteral("Rich fixture"));
        const ShownProtection protection = protectionAsShown(originalCopy);

        eraseFirstPageWords();
        EXPECT_FALSE(editor->document().page(0).string().contains(QStringLiteral("Page 1")));
        // The edited copy is the document protected as before, never a plain one.
        EXPECT_TRUE(editor->document().isEncrypted());

        ASSERT_TRUE(editor->save.saveInPlace().ok());
        EXPECT_EQ(protectionAsShown(documentPath), protection);
        EXPECT_EQ(carriedStrings(documentPath, typed), strings);
        EXPECT_FALSE(test::carriedSummary(documentPath, typed).pages.value(0).text.contains(QStringLiteral("Page 1")));

        alerts.clear();
        editor->shareExport.saveCopy();
        EXPECT_EQ(alerts.size(), 1); // "Copy saved"
        const QString copy = env.documents() + QStringLiteral("/work/Out Rich (1).pdf");
        ASSERT_TRUE(QFileInfo::exists(copy));
        EXPECT_EQ(protectionAsShown(copy), protection);
        EXPECT_EQ(carriedStrings(copy, typed), strings);

        alerts.clear();
        revealed.clear();
        editor->shareExport.exportFlattened();
        test::waitFor([&] { return !revealed.isEmpty() || !alerts.isEmpty(); });
        ASSERT_EQ(revealed.size(), 1) << alerts.join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(protectionAsShown(revealed[0]), protection);
        const test::CarriedSummary flat = carriedStrings(revealed[0], typed);
        EXPECT_EQ(flat.title, strings.title);
        EXPECT_EQ(flat.attachments, strings.attachments);
        EXPECT_EQ(flat.pages.value(3).label, strings.pages.value(3).label);
        EXPECT_EQ(flat.pages.value(3).outline, strings.pages.value(3).outline);
        editor.reset();
    }
}

// The edit decrypts the document in memory only: with every temporary folder
// on disk out of reach it still works, so it wrote nothing there, and what it
// hands on is protected again.
TEST_F(EditorProtectedOutputsTest, AnInPageEditOfAProtectedDocumentWritesNothingToDisk)
{
    const int restricted = encryptionCount - 1;
    ASSERT_FALSE(encryptions[restricted].userProtected);
    for (int e : {1, restricted}) {
        SCOPED_TRACE(encryptions[e].name);
        openProtected(e);
        // A regular file where the folders would be: nothing can be made
        // below it, whoever runs the test.
        const QString blocker = env.root() + QStringLiteral("/not-a-folder");
        QFile block(blocker);
        ASSERT_TRUE(block.open(QIODevice::WriteOnly));
        block.close();
        const std::optional<QByteArray> savedTmp =
            qEnvironmentVariableIsSet("TMPDIR") ? std::optional(qgetenv("TMPDIR")) : std::nullopt;
        const QByteArray savedCache = qgetenv("XDG_CACHE_HOME");
        qputenv("TMPDIR", QFile::encodeName(blocker + QStringLiteral("/tmp")));
        qputenv("XDG_CACHE_HOME", QFile::encodeName(blocker + QStringLiteral("/cache")));
        eraseFirstPageWords();
        const bool edited = !editor->document().page(0).string().contains(QStringLiteral("Page 1"));
        const bool stillProtected = editor->document().isEncrypted();
        if (savedTmp)
            qputenv("TMPDIR", *savedTmp);
        else
            qunsetenv("TMPDIR");
        qputenv("XDG_CACHE_HOME", savedCache);
        EXPECT_TRUE(edited);
        EXPECT_TRUE(stillProtected);
        editor.reset();
    }
}
