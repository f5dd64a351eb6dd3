// The annotation dialogs in the editor window: their sheets reach the
// window's sheetShown, and a link's sheet follows the link in the window's
// own pages. What the dialogs do is in EditorAnnotationDialogsTest.
#include "editor/EditorAnnotationDialogs.h"
#include "editor/EditorViewController.h"
#include "editor/sheets/LinkOpenSheet.h"
#include "design/DSButton.h"
#include "model/CommentAuthor.h"
#include "model/LinkAnnotation.h"
#include "platform/core/Settings.h"
#include "platform/ui/PageView.h"

#include "editor/ShownEditor.h"
#include "support/PdfFixtureBuilder.h"
#include "support/TempEnvironment.h"

#include <QTimer>

#include <gtest/gtest.h>

using namespace davu;

TEST(EditorDialogsGlueTest, ALinksSheetFollowsItInTheWindowsPages)
{
    test::TempEnvironment env;
    Settings::shared().setBoolean(QString::fromLatin1(CommentAuthor::askedKey), true);
    test::ShownEditor shown;
    test::PdfFixtureBuilder pdf;
    pdf.addPages(3);
    shown.open(env.root() + QStringLiteral("/d.pdf"), pdf.build());
    EditorViewController& editor = *shown.editor;
    int sheets = 0;
    QObject::connect(&editor, &EditorViewController::sheetShown, &editor, [&sheets](DSSheetController& sheet) {
        ++sheets;
        auto* open = dynamic_cast<LinkOpenSheet*>(&sheet);
        ASSERT_NE(open, nullptr);
        QTimer::singleShot(0, open, [open] { open->openButton()->click(); });
    });
    LinkAnnotation link;
    static_cast<AnnotationBase&>(link) = AnnotationBase::fresh(0, QRectF(10, 10, 50, 20));
    link.linkType = LinkType::page;
    link.targetPageIndex = 2;
    editor.dialogs().openLinkSheet(link);
    EXPECT_EQ(sheets, 1);
    EXPECT_EQ(editor.pageView()->currentPage().value_or(-1), 2);
}
