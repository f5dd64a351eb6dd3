// The editor's More menu: its rows in every document state, the annotation
// list it toggles and its life after its editor; on the chrome's commands
// built from their pieces. The window test at the end checks that rows
// answered by other controllers (go to page, protect) reach them.
#include "editor/EditorChromeCommands.h"
#include "editor/EditorDocumentLoader.h"
#include "editor/EditorMoreMenu.h"
#include "editor/EditorSidePanels.h"
#include "editor/EditorViewController.h"
#include "editor/EditorToolActivation.h"
#include "app/WelcomeDocument.h"
#include "design/DSSheetController.h"
#include "editor/sheets/GoToPageSheetController.h"
#include "platform/core/Settings.h"
#include "platform/pdf/PdfDocument.h"

#include "editor/ChromeCommandsPieces.h"
#include "support/TempEnvironment.h"
#include "support/EventWait.h"

#include <QMenu>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

using namespace davu;

namespace {
// The three states differ in whether a document is loaded and, if so, whether it has a file path.
enum class MoreMenuDocument { none, withFile, withoutFile };

// The chrome's commands on a session in `state`.
std::unique_ptr<test::ShownChromeCommands> moreMenuPieces(MoreMenuDocument state)
{
    auto run = std::make_unique<test::ShownChromeCommands>();
    if (state == MoreMenuDocument::withFile) {
        run->open(QStringLiteral("report.pdf"), WelcomeDocument::pdfData());
    } else if (state == MoreMenuDocument::withoutFile) {
        // The document is handed over first and loading started second. Loading finishes later,
        // through the event loop, so the wait is needed before the menu is built on a loaded
        // session.
        run->loader.setPendingDocument(PdfDocument::openData(WelcomeDocument::pdfData()).value());
        run->loader.loadPendingDocument();
        test::waitFor([&run] { return run->loader.isLoaded(); });
    }
    return run;
}

// Builds a whole editor in place of the separate pieces. It does not wait for loading to finish,
// so a caller gets the editor while that may still be going on. The file URL is set before the
// load starts, and this helper writes no file at that path.
std::unique_ptr<EditorViewController> moreMenuEditor(MoreMenuDocument state, const test::TempEnvironment& env)
{
    auto editor = std::make_unique<EditorViewController>();
    if (state != MoreMenuDocument::none) {
        editor->loader().setPendingDocument(PdfDocument::openData(WelcomeDocument::pdfData()).value());
        if (state == MoreMenuDocument::withFile)
            editor->setPdfFileURL(env.documents() + QStringLiteral("/report.pdf"));
        editor->loader().loadPendingDocument();
    }
    return editor;
}

// The menu's actions, separators as "-".
std::vector<QString> moreMenuRows(QMenu& menu)
{
    std::vector<QString> rows;
    for (QAction* action : menu.actions())
        rows.push_back(action->isSeparator() ? QStringLiteral("-") : action->text());
    return rows;
}

// Finds the first row with exactly this title, or null. The action is used only while its menu
// lives; callers that build the menu within the same expression are fine, since the temporary menu
// lasts until the trigger has returned.
QAction* moreMenuItem(QMenu& menu, const QString& title)
{
    for (QAction* action : menu.actions()) {
        if (action->text() == title)
            return action;
    }
    return nullptr;
}
} // namespace

TEST(EditorMoreMenuTest, EveryRowIsThereAndEnabledWhateverTheDocument)
{
    const std::vector<QString> rows{"Go to Page", "-", "Save a Copy", "Share", "Export Flattened",
                                    "Reduce File Size", "Print…", "-", "Protect", "Annotation List"};
    // Runs parallel to the rows, with an empty entry for each separator so that one index serves
    // both lists: index 6 is "Print…" with Ctrl+P.
    const std::vector<QString> shortcuts{"Ctrl+Alt+G", "", "Ctrl+Shift+S", "", "", "", "Ctrl+P", "", "", "Ctrl+Alt+3"};
    // The same lists are expected for all three states, so a row may neither vanish nor be greyed
    // out when there is no document.
    for (MoreMenuDocument state : {MoreMenuDocument::none, MoreMenuDocument::withFile, MoreMenuDocument::withoutFile}) {
        SCOPED_TRACE(int(state));
        auto run = moreMenuPieces(state);
        std::unique_ptr<QMenu> menu = run->chromeCommands->makeMoreMenu();
        EXPECT_EQ(moreMenuRows(*menu), rows);
        const QList<QAction*> actions = menu->actions();
        for (int i = 0; i < actions.size(); ++i) {
            if (actions[i]->isSeparator())
                continue;
            SCOPED_TRACE(actions[i]->text().toStdString());
            EXPECT_TRUE(actions[i]->isEnabled()) << "never validated: each command checks for itself";
            EXPECT_FALSE(actions[i]->icon().isNull());
            EXPECT_EQ(actions[i]->shortcut().toString(), shortcuts[size_t(i)]);
        }
    }
    EXPECT_TRUE(EditorMoreMenu::itemIcon(QStringLiteral("no-such-icon")).isNull()) << "a missing icon: no image";
}

TEST(EditorMoreMenuTest, AnnotationListOpensThePanelOrSwitchesIt)
{
    const QString key = QString::fromLatin1(EditorSidePanels::inspectorVisibleKey);
    auto run = moreMenuPieces(MoreMenuDocument::withFile);
    EditorSidePanels* panels = run->panels;
    panels->setInspectorVisible(false);
    // The stored value is removed after the panel is hidden, since hiding it could store a value
    // too. The `true` read later can then only come from choosing the row.
    Settings::shared().remove(key);
    // Each choice builds a new menu, so the toggling has to rest on the state of the panels and
    // not on anything kept in a menu.
    auto choose = [&run] {
        moreMenuItem(*run->chromeCommands->makeMoreMenu(), QStringLiteral("Annotation List"))->trigger();
    };

    choose();
    EXPECT_TRUE(panels->inspectorVisible());
    EXPECT_TRUE(panels->annotationListVisible());
    EXPECT_EQ(Settings::shared().boolean(key), true) << "opening the panel is remembered";

    choose();
    EXPECT_TRUE(panels->inspectorVisible()) << "the panel stays; the inspector comes back";
    EXPECT_FALSE(panels->annotationListVisible());
}

TEST(EditorMoreMenuTest, AMenuOutlivingItsEditorDoesNothing)
{
    auto run = moreMenuPieces(MoreMenuDocument::withFile);
    // The test owns the menu, so it survives the deletion of the commands that made it.
    std::unique_ptr<QMenu> menu = run->chromeCommands->makeMoreMenu();
    // The commands go with the editor's view, the registry still answering.
    delete run->chromeCommands;
    int ran = 0;
    // Every entry gets a handler that is willing to run and counts its calls. A count of zero
    // therefore means that the rows stopped short of the registry, not that the registry refused
    // them.
    for (const EditorMoreMenu::Entry& entry : EditorMoreMenu::entries())
        run->commands.add(
            entry.command, [] { return true; }, [&ran] { ++ran; });
    for (QAction* action : menu->actions())
        action->trigger();
    EXPECT_EQ(ran, 0);
}

// The rows answered elsewhere in the window reach their controllers.
TEST(EditorMoreMenuTest, GoToPageAndProtectRunTheirCommandsWhenTheyCan)
{
    test::TempEnvironment env;
    struct Case {
        MoreMenuDocument state;
        size_t goToPageSheets;
    };
    // Without a document the row is enabled but opens no sheet; with one it opens exactly one.
    for (const Case& c : {Case{MoreMenuDocument::none, 0}, Case{MoreMenuDocument::withFile, 1}}) {
        SCOPED_TRACE(int(c.state));
        auto editor = moreMenuEditor(c.state, env);
        moreMenuItem(*editor->chromeCommands().makeMoreMenu(), QStringLiteral("Go to Page"))->trigger();
        size_t sheets = 0;
        // Sheets are counted among the editor's descendants, whatever their depth, so the sheet
        // has to be parented within the editor to be found.
        for (QObject* child : editor->findChildren<QObject*>())
            sheets += dynamic_cast<GoToPageSheetController*>(child) ? 1 : 0;
        EXPECT_EQ(sheets, c.goToPageSheets);
    }

    // Protect asks for a password as the tool row's password tool does.
    auto editor = moreMenuEditor(MoreMenuDocument::withFile, env);
    // The pen is chosen first so that the check at the end can tell a tool left alone from one
    // reset to some default.
    editor->activation().activate(EditorTool(EditorTool::Kind::pen));
    int sheets = 0;
    QObject::connect(editor.get(), &EditorViewController::sheetShown, editor.get(), [&sheets](DSSheetController& s) {
        ++sheets;
        // The cancel is posted to the next turn of the event loop, so the sheet is not finished
        // while it is still being announced. With the sheet as the timer's context, the call is
        // dropped if the sheet is destroyed first.
        QTimer::singleShot(0, &s, [&s] { s.finish(DSSheetController::responseCancel); });
    });
    moreMenuItem(*editor->chromeCommands().makeMoreMenu(), QStringLiteral("Protect"))->trigger();
    EXPECT_EQ(sheets, 1);
    EXPECT_TRUE(editor->activation().currentTool() == EditorTool(EditorTool::Kind::pen))
        << "a one-shot tool never becomes current";
}
