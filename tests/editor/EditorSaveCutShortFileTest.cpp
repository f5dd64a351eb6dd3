// Another program cuts short the file open in a window (as `truncate`
// does): nothing opens it any more, so neither the file nor a copy of it can
// be written. Closing and quitting still end: the question says nothing
// could be written and where the stroke is kept, the sidecar of the file as
// the window knew it, which brings the stroke back once the file holds
// those bytes again. A file put back byte for byte saves again.
#include "app/EditorLauncher.h"
#include "design/WidgetText.h"
#include "editor/EditorDocumentLoader.h"
#include "editor/EditorSaveController.h"
#include "editor/EditorViewController.h"
#include "editor/EditorWindowController.h"
#include "model/AnnotationStore.h"
#include "model/InkAnnotation.h"
#include "platform/pdf/PdfPage.h"
#include "strings/Strings.h"

#include "editor/ChangesWindowPieces.h"
#include "editor/KeptChangesFiles.h"
#include "editor/SavePieces.h"
#include "support/EventWait.h"
#include "support/ExternalTools.h"
#include "support/FileBytes.h"
#include "support/PackedPagesPdf.h"
#include "support/TempEnvironment.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QTimer>

#include <gtest/gtest.h>

using namespace davu;

namespace {

using CloseAnswer = EditorSavePrompts::UnwrittenCloseChoice;
using KeptSaid = EditorSavePrompts::KeptWhere;

class EditorSaveCutShortFileTest : public ::testing::Test {
protected:
    test::TempEnvironment env;
    QString doc = QDir(env.root()).filePath(QStringLiteral("doc.pdf"));
    // Its objects in object streams, as R-FAQ's: cut short, the pages are gone.
    QByteArray ours = test::packedPagesPdf(test::ourPageLines);
    QStringList shown; // every question and alert, by what it was

    void SetUp() override
    {
        if (!test::haveTools({"qpdf"}))
            GTEST_SKIP() << "qpdf judges what is written";
        ASSERT_FALSE(ours.isEmpty());
    }

    // Every question and alert noted; the question on closing answered `close`.
    void answer(test::ScriptedSavePrompts& prompts, CloseAnswer close, std::optional<KeptSaid>* keptSaid = nullptr)
    {
        prompts.unwrittenCloseChoice = [this, close, keptSaid](const EditorSavePrompts::UnwrittenClose& question) {
            shown << QStringLiteral("close unwritten: ") + question.failure.reason;
            if (keptSaid)
                *keptSaid = question.kept;
            return close;
        };
        prompts.rewrittenFileChoice = [this](const QString&, const DocumentChanges&) {
            shown << QStringLiteral("rewritten");
            return EditorSavePrompts::RewrittenFileChoice::reopen;
        };
        prompts.changedFileChoice = [this](const QString&) {
            shown << QStringLiteral("changed");
            return EditorSavePrompts::ChangedFileChoice::saveAnyway;
        };
        prompts.failure = [this](const EditorSavePrompts::FailureAlert& alert) {
            shown << QStringLiteral("failure: ") + alert.reason;
        };
    }

    // A stroke on the second page, the window edited.
    static QUuid drawStroke(test::SavePieces& window)
    {
        const InkAnnotation ink = test::inkStroke(1);
        window.store().addAnnotation(AnyAnnotation(ink));
        window.session.hasEdits = true;
        return ink.id;
    }

    // As `truncate -s` leaves it: the same file, its tail gone.
    void cutShort()
    {
        ASSERT_TRUE(QFile::resize(doc, ours.size() / 3));
        ASSERT_NE(test::runTool(QStringLiteral("qpdf"), {QStringLiteral("--check"), doc}).exitCode, 0)
            << "other readers cannot open it either";
    }

    // Whether a new window on the file shows the stroke.
    bool strokeShownAgain(const QUuid& stroke)
    {
        test::SavePieces again;
        again.open(doc);
        return again.store().annotationWithID(stroke).has_value();
    }
};

// A manual as a distribution installs it (pdfTeX's, its objects in object
// streams): the fonts a page embeds are read only when the page is drawn.
const QString manual = QStringLiteral("/usr/share/doc/r-doc-pdf/manual/R-FAQ.pdf");

} // namespace

// Closing asks once, naming why nothing could be written, and Don't Save
// closes: the stroke comes back once the file holds what it held. Cancel
// keeps the window open with the stroke; quitting without a question keeps
// it as Don't Save does. The file stays as the other program left it.
TEST_F(EditorSaveCutShortFileTest, TheWindowClosesAndTheStrokeComesBackWithTheFile)
{
    const QString unopenable = Strings::format(Strings::saveCloseUnopenable(), QStringLiteral("doc.pdf"));
    struct Case {
        const char* what;
        bool quitting; // the program ends with the window open: nothing is asked
        CloseAnswer answer;
        bool closes;
        QStringList asked;
    };
    const Case cases[] = {
        {"closing, Don’t Save", false, CloseAnswer::close, true, {QStringLiteral("close unwritten: ") + unopenable}},
        {"closing, Cancel", false, CloseAnswer::stay, false, {QStringLiteral("close unwritten: ") + unopenable}},
        {"quitting", true, CloseAnswer::stay, true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        shown.clear();
        ASSERT_TRUE(test::putFileBytes(doc, ours));
        QUuid stroke;
        {
            test::SavePieces window;
            window.open(doc);
            std::optional<KeptSaid> keptSaid;
            answer(window.prompts, c.answer, &keptSaid);
            stroke = drawStroke(window);
            cutShort();
            const QByteArray left = test::fileBytes(doc);

            bool closes = true;
            if (c.quitting)
                window.save.saveOnQuit();
            else
                closes = window.save.closeCheck();
            EXPECT_EQ(closes, c.closes);
            EXPECT_EQ(shown, c.asked);
            if (!c.quitting) {
                EXPECT_EQ(keptSaid, KeptSaid::untilBack) << "the question says where the stroke is";
            }
            EXPECT_EQ(test::fileBytes(doc), left) << "the file stays as the other program left it";
            EXPECT_TRUE(window.session.hasEdits);
            EXPECT_TRUE(window.store().annotationWithID(stroke).has_value());
        }
        ASSERT_TRUE(test::putFileBytes(doc, ours)); // back from a backup, byte for byte
        EXPECT_TRUE(strokeShownAgain(stroke));
    }
}

// While the file is cut short, saving says so and keeps the stroke in the
// window; the pages shown meanwhile are read from what is left, and what
// lay past the cut is not drawn. Put back byte for byte, the file saves
// again, whole for other readers, every page as it was, with the stroke on
// its page: also where pages were drawn from the short file, which never
// takes the place of the document the window read.
TEST_F(EditorSaveCutShortFileTest, AFilePutBackByteForByteSavesAgain)
{
    struct Case {
        const char* what;
        QString from; // the file's bytes; ours where empty
        qint64 cutTo;
        bool drawn; // every page drawn at the window's scale while the file is short
    };
    const Case cases[] = {
        {"three pages, thumbnails", {}, ours.size() / 3, false},
        // As `truncate -s 200000` leaves it: its first pages and object
        // streams are there, its later fonts and its catalog are not.
        {"a manual, pages drawn and thumbnails", manual, 200000, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (!c.from.isEmpty() && !QFile::exists(c.from))
            GTEST_SKIP() << "the last row reads " << c.from.toStdString() << ", not installed here";
        const QByteArray original = c.from.isEmpty() ? ours : test::fileBytes(c.from);
        ASSERT_TRUE(test::putFileBytes(doc, original));
        const int pages =
            test::runTool(QStringLiteral("qpdf"), {QStringLiteral("--show-npages"), doc}).out.trimmed().toInt();
        ASSERT_GT(pages, 0);
        const QStringList pageTexts = test::popplerPageTexts(doc, pages);
        test::SavePieces window;
        window.open(doc);
        answer(window.prompts, CloseAnswer::stay);
        const QUuid stroke = drawStroke(window);
        shown.clear();
        ASSERT_TRUE(QFile::resize(doc, c.cutTo));

        EXPECT_FALSE(window.save.saveCommand().ok());
        EXPECT_EQ(shown, QStringList{QStringLiteral("failure: ") + Strings::saveErrReopen()});
        // The window goes on showing its pages while the file is short.
        const PdfDocument& shownDocument = window.session.pdfDocument;
        for (int i = 0; i < int(pageTexts.size()); ++i) {
            if (c.drawn)
                (void)shownDocument.page(i).render(QRectF(), 1.0);
            (void)shownDocument.page(i).thumbnail(QSize(60, 80));
        }
        EXPECT_EQ(shownDocument.pageCount(), int(pageTexts.size()));

        shown.clear();
        ASSERT_TRUE(test::putFileBytes(doc, original));
        EXPECT_TRUE(window.save.saveCommand().ok());
        EXPECT_EQ(shown, QStringList{QStringLiteral("changed")}) << "its time changed: Save Anyway";
        EXPECT_FALSE(window.session.hasEdits);
        EXPECT_EQ(test::runTool(QStringLiteral("qpdf"), {QStringLiteral("--check"), doc}).exitCode, 0);
        EXPECT_EQ(test::popplerPageTexts(doc, int(pageTexts.size())), pageTexts);
        EXPECT_EQ(test::pageInFile(doc, stroke), 1);
    }
}

// Quitting with the window open: the window is asked as quitting asks it
// (EditorLauncher::quit), and its question, a box over the window, offers
// Don't Save, which lets it close; a new window on the file put back shows
// the stroke.
TEST_F(EditorSaveCutShortFileTest, QuitEndsWithTheWindowsQuestion)
{
    ASSERT_TRUE(test::putFileBytes(doc, ours));
    EditorLauncher& launcher = EditorLauncher::shared();
    EditorWindowController* window = launcher.open(doc);
    ASSERT_NE(window, nullptr);
    EditorViewController& editor = *window->editor();
    test::waitFor([&editor] { return editor.loader().isLoaded(); });
    const InkAnnotation ink = test::inkStroke(1);
    editor.session().store->addAnnotation(AnyAnnotation(ink));
    ASSERT_TRUE(editor.session().hasEdits);
    cutShort();

    // The question's texts, and Don't Save chosen.
    QStringList asked;
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&asked] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return;
        asked << box->text() + QLatin1Char(' ') + box->informativeText();
        for (QAbstractButton* button : box->buttons()) {
            if (button->text() == mnemonicSafe(Strings::signedDocDiscard()))
                return button->click();
        }
        box->reject();
    });
    answer.start(20);
    window->setQuitting(true);
    const bool closed = window->close();
    answer.stop();
    if (!closed) {
        editor.session().hasEdits = false;
        window->close();
    }
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(closed);
    EXPECT_TRUE(launcher.windows().empty());
    const QString name = QStringLiteral("doc.pdf");
    EXPECT_EQ(asked, QStringList{Strings::saveFailed() + QLatin1Char(' ')
                                 + Strings::format(Strings::saveCloseUnopenable(), name) + QLatin1Char(' ')
                                 + Strings::format(Strings::saveCloseKeptUntilBackNote(), name)});

    ASSERT_TRUE(test::putFileBytes(doc, ours));
    EXPECT_TRUE(strokeShownAgain(ink.id));
}
