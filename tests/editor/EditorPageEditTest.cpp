// Editing page text from the editor: the text-edit tool, the commit that
// rewrites the page, and undo and redo of it.
#include "editor/EditorViewController.h"
#include "editor/EditorToolActivation.h"
#include "editor/EditorSaveController.h"
#include "editor/EditorPagesController.h"
#include "editor/EditorFreeTextController.h"
#include "editor/EditorDocumentLoader.h"
#include "editor/EditorPageEditController.h"
#include "model/AnnotationStore.h"
#include "pages/PageManagerResult.h"
#include "pageedit/InPageEditRunner.h"
#include "pageedit/InlineImageEditor.h"
#include "pageedit/TextEditToolController.h"
#include "platform/pdf/PdfPage.h"
#include "tools/canvas/AnnotationCanvasView.h"

#include "editor/ShownEditor.h"
#include "pagetext/ExternalTools.h"
#include "pagetext/PageTextFixtures.h"
#include "support/PdfFixtureBuilder.h"
#include "support/TempEnvironment.h"

#include <QScrollBar>
#include <QTextEdit>
#include <QThread>
#include <QWheelEvent>

#include <gtest/gtest.h>

using namespace davu;

namespace {

class EditorPageEditTest : public ::testing::Test, public test::ShownEditor {
protected:
    test::TempEnvironment env;

    void SetUp() override
    {
        open(env.root() + QStringLiteral("/hello.pdf"),
             test::pageWithFonts({test::helvetica}, "BT /F1 24 Tf 72 700 Td (Hello World) Tj ET"));
        // The annotations load in the background and empty the undo history
        // when they arrive: edit only after that.
        for (int i = 0; i < 2000 && !editor->loader().isLoaded(); ++i) {
            QCoreApplication::processEvents();
            QThread::msleep(1);
        }
        ASSERT_TRUE(editor->loader().isLoaded());
    }

    QString pageText() const { return editor->document().page(0).string(); }

    void settle()
    {
        editor->pageEdits().runner().waitForDone();
        for (int i = 0; i < 200 && editor->pageEdits().runner().pendingCount() > 0; ++i)
            QCoreApplication::processEvents();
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

    click(onPage(QPointF(90, 708)));
    ASSERT_TRUE(tool->textEditor());
    QTextEdit* text = tool->textEditor()->textView();
    EXPECT_EQ(text->toPlainText(), "Hello World");
    text->setPlainText(QStringLiteral("Goodbye World"));
    QKeyEvent commit(QEvent::KeyPress, Qt::Key_Return, Qt::ControlModifier);
    QApplication::sendEvent(text, &commit);
    settle();

    EXPECT_TRUE(pageText().contains("Goodbye")) << pageText().toStdString();
    EXPECT_FALSE(pageText().contains("Hello")) << pageText().toStdString();
    EXPECT_TRUE(editor->hasEdits());
    ASSERT_TRUE(editor->store().undoManager().canUndo());

    // The reader stays where it was: same zoom, same place on the page.
    pages()->setScaleFactor(1.8);
    QCoreApplication::processEvents();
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

TEST_F(EditorPageEditTest, ErasingWhereThereIsNoTextChangesNothing)
{
    const QString before = pageText();
    editor->pageEdits().eraseText(0, QRectF(300, 100, 50, 50));
    settle();
    EXPECT_EQ(pageText(), before);
    EXPECT_FALSE(editor->hasEdits());
    EXPECT_FALSE(editor->store().undoManager().canUndo());
    EXPECT_TRUE(editor->lastToastText());

    editor->pageEdits().eraseText(0, QRectF(72, 690, 54.6, 30));
    settle();
    EXPECT_FALSE(pageText().contains("Hello"));
    EXPECT_TRUE(pageText().contains("World"));
}

TEST(EditorPageEditProducers, AGhostscriptLineEditedThroughTheToolIsSavedIntoTheFile)
{
    if (!test::hasTool("gs") || !test::hasTool("pdftotext") || !test::hasTool("qpdf"))
        GTEST_SKIP() << "Ghostscript, pdftotext or qpdf is missing";
    test::TempEnvironment env;
    const QString ps = env.root() + QStringLiteral("/page.ps");
    const QString made = env.root() + QStringLiteral("/made.pdf");
    {
        QFile file(ps);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("%!PS\n/Times-Roman findfont 14 scalefont setfont\n72 700 moveto (Invoice due in March) show\n"
                   "72 600 moveto (Thank you for your order) show\nshowpage\n");
    }
    ASSERT_EQ(test::runTool("gs", {"-q", "-dNOPAUSE", "-dBATCH", "-sDEVICE=pdfwrite", "-sOutputFile=" + made, ps})
                  .exitCode,
              0);
    QFile madeFile(made);
    ASSERT_TRUE(madeFile.open(QIODevice::ReadOnly));
    test::ShownEditor shown;
    const QString path = env.root() + QStringLiteral("/invoice.pdf");
    shown.open(path, madeFile.readAll());
    EditorViewController& editor = *shown.editor;
    editor.activation().selectTool(EditorTool(EditorTool::Kind::editText));
    TextEditToolController* tool = editor.textEditController();
    ASSERT_TRUE(tool);
    const std::optional<PageTextBlock> block = tool->blockAt(0, QPointF(100, 704));
    ASSERT_TRUE(block);
    EXPECT_EQ(block->text, "Invoice due in March");
    shown.click(shown.onPage(QPointF(100, 704)));
    ASSERT_TRUE(tool->textEditor());
    tool->textEditor()->textView()->setPlainText(QStringLiteral("Invoice due in April"));
    tool->textEditor()->commit();
    editor.pageEdits().runner().waitForDone();
    for (int i = 0; i < 200 && editor.pageEdits().runner().pendingCount() > 0; ++i)
        QCoreApplication::processEvents();
    ASSERT_TRUE(editor.hasEdits());
    editor.saveController().saveCommandAfterLoad();
    EXPECT_FALSE(editor.hasEdits());

    const test::ToolRun text = test::runTool("pdftotext", {path, "-"});
    const QString words = QString::fromUtf8(text.out);
    EXPECT_TRUE(words.contains("April")) << words.toStdString();
    EXPECT_FALSE(words.contains("March")) << words.toStdString();
    EXPECT_TRUE(words.contains("Thank you for your order")) << words.toStdString();
    EXPECT_EQ(test::runTool("qpdf", {"--check", path}).exitCode, 0);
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
    tool->textEditor()->textView()->moveCursor(QTextCursor::End);
    tool->textEditor()->textView()->insertPlainText(QStringLiteral(" Edited here."));
    QCoreApplication::processEvents();
    editor.grab().save(folder + QStringLiteral("/text-editor.png"));
    editor.activation().selectTool(EditorTool(EditorTool::Kind::editImage));
    QCoreApplication::processEvents();
    editor.grab().save(folder + QStringLiteral("/image-overlay.png"));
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
    static_cast<AnnotationBase&>(box) = AnnotationBase::fresh(0, QRectF(300, 420, 180, 60));
    box.text = QStringLiteral("Approved by finance");
    box.fontSize = 16;
    box.autoSize = false;
    box.backgroundColor = QStringLiteral("#FFF6C8");
    box.borderColor = QStringLiteral("#D0021B");
    box.borderStyle = BorderStyle::dashed;
    box.borderWidth = 1.5;
    editor.store().addAnnotation(box);
    editor.freeText().openFreeTextEditor(box, QPointF(330, 460), 0, QPointF(330, 460));
    QCoreApplication::processEvents();
    editor.grab().save(folder + QStringLiteral("/free-text-editor.png"));
    if (editor.freeText().freeTextEditor())
        editor.freeText().freeTextEditor()->cancel();
}

TEST_F(EditorPageEditTest, FreeTextBoxesAreTypedInPlaceAndStoredAsOneStep)
{
    editor->activation().selectTool(EditorTool(EditorTool::Kind::text));
    click(onPage(QPointF(100, 500)));
    FreeTextInlineEditor* typing = editor->freeText().freeTextEditor();
    ASSERT_TRUE(typing);
    EXPECT_TRUE(typing->isNew());
    const double top = typing->shown().bottom(); // page space is y up
    EXPECT_GT(top, 500);
    typing->textView()->setPlainText(QStringLiteral("Approved\nby finance"));
    // Two lines: the box grows downwards from where it was placed.
    EXPECT_NEAR(typing->shown().bottom(), top, 0.01);
    EXPECT_GT(typing->shown().height(), typing->draft().fontSize * 2);
    // Choosing another tool finishes the edit and stores the box.
    editor->activation().selectTool(EditorTool(EditorTool::Kind::select));
    QCoreApplication::processEvents();
    ASSERT_EQ(editor->store().annotations().size(), 1u);
    const auto* stored = editor->store().annotations()[0].as<FreeTextAnnotation>();
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->text, "Approved\nby finance");
    EXPECT_TRUE(editor->canvas()->hiddenAnnotationIDs.isEmpty());

    // Opened again, emptied: the box goes; an untouched reopen changes nothing.
    editor->freeText().openFreeTextEditor(*stored, stored->bounds.center(), 0);
    editor->freeText().freeTextEditor()->finish();
    EXPECT_EQ(editor->store().annotations().size(), 1u);
    editor->freeText().openFreeTextEditor(*stored, stored->bounds.center(), 0);
    editor->freeText().freeTextEditor()->textView()->clear();
    editor->freeText().finishFreeTextEditor();
    EXPECT_TRUE(editor->store().annotations().empty());
    editor->activation().undo();
    EXPECT_EQ(editor->store().annotations().size(), 1u);

    // A new box left empty is not stored.
    editor->freeText().openFreeTextEditor(std::nullopt, QPointF(300, 300), 0);
    editor->freeText().freeTextEditor()->cancel();
    EXPECT_EQ(editor->store().annotations().size(), 1u);
}

TEST_F(EditorPageEditTest, PagesRearrangedByThePageManagerAreWhatTheNextEditStartsFrom)
{
    struct Case {
        const char* name;
        bool editFinishedFirst;
    };
    const Case cases[] = {{"an edit shown before", true}, {"an edit still running", false}};
    for (const Case& c : cases) {
        SetUp();
        const QRectF hello(72, 690, 54.6, 30);
        editor->pageEdits().eraseText(0, hello);
        if (c.editFinishedFirst)
            settle();
        test::PdfFixtureBuilder builder;
        builder.addPage({.lines = {QStringLiteral("Alpha")}}).addPage({.lines = {QStringLiteral("Beta")}});
        PageManagerResult rearranged;
        rearranged.document = PdfDocument::openData(builder.build()).value();
        editor->pages().applyPageManagerResult(rearranged);
        // On the old bytes this would succeed and bring back a one-page document.
        editor->pageEdits().eraseText(0, hello);
        settle();
        EXPECT_EQ(editor->document().pageCount(), 2) << c.name;
        EXPECT_TRUE(pageText().contains("Alpha")) << c.name;
        EXPECT_FALSE(editor->store().undoManager().canUndo()) << c.name;
    }
}

TEST(EditorPageEditAnnotations, TheFilesOwnAnnotationsSurviveAnEditMadeBeforeTheyWereRead)
{
    test::TempEnvironment env;
    test::ShownEditor shown;
    const QByteArray bytes = test::rawObjectsPdf({
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R /Resources << /Font << /F1 5 0 R >> >> "
        "/Annots [6 0 R] >>",
        test::rawStream("BT /F1 24 Tf 72 700 Td (Hello World) Tj ET"),
        test::helvetica,
        "<< /Type /Annot /Subtype /Square /Rect [300 300 400 400] /C [1 0 0] /Border [0 0 2] >>",
    });
    const QString path = env.root() + QStringLiteral("/annotated.pdf");
    shown.open(path, bytes);
    EditorViewController& editor = *shown.editor;
    editor.pageEdits().eraseText(0, QRectF(72, 690, 54.6, 30));
    editor.pageEdits().runner().waitForDone();
    for (int i = 0; i < 200 && editor.pageEdits().runner().pendingCount() > 0; ++i)
        QCoreApplication::processEvents();
    EXPECT_FALSE(editor.document().page(0).string().contains("Hello"));
    // The square became the store's, and the edit is still one step to undo.
    ASSERT_EQ(editor.store().annotations().size(), 1u);
    EXPECT_TRUE(editor.store().undoManager().canUndo());
    editor.saveController().saveCommandAfterLoad();
    const PdfDocument saved = PdfDocument::openFile(path).value();
    EXPECT_EQ(saved.page(0).annotations().size(), 1);
}

TEST_F(EditorPageEditTest, ScrollingOverATypedBoxScrollsThePagesAndTheBoxFollows)
{
    editor->freeText().openFreeTextEditor(std::nullopt, QPointF(100, 500), 0);
    FreeTextInlineEditor* typing = editor->freeText().freeTextEditor();
    ASSERT_TRUE(typing);
    typing->textView()->setPlainText(QStringLiteral("Follows the page"));
    const int before = pages()->verticalScrollBar()->value();
    const QRectF shown = typing->shownInLayer();
    const QPointF at = typing->rect().center();
    QWheelEvent wheel(at, typing->mapToGlobal(at), QPoint(), QPoint(0, -240), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(typing, &wheel);
    QCoreApplication::processEvents();
    const int scrolled = pages()->verticalScrollBar()->value() - before;
    ASSERT_GT(scrolled, 0);
    EXPECT_NEAR(typing->shownInLayer().top(), shown.top() - scrolled, 1.5);
    EXPECT_FALSE(typing->isFinished());
}

TEST_F(EditorPageEditTest, CommandsOnAnnotationsStoreTheBoxBeingTypedFirst)
{
    FreeTextAnnotation box;
    static_cast<AnnotationBase&>(box) = AnnotationBase::fresh(0, QRectF(100, 400, 160, 30));
    box.text = QStringLiteral("Draft");
    for (CommandId id : {CommandId::bringToFront, CommandId::duplicateSelection, CommandId::toggleLock}) {
        const char* action = CommandTable::traits(id).selector;
        editor->store().replaceAllAnnotations({box});
        editor->freeText().openFreeTextEditor(box, box.bounds.center(), 0, box.bounds.center());
        ASSERT_TRUE(editor->freeText().freeTextEditor()) << action;
        editor->freeText().freeTextEditor()->textView()->setPlainText(QStringLiteral("Final"));
        editor->performMenuCommand(MenuCommand::of(id));
        EXPECT_FALSE(editor->freeText().freeTextEditor()) << action;
        const auto stored = editor->store().annotationWithID(box.id);
        ASSERT_TRUE(stored) << action;
        EXPECT_EQ(stored->as<FreeTextAnnotation>()->text, "Final") << action;
    }
}

TEST_F(EditorPageEditTest, ATypedBoxRemovedMeanwhileIsNotBroughtBack)
{
    FreeTextAnnotation box;
    static_cast<AnnotationBase&>(box) = AnnotationBase::fresh(0, QRectF(100, 400, 160, 30));
    box.text = QStringLiteral("Draft");
    editor->store().addAnnotation(box);
    editor->freeText().openFreeTextEditor(box, box.bounds.center(), 0);
    ASSERT_TRUE(editor->freeText().freeTextEditor());
    EXPECT_TRUE(editor->canvas()->hiddenAnnotationIDs.contains(box.id));
    editor->freeText().freeTextEditor()->textView()->setPlainText(QStringLiteral("Final"));
    editor->store().removeAnnotation(box.id);
    editor->freeText().finishFreeTextEditor();
    EXPECT_TRUE(editor->store().annotations().empty());
    EXPECT_TRUE(editor->canvas()->hiddenAnnotationIDs.isEmpty());
}
