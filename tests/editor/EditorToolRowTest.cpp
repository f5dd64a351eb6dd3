// The tab bar and tool row follow the active tool, and one-shot tools run
// without becoming current: on the tool activation built with the chrome, the
// inserts and the security controller it is given. The window test at the
// end checks that the window's activation reaches its tab row, sheets and
// toasts.
#include "editor/EditorChrome.h"
#include "editor/EditorInsertsController.h"
#include "editor/EditorSecurityController.h"
#include "editor/EditorToolActivation.h"
#include "editor/EditorViewController.h"
#include "design/DSSheetController.h"
#include "design/ToolTileButton.h"
#include "model/AnnotationStore.h"
#include "tools/controllers/ToolContext.h"

#include "editor/SessionPieces.h"
#include "support/TempEnvironment.h"

#include <QTimer>

#include <gtest/gtest.h>

using namespace davu;
using K = EditorTool::Kind;

namespace {

int toolRowTilesOn(const EditorChrome& chrome)
{
    int on = 0;
    for (const auto& [tile, tool] : chrome.toolRowButtons())
        on += tile->state() ? 1 : 0;
    return on;
}

// Controllers are not what these tests look at: no family makes one.
EditorToolActivation::Factory toolRowNoControllers()
{
    return [](const EditorTool&, ToolContext&) { return std::unique_ptr<ToolController>(); };
}

// Cancels every sheet shown by the security controller, counting them.
void toolRowCancelSheets(EditorSecurityController& security, int& sheets)
{
    QObject::connect(&security, &EditorSecurityController::sheetShown, &security, [&sheets](DSSheetController& s) {
        ++sheets;
        QTimer::singleShot(0, &s, [&s] { s.finish(DSSheetController::responseCancel); });
    });
}

// The activation given the chrome's tab row; the tab row and tiles follow
// each activated tool as the window connects them.
struct ToolRowTabPieces : test::SessionPieces {
    EditorChrome chrome{new QWidget};
    ToolContext context{session.store, nullptr, nullptr, toolState};
    EditorToolActivation activation{context, toolRowNoControllers(),
                                    EditorToolActivation::Editor{&chrome, nullptr, &commands}};

    ToolRowTabPieces()
    {
        QObject::connect(&activation, &EditorToolActivation::activated, &chrome, [this](const EditorTool& tool) {
            chrome.syncTabForTool(tool);
            chrome.refreshTileStates(tool);
        });
    }
};

// The activation given the inserts and the registry the security controller
// answers the Password command in.
struct ToolRowOneShotPieces : test::SessionPieces {
    QWidget host;
    EditorInsertsController inserts{session, toolState, &host, pageView};
    EditorSecurityController security{session, &host};
    ToolContext context{session.store, nullptr, nullptr, toolState};
    EditorToolActivation activation{context, toolRowNoControllers(),
                                    EditorToolActivation::Editor{nullptr, &inserts, &commands}};

    ToolRowOneShotPieces() { security.registerCommands(commands); }
};

} // namespace

TEST(EditorToolRow, ActivationSwitchesToTheFirstTabListingTheTool)
{
    struct Case {
        const char* name;
        EditorTab shown;
        EditorTool tool;
        EditorTab expected;
    };
    const Case cases[] = {
        {"pen stays in annotate", EditorTab::annotate, K::pen, EditorTab::annotate},
        {"highlight moves to markup", EditorTab::annotate, EditorTool::textMarkup(TextMarkupType::highlight),
         EditorTab::markup},
        {"text in edit stays in edit", EditorTab::edit, K::text, EditorTab::edit},
        {"text from draw goes to insert", EditorTab::draw, K::text, EditorTab::insert},
        {"select is in no tab", EditorTab::measure, K::select, EditorTab::measure},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ToolRowTabPieces run;
        run.activation.activate(K::pen);
        run.activation.chooseTab(c.shown);
        EXPECT_EQ(run.activation.currentTab(), c.shown);
        EXPECT_TRUE(run.activation.currentTool() == EditorTool(K::select)) << "choosing a tab starts with select";
        run.activation.activate(c.tool);
        EXPECT_EQ(run.activation.currentTab(), c.expected);
        EXPECT_TRUE(run.activation.currentTool() == c.tool);
        EXPECT_EQ(toolRowTilesOn(run.chrome), 1) << "exactly the active tool's tile is on";
    }
}

TEST(EditorToolRow, OneShotToolsLeaveTheCurrentToolAlone)
{
    ToolRowOneShotPieces run;
    int hints = 0;
    QObject::connect(&run.activation, &EditorToolActivation::eraseTextHintWanted, [&hints] { ++hints; });
    run.activation.activate(K::pen);
    // The password tool asks in a sheet; it is cancelled here.
    int sheets = 0;
    toolRowCancelSheets(run.security, sheets);
    for (const EditorTool& tool : {EditorTool(K::image), EditorTool(K::audio), EditorTool(K::password)}) {
        SCOPED_TRACE(tool.displayName().toStdString());
        run.activation.selectTool(tool);
        EXPECT_TRUE(run.activation.currentTool() == EditorTool(K::pen));
    }
    EXPECT_EQ(sheets, 1);
    EXPECT_EQ(hints, 0);
    run.activation.selectTool(K::eraseText);
    EXPECT_TRUE(run.activation.currentTool() == EditorTool(K::eraseText));
    EXPECT_EQ(hints, 1);
}

TEST(EditorToolRow, TheWindowsActivationReachesItsTabRowSheetsAndToasts)
{
    test::TempEnvironment env;
    EditorViewController editor;
    editor.activation().activate(EditorTool::textMarkup(TextMarkupType::highlight));
    EXPECT_EQ(editor.activation().currentTab(), EditorTab::markup);
    EXPECT_EQ(editor.chrome()->currentTab(), EditorTab::markup);
    EXPECT_EQ(toolRowTilesOn(*editor.chrome()), 1);

    int sheets = 0;
    QObject::connect(&editor, &EditorViewController::sheetShown, &editor, [&sheets](DSSheetController& s) {
        ++sheets;
        QTimer::singleShot(0, &s, [&s] { s.finish(DSSheetController::responseCancel); });
    });
    for (const EditorTool& tool : {EditorTool(K::image), EditorTool(K::password)}) {
        SCOPED_TRACE(tool.displayName().toStdString());
        editor.activation().selectTool(tool);
        EXPECT_TRUE(editor.activation().currentTool() == EditorTool::textMarkup(TextMarkupType::highlight));
    }
    EXPECT_EQ(sheets, 1);
    EXPECT_FALSE(editor.lastToastText().has_value());
    editor.activation().selectTool(K::eraseText);
    ASSERT_TRUE(editor.lastToastText().has_value());
    EXPECT_FALSE(editor.lastToastText()->isEmpty());
}
