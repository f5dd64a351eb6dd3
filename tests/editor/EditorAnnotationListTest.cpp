// The annotation list in an editor: the menu command shows it in the
// inspector's place, and a click on a row selects the annotation with the
// select tool.
#include "editor/EditorSidePanels.h"
#include "editor/EditorViewController.h"
#include "editor/EditorToolActivation.h"
#include "editor/panels/AnnotationListPanelView.h"
#include "inspector/SwatchInspectorView.h"
#include "model/AnnotationStore.h"
#include "model/ShapeAnnotation.h"

#include "editor/ShownEditor.h"
#include "support/PdfFixtureBuilder.h"
#include "support/TempEnvironment.h"

#include <QTest>

#include <gtest/gtest.h>

using namespace davu;

TEST(EditorAnnotationListTest, TheCommandShowsTheListAndAClickRevealsTheAnnotation)
{
    test::TempEnvironment env;
    test::ShownEditor shown;
    test::PdfFixtureBuilder pdf;
    for (int i = 0; i < 3; ++i)
        pdf.addPage({});
    shown.open(env.root() + QStringLiteral("/list.pdf"), pdf.build());
    EditorViewController& editor = *shown.editor;
    EditorSidePanels& panels = *editor.panels();
    AnnotationListPanelView* list = panels.annotationList();

    ShapeAnnotation shape;
    static_cast<AnnotationBase&>(shape) = AnnotationBase::fresh(2, QRectF(100, 100, 60, 60));
    editor.store().addAnnotations({AnyAnnotation(shape)});
    editor.activation().activate(EditorTool(EditorTool::Kind::pen));

    const auto run = [&] {
        MenuCommand command = MenuCommand::of(CommandId::annotationList);
        ASSERT_TRUE(editor.validateMenuCommand(command));
        editor.performMenuCommand(command);
    };
    panels.setInspectorVisible(false);
    run(); // a hidden right panel opens with the list
    EXPECT_TRUE(panels.inspectorVisible());
    EXPECT_TRUE(list->isVisible());
    EXPECT_FALSE(panels.inspector()->isVisible());
    ASSERT_EQ(list->rows().size(), 1u);

    QTest::mouseClick(list->rows()[0], Qt::LeftButton);
    EXPECT_EQ(editor.activation().currentTool().kind, EditorTool::Kind::select);
    EXPECT_EQ(editor.store().selectedAnnotationID(), shape.id);
    EXPECT_TRUE(list->rows()[0]->isActive());
    EXPECT_EQ(editor.pageView()->currentPage(), 2);

    run(); // a visible panel switches back to the inspector
    EXPECT_FALSE(list->isVisible());
    EXPECT_TRUE(panels.inspector()->isVisible());
}
