// Free-text boxes typed in place, on the controller's own pieces: how a new
// box grows, what finishing, emptying and cancelling store, and a box
// removed while it was typed.
#include "editor/EditorFreeTextController.h"
#include "model/AnnotationStore.h"

#include "editor/FreeTextPieces.h"
#include "pagetext/PageTextFixtures.h"

#include <QTextEdit>

#include <gtest/gtest.h>

using namespace davu;

namespace {

// The controller's pieces over one page of text.
struct HelloPieces : test::FreeTextPieces {
    HelloPieces()
    {
        open(QStringLiteral("hello.pdf"),
             test::pageWithFonts({test::helvetica}, "BT /F1 24 Tf 72 700 Td (Hello World) Tj ET"));
    }
};

} // namespace

TEST(EditorFreeTextController, ABoxIsTypedInPlaceAndStoredAsOneStep)
{
    HelloPieces run;
    // As a click of the text tool asks for it: a new box where the click landed.
    run.freeText.beginFreeTextEdit(std::nullopt, QPointF(100, 500), 0, std::nullopt);
    FreeTextInlineEditor* typing = run.freeText.freeTextEditor();
    ASSERT_TRUE(typing);
    EXPECT_TRUE(typing->isNew());
    const double top = typing->shown().bottom(); // page space is y up
    EXPECT_GT(top, 500);
    typing->textView()->setPlainText(QStringLiteral("Approved\nby finance"));
    // Two lines: the box grows downwards from where it was placed.
    EXPECT_NEAR(typing->shown().bottom(), top, 0.01);
    EXPECT_GT(typing->shown().height(), typing->draft().fontSize * 2);
    run.freeText.finishFreeTextEditor();
    QCoreApplication::processEvents(); // the next step is the user's next action
    ASSERT_EQ(run.store().annotations().size(), 1u);
    const auto* stored = run.store().annotations()[0].as<FreeTextAnnotation>();
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->text, "Approved\nby finance");
    EXPECT_TRUE(run.canvas->hiddenAnnotationIDs.isEmpty());

    // Opened again, emptied: the box goes; an untouched reopen changes nothing.
    run.freeText.openFreeTextEditor(*stored, stored->bounds.center(), 0);
    run.freeText.freeTextEditor()->finish();
    EXPECT_EQ(run.store().annotations().size(), 1u);
    run.freeText.openFreeTextEditor(*stored, stored->bounds.center(), 0);
    run.freeText.freeTextEditor()->textView()->clear();
    run.freeText.finishFreeTextEditor();
    EXPECT_TRUE(run.store().annotations().empty());
    run.store().undoManager().undo();
    EXPECT_EQ(run.store().annotations().size(), 1u);

    // A new box left empty is not stored.
    run.freeText.openFreeTextEditor(std::nullopt, QPointF(300, 300), 0);
    run.freeText.freeTextEditor()->cancel();
    EXPECT_EQ(run.store().annotations().size(), 1u);
}

TEST(EditorFreeTextController, ATypedBoxRemovedMeanwhileIsNotBroughtBack)
{
    HelloPieces run;
    FreeTextAnnotation box;
    static_cast<AnnotationBase&>(box) = AnnotationBase::fresh(0, QRectF(100, 400, 160, 30));
    box.text = QStringLiteral("Draft");
    run.store().addAnnotation(box);
    run.freeText.openFreeTextEditor(box, box.bounds.center(), 0);
    ASSERT_TRUE(run.freeText.freeTextEditor());
    EXPECT_TRUE(run.canvas->hiddenAnnotationIDs.contains(box.id));
    run.freeText.freeTextEditor()->textView()->setPlainText(QStringLiteral("Final"));
    run.store().removeAnnotation(box.id);
    run.freeText.finishFreeTextEditor();
    EXPECT_TRUE(run.store().annotations().empty());
    EXPECT_TRUE(run.canvas->hiddenAnnotationIDs.isEmpty());
}
