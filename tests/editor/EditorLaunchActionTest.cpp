/*
 * Opens a fresh editor window on a one-page PDF for each launch action and checks which tool is
 * current once that action has run. The action goes in through the window's constructor, and the
 * loader's signal announces it later. Because the test connects to that signal after construction,
 * it depends on the action running from the event loop, not inside the constructor.
 */
#include "editor/EditorViewController.h"
#include "editor/EditorToolActivation.h"
#include "editor/EditorDocumentLoader.h"
#include "editor/EditorWindowController.h"
#include "platform/pdf/PdfDocument.h"
#include "support/PdfFixtureBuilder.h"
#include "support/TempEnvironment.h"
#include "support/EventWait.h"

#include <QApplication>
#include <QDir>
#include <QTest>
#include <gtest/gtest.h>

namespace davu {
namespace {

// What an editor opened from the Tools page does with the tool's action.
TEST(EditorLaunchActionTest, TheEditorSelectsTheToolItWasOpenedFor)
{
    test::TempEnvironment env;
    const QString pdf = QDir(env.root()).filePath(QStringLiteral("launch.pdf"));
    test::PdfFixtureBuilder builder;
    builder.addPages(1);
    ASSERT_TRUE(builder.writeTo(pdf));

    struct Case {
        const char* name;
        EditorLaunchAction action;
        EditorTool::Kind selected;
    };
    const Case cases[] = {
        {"fill form", EditorLaunchAction::selectTool(EditorTool::Kind::text), EditorTool::Kind::text},
        {"edit text", EditorLaunchAction::selectTool(EditorTool::Kind::editText), EditorTool::Kind::editText},
        {"redact", EditorLaunchAction::selectTool(EditorTool::Kind::redact), EditorTool::Kind::redact},
        // The signature sheet is a one-shot of the signature tool: the select tool stays.
        {"sign", EditorLaunchAction::signature(), EditorTool::Kind::select},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new window for each case keeps the tool chosen by one action from passing as the
        // result of the next.
        EditorWindowController window(pdf, {PdfDocument::openFile(pdf).value(), std::nullopt}, c.action);
        std::vector<EditorLaunchAction> actions;
        QObject::connect(&window.editor()->loader(), &EditorDocumentLoader::launchActionRun, &window.editor()->loader(), [&actions](const EditorLaunchAction& a) { actions.push_back(a); });
        test::waitFor([&] { return !actions.empty(); });
        // Exactly one run is expected, so an action repeated before the wait ended fails too.
        ASSERT_EQ(actions.size(), size_t(1));
        EXPECT_EQ(window.editor()->activation().currentTool().kind, c.selected);
    }
}

} // namespace
} // namespace davu
