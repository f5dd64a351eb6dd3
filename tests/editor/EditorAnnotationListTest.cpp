// The annotation list: its command shows it in the inspector's place and
// switches back, and a click on a row reveals the annotation; on the chrome's
// commands, the side panels and the pages controller built from their pieces.
// The window test at the end checks that the menu command reaches the panels
// and that the reveal's tool becomes the editor's current tool.
#include "editor/EditorChrome.h"
#include "editor/EditorChromeCommands.h"
#include "editor/EditorDisplayController.h"
#include "editor/EditorPagesController.h"
#include "editor/EditorSidePanels.h"
#include "editor/EditorToolActivation.h"
#include "editor/EditorViewController.h"
#include "editor/EditorZoomControls.h"
#include "editor/panels/AnnotationListPanelView.h"
#include "inspector/SwatchInspectorView.h"
#include "model/AnnotationStore.h"
#include "model/ShapeAnnotation.h"

#include "editor/SessionPieces.h"
#include "editor/ShownEditor.h"
#include "support/PdfFixtureBuilder.h"
#include "support/TempEnvironment.h"

#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <vector>

using namespace davu;

namespace {

QByteArray threePlainPages()
{
    test::PdfFixtureBuilder pdf;
    pdf.addPages(3);
    return pdf.build();
}

AnyAnnotation shapeOnPage(int page)
{
    ShapeAnnotation shape;
    static_cast<AnnotationBase&>(shape) = AnnotationBase::fresh(page, QRectF(100, 100, 60, 60));
    return AnyAnnotation(shape);
}

// The list's command and its clicks with the pieces the window gives them:
// the chrome and the side panels laid out in the editor's view, and the pages
// controller that feeds the list and reveals what it is asked to.
struct AnnotationListPieces : test::SessionPieces {
    QWidget host;
    EditorDisplayController* display = new EditorDisplayController(&pageView, &host);
    EditorZoomControls* zoomControls = new EditorZoomControls(display, &pageView, &host);
    EditorChrome* chrome = new EditorChrome(zoomControls, &host);
    // The pages' place in the panels; the page view itself stays with the pieces.
    EditorSidePanels* panels = new EditorSidePanels(new QWidget, &host);
    EditorChromeCommands* chromeCommands = new EditorChromeCommands(*chrome, *panels, *zoomControls, &host);
    EditorPagesController pages{session, &pageView, panels, &host};
    std::vector<EditorTool> toolsWanted;

    AnnotationListPieces()
    {
        auto* layout = new QVBoxLayout(&host);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(chrome);
        layout->addWidget(panels, 1);
        chromeCommands->connectTo(commands, toolState);
        chromeCommands->registerCommands(commands, session);
        QObject::connect(&pages, &EditorPagesController::toolWanted, &host,
                         [this](const EditorTool& tool) { toolsWanted.push_back(tool); });
        host.resize(1200, 760);
        host.show();
        pageView.show();
        QCoreApplication::processEvents();
    }

    AnnotationListPanelView* list() const { return panels->annotationList(); }
};

} // namespace

TEST(EditorAnnotationListTest, TheCommandNeedsADocumentAndSwitchesTheRightPanel)
{
    AnnotationListPieces run;
    MenuCommand command = MenuCommand::of(CommandId::annotationList);
    EXPECT_FALSE(run.commands.validateMenuCommand(command)) << "without a document";
    run.open(QStringLiteral("list.pdf"), threePlainPages());

    struct Case {
        const char* name;
        bool panelBefore;
        bool listBefore;
        bool listAfter; // the panel is open after each
    };
    const Case cases[] = {
        {"a hidden panel opens with the list", false, false, true},
        {"a hidden panel that held the list opens with it", false, true, true},
        {"the list switches back to the inspector", true, true, false},
        {"the inspector switches to the list", true, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        run.panels->setInspectorVisible(c.panelBefore);
        run.panels->setAnnotationListVisible(c.listBefore);
        ASSERT_TRUE(run.commands.validateMenuCommand(command));
        ASSERT_TRUE(run.commands.performMenuCommand(command));
        EXPECT_TRUE(run.panels->inspectorVisible());
        EXPECT_EQ(run.list()->isVisible(), c.listAfter);
        EXPECT_EQ(run.panels->inspector()->isVisible(), !c.listAfter);
        // The menu's check mark says whether the list is what the panel shows.
        MenuCommand after = MenuCommand::of(CommandId::annotationList);
        run.commands.validateMenuCommand(after);
        EXPECT_EQ(after.checked, c.listAfter);
    }
}

TEST(EditorAnnotationListTest, AClickOnARowRevealsTheAnnotationWithTheSelectTool)
{
    AnnotationListPieces run;
    run.open(QStringLiteral("list.pdf"), threePlainPages());
    const AnyAnnotation shape = shapeOnPage(2);
    run.store().addAnnotations({shape});
    run.panels->setAnnotationListVisible(true);
    ASSERT_TRUE(run.list()->isVisible());
    ASSERT_EQ(run.list()->rows().size(), 1u);

    QTest::mouseClick(run.list()->rows()[0], Qt::LeftButton);
    ASSERT_EQ(run.toolsWanted.size(), 1u);
    EXPECT_EQ(run.toolsWanted[0].kind, EditorTool::Kind::select);
    EXPECT_EQ(run.store().selectedAnnotationID(), shape.id());
    EXPECT_TRUE(run.list()->rows()[0]->isActive());
    EXPECT_EQ(run.pageView.currentPage(), 2);
}

TEST(EditorAnnotationListTest, TheWindowsCommandShowsTheListAndARowsClickChangesItsTool)
{
    test::TempEnvironment env;
    test::ShownEditor shown;
    shown.open(env.root() + QStringLiteral("/list.pdf"), threePlainPages());
    EditorViewController& editor = *shown.editor;
    EditorSidePanels& panels = *editor.panels();
    AnnotationListPanelView* list = panels.annotationList();
    const AnyAnnotation shape = shapeOnPage(2);
    editor.store().addAnnotations({shape});
    editor.activation().activate(EditorTool(EditorTool::Kind::pen));
    panels.setInspectorVisible(false);

    MenuCommand command = MenuCommand::of(CommandId::annotationList);
    ASSERT_TRUE(editor.validateMenuCommand(command));
    editor.performMenuCommand(command);
    EXPECT_TRUE(list->isVisible());
    ASSERT_EQ(list->rows().size(), 1u);

    QTest::mouseClick(list->rows()[0], Qt::LeftButton);
    EXPECT_EQ(editor.activation().currentTool().kind, EditorTool::Kind::select);
    EXPECT_EQ(editor.store().selectedAnnotationID(), shape.id());
}
