// The navigator follows every document the editor shows: it hears of them by
// the editor's signals, so a path that forgets to tell it leaves thumbnails of
// pages that are gone.
#include "editor/EditorPagesController.h"
#include "editor/EditorViewController.h"
#include "editor/EditorDocumentLoader.h"
#include "editor/EditorEditCommands.h"
#include "editor/EditorReadingCommands.h"
#include "editor/EditorSidePanels.h"
#include "model/AnnotationStore.h"
#include "model/EditorTool.h"
#include "model/ShapeAnnotation.h"
#include "pages/EditorNavigatorViewController.h"
#include "pages/NavigatorPagesTab.h"
#include "pages/PageManagerResult.h"
#include "platform/ui/PageView.h"

#include "editor/SessionPieces.h"
#include "support/PdfFixtureBuilder.h"
#include "support/TempEnvironment.h"

#include <QAbstractItemModel>
#include <QListView>

#include <gtest/gtest.h>

#include <functional>

using namespace davu;

namespace {

PdfDocument documentOf(int pages)
{
    test::PdfFixtureBuilder builder;
    for (int i = 1; i <= pages; ++i)
        builder.addPage({.lines = {QStringLiteral("Page %1").arg(i)}});
    return PdfDocument::openData(builder.build()).value();
}

int navigatorRows(const EditorViewController& editor)
{
    return editor.pages().navigator()->pages()->list()->model()->rowCount();
}

TEST(EditorPagesControllerTest, NavigatorShowsThePagesOfEachReplacedDocument)
{
    struct Case {
        const char* name;
        std::function<void(EditorViewController&, const PdfDocument&)> replace;
    };
    const Case cases[] = {
        {"page manager result",
         [](EditorViewController& e, const PdfDocument& d) { e.pages().applyPageManagerResult({d, {}}); }},
        {"flattened document", [](EditorViewController& e, const PdfDocument& d) { e.installFlattenedDocument(d); }},
    };
    test::TempEnvironment env;
    for (const Case& c : cases) {
        EditorViewController editor;
        editor.loader().setPendingDocument(documentOf(3));
        editor.loader().loadPendingDocument();
        // Finished before page 1 was shown: the navigator reads the document now.
        editor.loader().completeLoad();
        ASSERT_EQ(navigatorRows(editor), 3) << c.name;

        const PdfDocument replacement = documentOf(2);
        c.replace(editor, replacement);
        EXPECT_EQ(editor.pageView()->document(), replacement) << c.name;
        EXPECT_EQ(navigatorRows(editor), 2) << c.name;
    }
}

} // namespace

// Going to a page stays within the document; revealing an annotation selects
// it with the select tool and brings it near the middle of the view.
TEST(EditorPagesControllerTest, GoToPageAndRevealMoveThePages)
{
    test::SessionPieces pieces;
    pieces.open(QStringLiteral("a.pdf"), test::PdfFixtureBuilder().addPages(3).build());
    pieces.pageView.show();
    QWidget host;
    EditorSidePanels panels(new QWidget);
    EditorPagesController pages(pieces.session, &pieces.pageView, &panels, &host);
    EditorEditCommands edits(pieces.session, pieces.toolState, pieces.pageView);
    EditorReadingCommands reading(pieces.pageView, edits);
    pages.registerCommands(pieces.commands, reading);
    std::vector<EditorTool> wanted;
    QObject::connect(&pages, &EditorPagesController::toolWanted,
                     [&wanted](const EditorTool& tool) { wanted.push_back(tool); });
    PageView& view = pieces.pageView;

    MenuCommand goTo = MenuCommand::of(CommandId::goToPage);
    EXPECT_TRUE(pieces.commands.validateMenuCommand(goTo));
    pieces.commands.performMenuCommand(goTo);
    pages.goToPage(99);
    QCoreApplication::processEvents();
    EXPECT_EQ(view.currentPage(), 2);
    pages.goToPage(0);
    QCoreApplication::processEvents();

    ShapeAnnotation shape;
    static_cast<AnnotationBase&>(shape) = AnnotationBase::fresh(1, QRectF(100, 100, 50, 50));
    pieces.store().addAnnotations({AnyAnnotation(shape)});
    pages.revealAnnotation(shape.id);
    QCoreApplication::processEvents();
    ASSERT_EQ(wanted.size(), 1u);
    EXPECT_EQ(wanted[0].kind, EditorTool::Kind::select);
    EXPECT_EQ(pieces.store().selectedAnnotationID(), shape.id);
    // The box is in view, near the middle of it.
    const QRectF shown = view.convertRectFromPage(1, QRectF(100, 100, 50, 50));
    const QRectF viewport(QPointF(0, 0), QSizeF(view.viewport()->size()));
    EXPECT_TRUE(viewport.contains(shown.center()));
    EXPECT_LT(std::abs(shown.center().y() - viewport.center().y()), viewport.height() / 4);

    pages.revealAnnotation(QUuid::createUuid()); // gone: nothing happens
    EXPECT_EQ(wanted.size(), 1u);
    EXPECT_EQ(pieces.store().selectedAnnotationID(), shape.id);
}
