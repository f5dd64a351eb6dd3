// The editor's page manager entry point and its result applied to the
// editor: the new document is shown and the annotations follow their pages.
#include "editor/EditorViewController.h"
#include "editor/EditorSaveController.h"
#include "editor/EditorPagesController.h"
#include "editor/EditorDocumentLoader.h"
#include "model/AnnotationStore.h"
#include "model/ShapeAnnotation.h"
#include "pages/EditorNavigatorViewController.h"
#include "pages/PageManagerViewController.h"
#include "platform/pdf/PdfPage.h"
#include "platform/ui/PageView.h"

#include "support/PdfFixtureBuilder.h"
#include "support/TempEnvironment.h"

#include <gtest/gtest.h>

using namespace davu;

namespace {

AnyAnnotation pageBox(int page)
{
    ShapeAnnotation shape;
    static_cast<AnnotationBase&>(shape) = AnnotationBase::fresh(page, QRectF(50, 60, 120, 80));
    shape.startPoint = {50, 60};
    shape.endPoint = {170, 140};
    shape.lineWidth = 2;
    shape.color = QStringLiteral("#FF0000");
    return shape;
}

TEST(EditorPageManagerTest, ResultReplacesDocumentAndReindexesAnnotations)
{
    test::TempEnvironment env;
    test::PdfFixtureBuilder builder;
    for (int i = 1; i <= 3; ++i)
        builder.addPage({.lines = {QStringLiteral("Page %1").arg(i)}});
    EditorViewController editor;
    editor.loader().setPendingDocument(PdfDocument::openData(builder.build()).value());
    editor.loader().loadPendingDocument();
    const AnyAnnotation onFirst = pageBox(0), onThird = pageBox(2), onSecond = pageBox(1);
    editor.store().addAnnotations({onFirst, onSecond, onThird});

    editor.pages().openPageManager();
    PageManagerViewController* sheet = editor.pages().pageManager();
    ASSERT_NE(sheet, nullptr);
    sheet->quiet = true;
    sheet->confirmDeleteOverride = true;
    sheet->model().moveItems({2}, 0);                       // 3 1 2
    sheet->toggleSelection(sheet->model().items()[2].id);   // page 2
    sheet->deleteSelected();                                 // 3 1
    sheet->applyAndClose();

    EXPECT_EQ(editor.document().pageCount(), 2);
    EXPECT_EQ(editor.pageView()->document(), editor.document());
    EXPECT_TRUE(editor.document().page(0).string().contains(QStringLiteral("Page 3")));
    const auto& annotations = editor.store().annotations();
    ASSERT_EQ(annotations.size(), 2u);
    EXPECT_EQ(annotations[0].id(), onThird.id());
    EXPECT_EQ(annotations[0].pageIndex(), 0);
    EXPECT_EQ(annotations[1].id(), onFirst.id());
    EXPECT_EQ(annotations[1].pageIndex(), 1);
    EXPECT_FALSE(editor.store().undoManager().canUndo());
    EXPECT_TRUE(editor.hasEdits());
}

TEST(EditorPageManagerTest, FindCommandsReachTheNavigatorSearch)
{
    test::TempEnvironment env;
    test::PdfFixtureBuilder builder;
    builder.addPage({.lines = {QStringLiteral("alpha")}});
    EditorViewController editor;
    editor.loader().setPendingDocument(PdfDocument::openData(builder.build()).value());
    editor.loader().loadPendingDocument();
    MenuCommand find = MenuCommand::of(CommandId::findShow);
    ASSERT_TRUE(editor.validateMenuCommand(find));
    EXPECT_TRUE(editor.performMenuCommand(find));
    EXPECT_EQ(editor.pages().navigator()->currentTab(), EditorNavigatorViewController::searchTab);
    MenuCommand next = MenuCommand::of(CommandId::findNext);
    EXPECT_FALSE(editor.validateMenuCommand(next)); // nothing typed yet
}

} // namespace

#include "pages/NavigatorOutlineTab.h"

#include <QDir>
#include <QProcess>

namespace {

TEST(EditorPageManagerTest, OutlineEditsMarkTheDocumentEditedAndAreSaved)
{
    test::TempEnvironment env;
    const QString path = QDir(env.root()).filePath(QStringLiteral("outlined.pdf"));
    test::PdfFixtureBuilder builder;
    builder.addPages(3);
    ASSERT_TRUE(builder.writeTo(path));
    EditorViewController editor;
    editor.loader().setPendingDocument(PdfDocument::openFile(path).value());
    editor.setPdfFileURL(path);
    editor.loader().loadPendingDocument();
    ASSERT_FALSE(editor.hasEdits());

    NavigatorOutlineTab* outline = editor.pages().navigator()->outline();
    outline->askItem = [](const QString&, const QString&, int, int) {
        return std::optional<OutlineItemSheetController::Result>({QStringLiteral("Appendix"), 2, true});
    };
    outline->addItem();
    EXPECT_TRUE(editor.hasEdits());
    ASSERT_TRUE(editor.saveController().saveInPlaceAfterLoad());

    QProcess mutool;
    mutool.start(QStringLiteral("mutool"), {QStringLiteral("show"), path, QStringLiteral("outline")});
    ASSERT_TRUE(mutool.waitForFinished(30000));
    const QString shown = QString::fromUtf8(mutool.readAllStandardOutput());
    EXPECT_TRUE(shown.contains(QStringLiteral("Appendix"))) << shown.toStdString();
    EXPECT_TRUE(shown.contains(QStringLiteral("#page=3"))) << shown.toStdString();
}

} // namespace
