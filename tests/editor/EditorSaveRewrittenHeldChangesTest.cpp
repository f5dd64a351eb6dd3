// Another program rewrote the file open in a window that holds changes made
// to the document itself: pages arranged in the page manager, the outline
// edited, text edited on a damaged file's page (made in the document, which
// reads the file). The file as it is now cannot take them. The question
// names them and says either answer leaves them out; Open Again and Save
// and Save a Copy put the stroke on the file as it is now, and Cancel keeps
// every change in the window. Text edited on a clean file lives in a copy
// held in memory: the window still writes all of it, over the other
// program's file or into a copy.
#include "editor/EditorSaveDialogs.h"
#include "model/AnnotationStore.h"
#include "strings/Strings.h"

#include "editor/ChangesWindowPieces.h"
#include "editor/KeptChangesFiles.h"
#include "support/ExternalTools.h"
#include "support/FileBytes.h"

#include <QAbstractButton>
#include <QAction>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

using namespace davu;

namespace {

using Rewritten = EditorSavePrompts::RewrittenFileChoice;
using Changed = EditorSavePrompts::ChangedFileChoice;

const QStringList& ourLines = test::ourPageLines;
const QStringList& theirLines = test::theirPageLines;

// What the window holds in the document itself.
enum class Held { pages, outline, textInFile, textInMemory };

// The window's pieces, which make each change.
struct HeldChangesWindow : test::ChangesWindowPieces {
    void make(Held held)
    {
        switch (held) {
        case Held::pages: {
            PageManagerViewController& sheet = pageManager();
            sheet.model().moveItems({2}, 0);
            sheet.applyAndClose();
            ASSERT_EQ(sheet.lastMessage(), QString());
            break;
        }
        case Held::outline: {
            NavigatorOutlineTab* outline = pages.navigator()->outline();
            outline->askItem = [](const QString&, const QString&, int, int) {
                return std::optional<OutlineItemSheetController::Result>({QStringLiteral("Appendix"), 2, true});
            };
            outline->addItem();
            break;
        }
        case Held::textInFile:
        case Held::textInMemory: editFirstLine(ourLines[0], QStringLiteral("Edited page")); break;
        }
        ASSERT_TRUE(session.hasEdits);
    }

    // Whether the window's document still shows the change.
    bool holds(Held held) const
    {
        switch (held) {
        case Held::pages: return pageText(0).contains(ourLines[2]);
        case Held::outline: {
            const std::optional<QList<PdfOutlineItem>> outline = session.pdfDocument.outline();
            return outline && !outline->isEmpty() && outline->front().label == QStringLiteral("Appendix");
        }
        case Held::textInFile:
        case Held::textInMemory: return pageText(0).contains(QStringLiteral("Edited page"));
        }
        return false;
    }
};

// The file at `path` as Poppler and qpdf read it: its pages' lines, and
// whether qpdf finds it sound.
struct WrittenFile {
    QStringList pages;
    bool sound = false;
};

WrittenFile readWritten(const QString& path, int pages)
{
    return {test::popplerPageTexts(path, pages),
            test::runTool(QStringLiteral("qpdf"), {QStringLiteral("--check"), path}).exitCode == 0};
}

} // namespace

// Open Again and Save and Save a Copy put the stroke on the file as the
// other program left it, and the question told the user that the changes
// the document held would be left out; Cancel keeps them in the window and
// the other program's file as it left it.
TEST(EditorSaveRewrittenHeldChanges, TheQuestionNamesWhatTheFileAsItIsNowCannotTake)
{
    DAVU_REQUIRE_TOOLS("qpdf", "pdftotext");
    struct Case {
        const char* what;
        Held held;
        Rewritten answer;
        DocumentChanges named; // what the question names as left out
    };
    const DocumentChanges pages{.pages = true}, outline{.outline = true}, text{.pageContent = true};
    const Case cases[] = {
        {"pages arranged, opened again and saved", Held::pages, Rewritten::reopen, pages},
        {"pages arranged, a copy", Held::pages, Rewritten::saveCopy, pages},
        {"pages arranged, cancelled", Held::pages, Rewritten::cancel, pages},
        {"outline edited, opened again and saved", Held::outline, Rewritten::reopen, outline},
        {"outline edited, a copy", Held::outline, Rewritten::saveCopy, outline},
        {"outline edited, cancelled", Held::outline, Rewritten::cancel, outline},
        {"text edited on a damaged file, opened again and saved", Held::textInFile, Rewritten::reopen, text},
        {"text edited on a damaged file, a copy", Held::textInFile, Rewritten::saveCopy, text},
        {"text edited on a damaged file, cancelled", Held::textInFile, Rewritten::cancel, text},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HeldChangesWindow window;
        // Blank lines after its end leave room for the other program's
        // file, written over it to the same size.
        const QString path = window.open(QStringLiteral("doc.pdf"),
                                         test::linesPdf(ourLines, c.held == Held::textInFile) + QByteArray(1024, '\n'));
        const QString copy = QDir(window.env.root()).filePath(QStringLiteral("mine.pdf"));
        window.make(c.held);
        ASSERT_TRUE(window.holds(c.held));
        const InkAnnotation stroke = test::inkStroke(1);
        window.store().addAnnotation(AnyAnnotation(stroke));
        // The same file, written over to its own size with its time set
        // back: only what it holds tells it apart.
        const QByteArray theirs = test::paddedToSizeOf(path, test::linesPdf(theirLines));
        ASSERT_EQ(theirs.size(), QFileInfo(path).size());
        ASSERT_TRUE(test::putFileBytesKeepingTime(path, theirs));

        QStringList asked;
        std::optional<DocumentChanges> named;
        window.prompts.rewrittenFileChoice = [&](const QString&, const DocumentChanges& lost) {
            asked << QStringLiteral("rewritten");
            named = lost;
            return c.answer;
        };
        window.prompts.changedFileChoice = [&](const QString&) {
            asked << QStringLiteral("changed");
            return Changed::cancel;
        };
        window.prompts.copyPath = [&copy](const QString&) { return copy; };
        window.prompts.failure = [&](const EditorSavePrompts::FailureAlert& alert) { asked << alert.reason; };
        const bool saved = window.save.saveCommand().ok();

        EXPECT_EQ(asked, QStringList{QStringLiteral("rewritten")});
        ASSERT_TRUE(named.has_value());
        EXPECT_EQ(named->pages, c.named.pages);
        EXPECT_EQ(named->outline, c.named.outline);
        EXPECT_EQ(named->pageContent, c.named.pageContent);
        if (c.answer == Rewritten::cancel) {
            EXPECT_FALSE(saved);
            EXPECT_TRUE(window.holds(c.held)) << "Cancel keeps the change in the window";
            EXPECT_TRUE(window.session.hasEdits);
            EXPECT_EQ(test::fileBytes(path), theirs);
            continue;
        }
        EXPECT_TRUE(saved);
        const QString written = c.answer == Rewritten::reopen ? path : copy;
        const WrittenFile file = readWritten(written, int(theirLines.size()) + 1);
        EXPECT_TRUE(file.sound);
        EXPECT_EQ(file.pages, theirLines + QStringList{QString()}) << "the file as the other program left it";
        EXPECT_EQ(test::pageInFile(written, stroke.id), 1) << "with the stroke on its page";
        if (c.answer == Rewritten::saveCopy) {
            EXPECT_EQ(test::fileBytes(path), theirs);
        }
        EXPECT_FALSE(window.session.hasEdits);
    }
}

// Text edited on a clean file is held in a copy in memory, which reads
// nothing of the file: the window still writes every change, over the
// file another program rewrote or into a copy, as after any other save
// another program's.
TEST(EditorSaveRewrittenHeldChanges, TextEditedOnACleanFileIsStillWrittenWhole)
{
    DAVU_REQUIRE_TOOLS("qpdf", "pdftotext");
    for (const Changed answer : {Changed::saveAnyway, Changed::saveCopy}) {
        SCOPED_TRACE(answer == Changed::saveAnyway ? "Save Anyway" : "Save a Copy");
        HeldChangesWindow window;
        const QString path = window.open(QStringLiteral("doc.pdf"), test::linesPdf(ourLines));
        const QString copy = QDir(window.env.root()).filePath(QStringLiteral("mine.pdf"));
        window.make(Held::textInMemory);
        const InkAnnotation stroke = test::inkStroke(1);
        window.store().addAnnotation(AnyAnnotation(stroke));
        const QByteArray theirs = test::linesPdf(theirLines);
        ASSERT_TRUE(test::putFileBytes(path, theirs));

        QStringList asked;
        window.prompts.rewrittenFileChoice = [&](const QString&, const DocumentChanges&) {
            asked << QStringLiteral("rewritten");
            return Rewritten::cancel;
        };
        window.prompts.changedFileChoice = [&](const QString&) {
            asked << QStringLiteral("changed");
            return answer;
        };
        window.prompts.copyPath = [&copy](const QString&) { return copy; };
        EXPECT_TRUE(window.save.saveCommand().ok());
        EXPECT_EQ(asked, QStringList{QStringLiteral("changed")});
        const QString written = answer == Changed::saveAnyway ? path : copy;
        const WrittenFile file = readWritten(written, int(ourLines.size()) + 1);
        EXPECT_TRUE(file.sound);
        ASSERT_EQ(file.pages.size(), ourLines.size() + 1);
        EXPECT_TRUE(file.pages[0].contains(QStringLiteral("Edited page")));
        EXPECT_EQ(file.pages.mid(1), ourLines.mid(1) + QStringList{QString()});
        EXPECT_EQ(test::pageInFile(written, stroke.id), 1);
    }
}

// The question a person sees: with changes the file as it is now cannot
// take, it names them, says either answer leaves them out and that Cancel
// keeps them, and Return cancels; without, Return opens the file again.
TEST(EditorSaveRewrittenHeldChanges, TheAlertSaysWhatIsLeftOutAndReturnKeepsIt)
{
    struct Case {
        const char* what;
        DocumentChanges lost;
        QStringList named;
        QString defaultButton;
    };
    const Case cases[] = {
        {"annotations alone", {}, {}, Strings::saveRewrittenReopen()},
        {"a chosen password, which every save writes", {.password = true}, {}, Strings::saveRewrittenReopen()},
        {"pages and outline",
         {.pages = true, .outline = true},
         {Strings::saveRewrittenLostPages(), Strings::saveRewrittenLostOutline()},
         Strings::commonCancel()},
        {"edited text", {.pageContent = true}, {Strings::saveRewrittenLostPageContent()}, Strings::commonCancel()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QWidget editor;
        EditorSaveDialogs dialogs(&editor);
        QString text;
        QString pressedByReturn;
        QTimer answer;
        QObject::connect(&answer, &QTimer::timeout, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box || !box->isVisible())
                return;
            text = box->informativeText();
            pressedByReturn = box->defaultButton() ? QAction(box->defaultButton()->text()).iconText() : QString();
            box->reject();
        });
        answer.start(20);
        EXPECT_EQ(dialogs.askAboutRewrittenFile(QStringLiteral("/docs/doc.pdf"), c.lost), Rewritten::cancel);
        answer.stop();
        EXPECT_EQ(pressedByReturn, c.defaultButton);
        if (c.named.isEmpty()) {
            EXPECT_EQ(text, Strings::format(Strings::saveRewrittenMessage(), QStringLiteral("doc.pdf")));
        } else {
            EXPECT_EQ(text, Strings::format(Strings::saveRewrittenMessageLeavingOut(), QStringLiteral("doc.pdf"),
                                            c.named.join(QStringLiteral(", "))));
        }
    }
}
