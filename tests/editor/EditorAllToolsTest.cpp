// The editor's all-tools popover: its sections, the Tools menu command and
// the tile that open it, and what its entries do in the editor.
#include "editor/EditorChrome.h"
#include "editor/EditorChromeCommands.h"
#include "editor/EditorViewController.h"
#include "editor/EditorToolActivation.h"
#include "editor/EditorPagesController.h"
#include "editor/EditorDocumentLoader.h"
#include "app/WelcomeDocument.h"
#include "design/DSInputField.h"
#include "design/SolidPopoverController.h"
#include "design/ToolTileButton.h"
#include "platform/pdf/PdfDocument.h"
#include "support/TempEnvironment.h"

#include <QTest>

#include <gtest/gtest.h>

#include <memory>

using namespace davu;
using K = EditorTool::Kind;

namespace {
std::unique_ptr<EditorViewController> allToolsEditor()
{
    auto editor = std::make_unique<EditorViewController>();
    editor->loader().setPendingDocument(PdfDocument::openData(WelcomeDocument::pdfData()).value());
    editor->loader().loadPendingDocument();
    editor->resize(1200, 760);
    editor->show();
    QCoreApplication::processEvents();
    return editor;
}
} // namespace

TEST(EditorAllToolsTest, SectionsListEveryCategoryBetweenSelectAndPages)
{
    test::TempEnvironment env;
    auto editor = allToolsEditor();
    struct Row {
        const char* title;
        const char* icon;
        size_t entries;
    };
    const Row rows[] = {{"Select", "select", 2},     {"Annotate", "cat-annotate", 5}, {"Markup", "cat-markup", 4},
                        {"Draw", "cat-draw", 8},     {"Insert", "cat-insert", 9},     {"Chart", "cat-chart", 1},
                        {"Measure", "cat-measure", 5}, {"Fill & Sign", "cat-fillsign", 5}, {"Edit", "cat-edit", 6},
                        {"Pages", "ui-pages", 1}};
    const auto sections = editor->chromeCommands().allToolSections();
    ASSERT_EQ(sections.size(), std::size(rows));
    for (size_t i = 0; i < sections.size(); ++i) {
        SCOPED_TRACE(rows[i].title);
        EXPECT_EQ(sections[i].title, QString::fromUtf8(rows[i].title));
        EXPECT_EQ(sections[i].iconID, QString::fromLatin1(rows[i].icon));
        EXPECT_EQ(sections[i].entries.size(), rows[i].entries);
    }
    const auto& pages = sections.back().entries.front();
    EXPECT_EQ(pages.title, QStringLiteral("Page Manager"));
    EXPECT_FALSE(pages.tool.has_value());
    EXPECT_TRUE(sections.front().entries[1].tool == EditorTool(K::multiSelect));
}

TEST(EditorAllToolsTest, TheMenuCommandAndTheTileOpenItAndAnEntryChoosesItsTool)
{
    test::TempEnvironment env;
    auto editor = allToolsEditor();
    editor->activation().activate(EditorTool(K::pen));
    ToolTileButton* tile = editor->chrome()->allToolsTile();
    ASSERT_NE(tile, nullptr);
    EXPECT_EQ(tile->toolTip(), QStringLiteral("All tools"));
    EXPECT_EQ(tile->label()->text(), QStringLiteral("All"));

    MenuCommand command = MenuCommand::of(CommandId::allTools);
    EXPECT_TRUE(editor->validateMenuCommand(command));
    ASSERT_TRUE(editor->performMenuCommand(command));
    AllToolsPopover* popover = editor->chromeCommands().allToolsPopover();
    ASSERT_NE(popover, nullptr);
    ASSERT_NE(popover->popover(), nullptr);
    EXPECT_TRUE(popover->popover()->isVisible());
    EXPECT_TRUE(popover->currentTool() == EditorTool(K::pen));
    EXPECT_GE(popover->popover()->y(), tile->mapToGlobal(QPoint(0, tile->height())).y()) << "under the tile";

    // A tool of another category: the popover closes and the row follows.
    QPointer<SolidPopover> window(popover->popover());
    QTest::keyClicks(popover->searchField()->editor(), QStringLiteral("strike"));
    QTest::keyClick(popover->searchField()->editor(), Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_TRUE(!window || !window->isVisible());
    EXPECT_TRUE(editor->activation().currentTool() == EditorTool::textMarkup(TextMarkupType::strikethrough));
    EXPECT_EQ(editor->activation().currentTab(), EditorTab::markup);

    // The tile opens it too; the page-manager entry opens the page manager.
    tile = editor->chrome()->allToolsTile();
    tile->click();
    popover = editor->chromeCommands().allToolsPopover();
    ASSERT_NE(popover, nullptr);
    popover->runEntry(editor->chromeCommands().allToolSections().back().entries.front());
    EXPECT_NE(editor->pages().pageManager(), nullptr);
}

TEST(EditorAllToolsTest, WithoutADocumentTheCommandIsDisabled)
{
    test::TempEnvironment env;
    EditorViewController editor;
    MenuCommand command = MenuCommand::of(CommandId::allTools);
    EXPECT_FALSE(editor.validateMenuCommand(command));
}
