// The editor's tab bar and tool row follow the active tool.
#include "editor/EditorChrome.h"
#include "editor/EditorViewController.h"
#include "editor/EditorToolActivation.h"
#include "design/ToolTileButton.h"
#include "model/AnnotationStore.h"

#include "support/TempEnvironment.h"

#include "design/DSSheetController.h"

#include <QTimer>

#include <gtest/gtest.h>

using namespace davu;
using K = EditorTool::Kind;

namespace {
int tilesOn(const EditorViewController& editor)
{
    int on = 0;
    for (const auto& [tile, tool] : editor.chrome()->toolRowButtons())
        on += tile->state() ? 1 : 0;
    return on;
}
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
    test::TempEnvironment env;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EditorViewController editor;
        editor.activation().chooseTab(c.shown);
        EXPECT_TRUE(editor.activation().currentTool() == EditorTool(K::select)) << "choosing a tab starts with select";
        editor.activation().activate(c.tool);
        EXPECT_EQ(editor.activation().currentTab(), c.expected);
        EXPECT_TRUE(editor.activation().currentTool() == c.tool);
        EXPECT_EQ(tilesOn(editor), 1) << "exactly the active tool's tile is on";
    }
}

TEST(EditorToolRow, OneShotToolsLeaveTheCurrentToolAlone)
{
    test::TempEnvironment env;
    EditorViewController editor;
    editor.activation().activate(K::pen);
    // The password tool asks in a sheet; it is cancelled here.
    int sheets = 0;
    QObject::connect(&editor, &EditorViewController::sheetShown, &editor, [&sheets](DSSheetController& s) {
        ++sheets;
        QTimer::singleShot(0, &s, [&s] { s.finish(DSSheetController::responseCancel); });
    });
    for (const EditorTool& tool : {EditorTool(K::image), EditorTool(K::audio), EditorTool(K::password)}) {
        editor.activation().selectTool(tool);
        EXPECT_TRUE(editor.activation().currentTool() == EditorTool(K::pen));
    }
    EXPECT_EQ(sheets, 1);
    editor.activation().selectTool(K::eraseText);
    EXPECT_TRUE(editor.activation().currentTool() == EditorTool(K::eraseText));
    ASSERT_TRUE(editor.lastToastText().has_value());
    EXPECT_FALSE(editor.lastToastText()->isEmpty());
}
