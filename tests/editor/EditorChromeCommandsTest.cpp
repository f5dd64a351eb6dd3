// The chrome's commands as the title bar's overflow forms run them: forms
// still open when their controller goes do nothing; and, on the whole window,
// the history form's entries reach the editor's undo and redo.
#include "editor/EditorChromeCommands.h"
#include "editor/EditorCommands.h"
#include "editor/EditorDocumentSession.h"
#include "editor/EditorDocumentLoader.h"
#include "editor/EditorToolbar.h"
#include "editor/EditorViewController.h"
#include "app/WelcomeDocument.h"
#include "model/AnnotationStore.h"
#include "model/ShapeAnnotation.h"
#include "model/ToolTraits.h"
#include "platform/pdf/PdfDocument.h"
#include "tools/state/EditorToolState.h"

#include "editor/ChromeCommandsPieces.h"
#include "support/TempEnvironment.h"

#include <QCoreApplication>
#include <QMenu>

#include <gtest/gtest.h>

#include <memory>

using namespace davu;

namespace {
std::unique_ptr<EditorViewController> chromeCommandsEditor()
{
    auto editor = std::make_unique<EditorViewController>();
    editor->loader().setPendingDocument(PdfDocument::openData(WelcomeDocument::pdfData()).value());
    editor->loader().loadPendingDocument();
    editor->resize(1200, 700);
    editor->show();
    QCoreApplication::processEvents();
    return editor;
}

QAction* chromeCommandsEntry(QAction& form, const QString& title)
{
    if (!form.menu())
        return nullptr;
    for (QAction* action : form.menu()->actions()) {
        if (action->text() == title)
            return action;
    }
    return nullptr;
}

// Every leaf entry of a form, its submenu's included.
void chromeCommandsTriggerAll(QAction& form)
{
    if (!form.menu()) {
        form.trigger();
        return;
    }
    for (QAction* action : form.menu()->actions()) {
        if (!action->isSeparator())
            chromeCommandsTriggerAll(*action);
    }
}
} // namespace

TEST(EditorChromeCommandsTest, TheHistoryFormUndoesAndRedoesTheStore)
{
    test::TempEnvironment env;
    auto editor = chromeCommandsEditor();
    ShapeAnnotation shape;
    static_cast<AnnotationBase&>(shape) = AnnotationBase::fresh(0, QRectF(10, 10, 50, 50));
    editor->store().addAnnotation(shape);
    ASSERT_EQ(editor->store().annotations().size(), 1u);

    QObject owner;
    QAction* history = editor->chromeCommands().toolbarMenuFormItem(EditorToolbar::historyItem, &owner);
    ASSERT_NE(history, nullptr);
    QAction* undo = chromeCommandsEntry(*history, QStringLiteral("Undo"));
    QAction* redo = chromeCommandsEntry(*history, QStringLiteral("Redo"));
    ASSERT_TRUE(undo && redo);
    undo->trigger();
    EXPECT_TRUE(editor->store().annotations().empty());
    redo->trigger();
    EXPECT_EQ(editor->store().annotations().size(), 1u);
}

TEST(EditorChromeCommandsTest, FormsOutlivingTheirControllerDoNothing)
{
    test::TempEnvironment env;
    EditorDocumentSession session;
    PageView pageView;
    EditorCommands commands;
    // Every command answers by counting, so a form still reaching its gone
    // controller would show here (if it did not crash first).
    int ran = 0;
    for (int id = 0; id < commandCount; ++id)
        commands.add(CommandId(id), [] { return true; }, [&ran] { ++ran; });
    auto pieces = std::make_unique<test::ChromeCommandsPieces>(session, pageView, commands,
                                                               std::make_shared<EditorToolState>(), false);
    int wanted = 0;
    EditorChromeCommands* controller = pieces->chromeCommands;
    QObject::connect(controller, &EditorChromeCommands::undoWanted, [&wanted] { ++wanted; });
    QObject::connect(controller, &EditorChromeCommands::redoWanted, [&wanted] { ++wanted; });
    QObject::connect(controller, &EditorChromeCommands::tabChosen, [&wanted] { ++wanted; });

    QObject owner;
    std::vector<QAction*> forms;
    for (const QString& identifier : {EditorToolbar::sidebarItem, EditorToolbar::tabsItem, EditorToolbar::historyItem,
                                      EditorToolbar::actionsItem, EditorToolbar::saveItem,
                                      EditorToolbar::inspectorItem}) {
        QAction* form = controller->toolbarMenuFormItem(identifier, &owner);
        ASSERT_NE(form, nullptr) << identifier.toStdString();
        forms.push_back(form);
    }
    // While the controller lives, its forms run commands and ask for undo,
    // redo and every tab.
    for (QAction* form : forms)
        chromeCommandsTriggerAll(*form);
    EXPECT_GT(ran, 0);
    EXPECT_EQ(wanted, 2 + int(std::size(allEditorTabs)));

    ran = 0;
    wanted = 0;
    pieces.reset();
    for (QAction* form : forms)
        chromeCommandsTriggerAll(*form);
    EXPECT_EQ(ran, 0);
    EXPECT_EQ(wanted, 0);
}
