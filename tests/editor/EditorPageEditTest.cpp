// What the editor window ties to in-page edits and typed boxes: a click of
// the text-edit tool reaching the line, the view kept through undo and redo,
// the text tool, the tool row, undo and the menu commands ending a typed box,
// and the typed box following the pages as they scroll.
#include "editor/EditorViewController.h"
#include "editor/EditorToolActivation.h"
#include "editor/EditorFreeTextController.h"
#include "editor/EditorDocumentLoader.h"
#include "editor/EditorPageEditController.h"
#include "model/AnnotationStore.h"
#include "pageedit/InPageEditRunner.h"
#include "pageedit/InlineImageEditor.h"
#include "pageedit/TextEditToolController.h"
#include "platform/pdf/PdfPage.h"
#include "tools/canvas/AnnotationCanvasView.h"

#include "editor/ShownEditor.h"
#include "pagetext/PageTextFixtures.h"
#include "support/PdfFixtureBuilder.h"
#include "support/TempEnvironment.h"
#include "support/EventWait.h"

#include <QScrollBar>
#include <QTextEdit>
#include <QThread>
#include <QWheelEvent>

#include <gtest/gtest.h>

using namespace davu;

namespace {

// Opens a one-page PDF holding "Hello World" in a shown editor before each test. The tests then
// drive it with page coordinates (origin at the bottom left, y upwards), which onPage() turns into
// places to click. An in-page edit finishes outside the call that starts it, so call settle()
// before reading pageText() or the view after a commit, an undo or a redo.
class EditorPageEditTest : public ::testing::Test, public test::ShownEditor {
protected:
    test::TempEnvironment env;

    void SetUp() override
    {
        open(env.root() + QStringLiteral("/hello.pdf"),
             test::pageWithFonts({test::helvetica}, "BT /F1 24 Tf 72 700 Td (Hello World) Tj ET"));
        // The annotations load in the background and empty the undo history
        // when they arrive: edit only after that.
        test::waitFor([this] { return editor->loader().isLoaded(); });
    }

    // Asks the document for its first page on each call and keeps no copy, so the same helper
    // shows the text before and after the bytes are swapped.
    QString pageText() const { return editor->document().page(0).string(); }

    void settle()
    {
        // Waiting for the runner comes first; the event loop then delivers what it posted to this
        // thread. The loop stops after 200 passes, so an edit that stays pending shows up as a
        // failed expectation and not as a hang.
        editor->pageEdits().runner().waitForDone();
        for (int i = 0; i < 200 && editor->pageEdits().runner().pendingCount() > 0; ++i)
            QCoreApplication::processEvents();
        // One more pass handles events queued while the last pending edit was being finished.
        QCoreApplication::processEvents();
    }
};

} // namespace

TEST_F(EditorPageEditTest, ALineEditedInPlaceIsWrittenIntoThePageAndUndoRedoSwapTheBytes)
{
    editor->activation().selectTool(EditorTool(EditorTool::Kind::editText));
    TextEditToolController* tool = editor->textEditController();
    ASSERT_TRUE(tool);
    ASSERT_TRUE(tool->isActive());

    // The line starts at x 72 on baseline 700 at 24 points, so this point is 18 points into it and
    // 8 above the baseline, within the letters.
    click(onPage(QPointF(90, 708)));
    ASSERT_TRUE(tool->textEditor());
    QTextEdit* text = tool->textEditor()->textView();
    EXPECT_EQ(text->toPlainText(), "Hello World");
    text->setPlainText(QStringLiteral("Goodbye World"));
    // Ctrl+Return ends the edit. It goes straight to the text view, so the test does not depend on
    // which window has the keyboard focus.
    QKeyEvent commit(QEvent::KeyPress, Qt::Key_Return, Qt::ControlModifier);
    QApplication::sendEvent(text, &commit);
    settle();

    EXPECT_TRUE(pageText().contains("Goodbye")) << pageText().toStdString();
    EXPECT_FALSE(pageText().contains("Hello")) << pageText().toStdString();
    EXPECT_TRUE(editor->hasEdits());
    ASSERT_TRUE(editor->store().undoManager().canUndo());

    // The reader stays where it was: same zoom, same place on the page.
    pages()->setScaleFactor(1.8);
    // The new zoom changes the scroll range, so pending layout events run before maximum() is read
    // below.
    QCoreApplication::processEvents();
    // Halfway down differs from both ends of the range, so a view that jumped back to the top
    // after undo would be noticed.
    pages()->verticalScrollBar()->setValue(pages()->verticalScrollBar()->maximum() / 2);
    const double zoom = pages()->scaleFactor();
    const QPointF place = pages()->scrollOrigin();
    editor->activation().undo();
    settle();
    EXPECT_DOUBLE_EQ(pages()->scaleFactor(), zoom);
    EXPECT_EQ(pages()->scrollOrigin(), place);
    EXPECT_TRUE(pageText().contains("Hello")) << pageText().toStdString();
    EXPECT_FALSE(pageText().contains("Goodbye"));

    editor->activation().redo();
    settle();
    EXPECT_TRUE(pageText().contains("Goodbye")) << pageText().toStdString();
    // The tool reads the new page: its block now holds the new text.
    EXPECT_TRUE(tool->blocksForPage(0).first().text.contains("Goodbye"));
}

// Opt-in pictures of the in-page editors for a person to look at:
// DAVU_GALLERY_DIR names the folder, DAVU_GALLERY_PDF an optional PDF to use.
TEST(EditorPageEditGallery, OverlayAndInlineEditors)
{
    const QString folder = qEnvironmentVariable("DAVU_GALLERY_DIR");
    if (folder.isEmpty())
        GTEST_SKIP() << "set DAVU_GALLERY_DIR to write the pictures";
    test::TempEnvironment env;
    test::ShownEditor shown;
    const QString pdf = qEnvironmentVariable("DAVU_GALLERY_PDF");
    QFile source(pdf);
    QImage picture(60, 40, QImage::Format_RGB32);
    picture.fill(QColor(40, 120, 200));
    test::FixturePage page;
    page.lines = {QStringLiteral("Quarterly report"), QString(), QStringLiteral("Revenue grew in every region."),
                  QStringLiteral("The board approved the new budget.")};
    page.fontSize = 14;
    page.image = picture;
    page.imageRect = QRectF(320, 420, 180, 120);
    // The built page also stands in when the named PDF cannot be opened. Its picture keeps its
    // proportions: 60 by 40 pixels go into 180 by 120 points, three times as large both ways.
    const QByteArray bytes = !pdf.isEmpty() && source.open(QIODevice::ReadOnly)
        ? source.readAll()
        : test::PdfFixtureBuilder().addPage(page).build();
    shown.open(env.root() + QStringLiteral("/gallery.pdf"), bytes);
    EditorViewController& editor = *shown.editor;
    editor.activation().selectTool(EditorTool(EditorTool::Kind::editText));
    QCoreApplication::processEvents();
    editor.grab().save(folder + QStringLiteral("/text-overlay.png"));
    TextEditToolController* tool = editor.textEditController();
    ASSERT_TRUE(tool);
    const QList<PageTextBlock>& blocks = tool->blocksForPage(0);
    ASSERT_FALSE(blocks.isEmpty());
    shown.click(shown.onPage(blocks.last().pageRect.center()));
    ASSERT_TRUE(tool->textEditor());
    // The click leaves the cursor wherever it landed in the line; moving it to the end makes the
    // new words follow the existing text.
    tool->textEditor()->textView()->moveCursor(QTextCursor::End);
    tool->textEditor()->textView()->insertPlainText(QStringLiteral(" Edited here."));
    QCoreApplication::processEvents();
    editor.grab().save(folder + QStringLiteral("/text-editor.png"));
    editor.activation().selectTool(EditorTool(EditorTool::Kind::editImage));
    QCoreApplication::processEvents();
    editor.grab().save(folder + QStringLiteral("/image-overlay.png"));
    // A PDF supplied from outside may have no picture on its first page, in which case the image
    // editor step is left out.
    if (!tool->imagesForPage(0).empty()) {
        shown.click(shown.onPage(tool->imagesForPage(0).front().rect.center()));
        QCoreApplication::processEvents();
        if (InlineImageEditor* image = tool->imageEditor())
            image->setFrame(image->frame().translated(40, 30));
        QCoreApplication::processEvents();
        editor.grab().save(folder + QStringLiteral("/image-editor.png"));
        if (tool->imageEditor())
            tool->imageEditor()->cancel();
    }
    // A free-text box typed in place, with a fill and a dashed border.
    editor.activation().selectTool(EditorTool(EditorTool::Kind::text));
    FreeTextAnnotation box;
    // Assigning through the base reference replaces just the shared annotation part, with page 0
    // and these bounds; the free-text fields keep their defaults until set below.
    static_cast<AnnotationBase&>(box) = AnnotationBase::fresh(0, QRectF(300, 420, 180, 60));
    box.text = QStringLiteral("Approved by finance");
    box.fontSize = 16;
    box.autoSize = false;
    box.backgroundColor = QStringLiteral("#FFF6C8");
    box.borderColor = QStringLiteral("#D0021B");
    box.borderStyle = BorderStyle::dashed;
    box.borderWidth = 1.5;
    editor.store().addAnnotation(box);
    // The box is already in the store, so this opens an existing annotation and not a new one. The
    // point (330, 460) lies inside its bounds, x 300 to 480 and y 420 to 480.
    editor.freeText().openFreeTextEditor(box, QPointF(330, 460), 0, QPointF(330, 460));
    QCoreApplication::processEvents();
    editor.grab().save(folder + QStringLiteral("/free-text-editor.png"));
    if (editor.freeText().freeTextEditor())
        editor.freeText().freeTextEditor()->cancel();
}

TEST_F(EditorPageEditTest, TheTextToolsClickOpensABoxAndAnotherToolOrUndoEndsIt)
{
    editor->activation().selectTool(EditorTool(EditorTool::Kind::text));
    // This spot is well below the only line of text, and the store holds no annotations yet, so
    // the click meets empty page.
    click(onPage(QPointF(100, 500)));
    // The click opens a new box there.
    FreeTextInlineEditor* typing = editor->freeText().freeTextEditor();
    ASSERT_TRUE(typing);
    EXPECT_TRUE(typing->isNew());
    EXPECT_TRUE(typing->shown().contains(QPointF(100, 500)));
    typing->textView()->setPlainText(QStringLiteral("Approved"));
    // Choosing another tool finishes the edit and stores the box.
    editor->activation().selectTool(EditorTool(EditorTool::Kind::select));
    QCoreApplication::processEvents();
    // Must hold before the first element is read below.
    ASSERT_EQ(editor->store().annotations().size(), 1u);
    const auto* stored = editor->store().annotations()[0].as<FreeTextAnnotation>();
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->text, "Approved");
    // A box left in this set after its edit ended would be in the store yet missing from the
    // canvas.
    EXPECT_TRUE(editor->canvas()->hiddenAnnotationIDs.isEmpty());

    // Undo of the window ends a box being typed before it takes back the last step.
    editor->freeText().openFreeTextEditor(*stored, stored->bounds.center(), 0);
    editor->freeText().freeTextEditor()->textView()->clear();
    // The text was just emptied, and the earlier step that added the box is still in the history.
    // One annotation afterwards shows that neither the emptied text nor the undo cost the stored
    // box.
    editor->activation().undo();
    EXPECT_FALSE(editor->freeText().freeTextEditor());
    EXPECT_EQ(editor->store().annotations().size(), 1u);
}

TEST_F(EditorPageEditTest, ScrollingOverATypedBoxScrollsThePagesAndTheBoxFollows)
{
    // Passing no annotation starts a new box at the given page point.
    editor->freeText().openFreeTextEditor(std::nullopt, QPointF(100, 500), 0);
    FreeTextInlineEditor* typing = editor->freeText().freeTextEditor();
    ASSERT_TRUE(typing);
    typing->textView()->setPlainText(QStringLiteral("Follows the page"));
    // Both starting values are taken after the text is set, so a change of the box's size through
    // typing cannot be mistaken for scrolling.
    const int before = pages()->verticalScrollBar()->value();
    const QRectF shown = typing->shownInLayer();
    const QPointF at = typing->rect().center();
    // An angle delta of -240 is two standard wheel notches of 120, turned towards the user. The
    // event goes to the box itself, not to the page view, so the pages move only if the box passes
    // it on.
    QWheelEvent wheel(at, typing->mapToGlobal(at), QPoint(), QPoint(0, -240), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(typing, &wheel);
    QCoreApplication::processEvents();
    const int scrolled = pages()->verticalScrollBar()->value() - before;
    ASSERT_GT(scrolled, 0);
    // The box has to move up by as much as the pages scrolled: after 90 pixels its top is 90 less
    // than before. The 1.5 allows for rounding between whole scroll steps and fractional
    // positions.
    EXPECT_NEAR(typing->shownInLayer().top(), shown.top() - scrolled, 1.5);
    EXPECT_FALSE(typing->isFinished());
}

TEST_F(EditorPageEditTest, CommandsOnAnnotationsStoreTheBoxBeingTypedFirst)
{
    FreeTextAnnotation box;
    static_cast<AnnotationBase&>(box) = AnnotationBase::fresh(0, QRectF(100, 400, 160, 30));
    box.text = QStringLiteral("Draft");
    // Runs each command against a box whose typed text is not yet stored, and expects the editor
    // closed and the new text in the store afterwards.
    for (CommandId id : {CommandId::bringToFront, CommandId::duplicateSelection, CommandId::toggleLock}) {
        const char* action = CommandTable::traits(id).selector;
        // Each round starts again from the single "Draft" box under the same ID, so text stored by
        // the previous command cannot make this one pass.
        editor->store().replaceAllAnnotations({box});
        editor->freeText().openFreeTextEditor(box, box.bounds.center(), 0, box.bounds.center());
        ASSERT_TRUE(editor->freeText().freeTextEditor()) << action;
        editor->freeText().freeTextEditor()->textView()->setPlainText(QStringLiteral("Final"));
        editor->performMenuCommand(MenuCommand::of(id));
        EXPECT_FALSE(editor->freeText().freeTextEditor()) << action;
        // Looked up by ID, not by position, since reordering or duplicating can change the order
        // and number of annotations.
        const auto stored = editor->store().annotationWithID(box.id);
        ASSERT_TRUE(stored) << action;
        EXPECT_EQ(stored->as<FreeTextAnnotation>()->text, "Final") << action;
    }
}
