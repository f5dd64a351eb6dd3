// File › Quit with edited windows, in the program's event loop: each window
// is asked once whether it may close, as quitting asks it. An edited window
// saves without a question. A digitally signed document whose overwrite the
// user has not allowed keeps its file as it was signed, and its sidecar
// brings the edits back at the next opening, without a question; where it
// holds changes the sidecar cannot keep (pages arranged), it is asked the
// signed-document question, as closing asks it, and Cancel stops the quit.
#include "app/EditorLauncher.h"
#include "app/ShellMenuCommands.h"
#include "editor/EditorDocumentLoader.h"
#include "editor/EditorDocumentSession.h"
#include "editor/EditorPagesController.h"
#include "editor/EditorViewController.h"
#include "editor/EditorWindowController.h"
#include "model/AnnotationStore.h"
#include "model/InkAnnotation.h"
#include "pages/PageManagerViewController.h"
#include "platform/pdf/PdfDocument.h"

#include "support/EventWait.h"
#include "support/FileBytes.h"
#include "support/PdfFixtureBuilder.h"
#include "support/TempEnvironment.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QTimer>

#include <gtest/gtest.h>

using namespace davu;

namespace {

InkAnnotation quitStroke()
{
    InkAnnotation ink;
    ink.strokes = {{QPointF(100, 100), QPointF(150, 140), QPointF(200, 120)}};
    ink.lineWidth = 3;
    static_cast<AnnotationBase&>(ink) = AnnotationBase::fresh(0, InkAnnotation::strokeBounds(ink.strokes, 3));
    return ink;
}

class QuitWithEditsTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        for (EditorWindowController* window : EditorLauncher::shared().windows()) {
            window->editor()->session().hasEdits = false;
            window->close();
        }
        QApplication::processEvents();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    test::TempEnvironment env;
};

} // namespace

TEST_F(QuitWithEditsTest, EachWindowIsAskedAsQuittingAsksIt)
{
    struct Case {
        const char* what;
        bool signedUndecided;
        bool pagesArranged;
        bool asked;             // a question showed
        bool quits;             // the program ended (the question cancelled otherwise)
        bool fileWritten;
        size_t strokesReopened; // in a new window on the file
    };
    const Case cases[] = {
        {"a stroke", false, false, false, true, true, 1},
        {"signed, undecided: a stroke", true, false, false, true, false, 1},
        {"signed, undecided: pages arranged and a stroke", true, true, true, false, false, 0},
    };
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EditorLauncher& launcher = EditorLauncher::shared();
        // Files of their own content: a sidecar is found by what its file holds.
        const QString path = QDir(env.root()).filePath(QStringLiteral("quit%1.pdf").arg(index));
        ASSERT_TRUE(test::PdfFixtureBuilder().addPages(3 + index++).writeTo(path));
        const QByteArray original = test::fileBytes(path);
        EditorWindowController* window = launcher.open(path);
        ASSERT_NE(window, nullptr);
        EditorViewController& editor = *window->editor();
        test::waitFor([&editor] { return editor.loader().isLoaded(); });
        if (c.signedUndecided)
            editor.session().signedSaveState = SignedSaveState::undecided;
        if (c.pagesArranged) {
            editor.pages().openPageManager();
            PageManagerViewController* sheet = editor.pages().pageManager();
            ASSERT_NE(sheet, nullptr);
            sheet->quiet = true;
            sheet->model().moveItems({2}, 0);
            sheet->applyAndClose();
        }
        editor.session().store->addAnnotation(AnyAnnotation(quitStroke()));
        ASSERT_TRUE(editor.session().hasEdits);

        bool asked = false;
        QTimer answer;
        QObject::connect(&answer, &QTimer::timeout, [&asked] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!dialog || !dialog->isVisible())
                return;
            asked = true;
            dialog->reject();
        });
        answer.start(20);
        // Quit runs its closes before it returns: a window left open means
        // the program goes on. The loop is ended here instead, once that
        // window is closed without its edits (as the program going on would
        // keep them in the window).
        bool stayed = false;
        QTimer::singleShot(0, &answer, [this, &launcher, &stayed] {
            ShellMenuCommands(nullptr, nullptr).runCommand(CommandId::terminate);
            stayed = !launcher.windows().empty();
            if (stayed) {
                TearDown();
                QApplication::exit(1);
            }
        });
        const int ended = QApplication::exec();
        answer.stop();

        EXPECT_EQ(asked, c.asked);
        EXPECT_EQ(ended == 0, c.quits);
        EXPECT_EQ(stayed, !c.quits);
        EXPECT_EQ(test::fileBytes(path) != original, c.fileWritten);
        TearDown();
        EditorWindowController* again = launcher.open(path);
        ASSERT_NE(again, nullptr);
        test::waitFor([again] { return again->editor()->loader().isLoaded(); });
        EXPECT_EQ(again->editor()->session().store->annotations().size(), c.strokesReopened);
        TearDown();
    }
}
