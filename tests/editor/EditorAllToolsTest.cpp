// The all-tools popover: its sections, the All Tools command and the tile
// that open it under the tile with the current tool shown, and what its
// entries ask for; on the chrome's commands built from their pieces. The
// window test at the end checks that an entry's request reaches the tool
// activation and the page manager.
#include "editor/EditorChrome.h"
#include "editor/EditorChromeCommands.h"
#include "editor/EditorDisplayController.h"
#include "editor/EditorPagesController.h"
#include "editor/EditorSidePanels.h"
#include "editor/EditorToolActivation.h"
#include "editor/EditorViewController.h"
#include "editor/EditorZoomControls.h"
#include "editor/EditorDocumentLoader.h"
#include "app/WelcomeDocument.h"
#include "design/DSInputField.h"
#include "design/SolidPopoverController.h"
#include "design/ToolTileButton.h"
#include "platform/pdf/PdfDocument.h"

#include "editor/ChromeCommandsPieces.h"
#include "support/PdfFixtureBuilder.h"
#include "support/TempEnvironment.h"

#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>

using namespace davu;
using K = EditorTool::Kind;

namespace {

// The chrome's commands on an editor's pieces, shown, with the tools and the
// page manager they ask for recorded.
struct AllToolsPieces : test::ShownChromeCommands {
    std::vector<EditorTool> toolsChosen;
    int pageManagerWanted = 0;

    AllToolsPieces()
    {
        QObject::connect(chromeCommands, &EditorChromeCommands::toolChosen, &host,
                         [this](const EditorTool& tool) { toolsChosen.push_back(tool); });
        QObject::connect(chromeCommands, &EditorChromeCommands::pageManagerWanted, &host,
                         [this] { ++pageManagerWanted; });
        host.resize(1200, 760);
        QCoreApplication::processEvents();
    }

    void openDocument()
    {
        test::PdfFixtureBuilder pdf;
        pdf.addPages(2);
        open(QStringLiteral("d.pdf"), pdf.build());
    }
};

} // namespace

TEST(EditorAllToolsTest, SectionsListEveryCategoryBetweenSelectAndPages)
{
    AllToolsPieces run;
    struct Row {
        const char* title;
        const char* icon;
        size_t entries;
    };
    const Row rows[] = {{"Select", "select", 2},     {"Annotate", "cat-annotate", 5}, {"Markup", "cat-markup", 4},
                        {"Draw", "cat-draw", 8},     {"Insert", "cat-insert", 9},     {"Chart", "cat-chart", 1},
                        {"Measure", "cat-measure", 5}, {"Fill & Sign", "cat-fillsign", 5}, {"Edit", "cat-edit", 6},
                        {"Pages", "ui-pages", 1}};
    const auto sections = run.chromeCommands->allToolSections();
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

TEST(EditorAllToolsTest, TheCommandNeedsADocumentAndOpensItUnderTheTile)
{
    AllToolsPieces run;
    MenuCommand command = MenuCommand::of(CommandId::allTools);
    EXPECT_FALSE(run.commands.validateMenuCommand(command)) << "without a document";

    run.openDocument();
    run.toolState->setCurrentTool(EditorTool(K::pen));
    ToolTileButton* tile = run.chrome->allToolsTile();
    ASSERT_NE(tile, nullptr);
    EXPECT_EQ(tile->toolTip(), QStringLiteral("All tools"));
    EXPECT_EQ(tile->label()->text(), QStringLiteral("All"));

    EXPECT_TRUE(run.commands.validateMenuCommand(command));
    ASSERT_TRUE(run.commands.performMenuCommand(command));
    AllToolsPopover* popover = run.chromeCommands->allToolsPopover();
    ASSERT_NE(popover, nullptr);
    ASSERT_NE(popover->popover(), nullptr);
    EXPECT_TRUE(popover->popover()->isVisible());
    EXPECT_TRUE(popover->currentTool() == EditorTool(K::pen));
    EXPECT_GE(popover->popover()->y(), tile->mapToGlobal(QPoint(0, tile->height())).y()) << "under the tile";

    // A tool found by its name: the popover closes and asks for the tool.
    QPointer<SolidPopover> window(popover->popover());
    QTest::keyClicks(popover->searchField()->editor(), QStringLiteral("strike"));
    QTest::keyClick(popover->searchField()->editor(), Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_TRUE(!window || !window->isVisible());
    ASSERT_EQ(run.toolsChosen.size(), 1u);
    EXPECT_TRUE(run.toolsChosen[0] == EditorTool::textMarkup(TextMarkupType::strikethrough));

    // The tile opens a new one; its page-manager entry asks for the page manager.
    tile = run.chrome->allToolsTile();
    ASSERT_NE(tile, nullptr);
    tile->click();
    AllToolsPopover* again = run.chromeCommands->allToolsPopover();
    ASSERT_NE(again, nullptr);
    EXPECT_NE(again, popover);
    again->runEntry(run.chromeCommands->allToolSections().back().entries.front());
    EXPECT_EQ(run.pageManagerWanted, 1);
    EXPECT_EQ(run.toolsChosen.size(), 1u);
}

TEST(EditorAllToolsTest, TheWindowMakesAnEntrysToolCurrentAndOpensThePageManager)
{
    test::TempEnvironment env;
    auto editor = std::make_unique<EditorViewController>();
    editor->loader().setPendingDocument(PdfDocument::openData(WelcomeDocument::pdfData()).value());
    editor->loader().loadPendingDocument();
    editor->resize(1200, 760);
    editor->show();
    QCoreApplication::processEvents();
    editor->activation().activate(EditorTool(K::pen));

    // The menu item reaches the popover; a tool of another category becomes
    // current and the tab row follows it.
    ASSERT_TRUE(editor->performMenuCommand(MenuCommand::of(CommandId::allTools)));
    AllToolsPopover* popover = editor->chromeCommands().allToolsPopover();
    ASSERT_NE(popover, nullptr);
    QTest::keyClicks(popover->searchField()->editor(), QStringLiteral("strike"));
    QTest::keyClick(popover->searchField()->editor(), Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_TRUE(editor->activation().currentTool() == EditorTool::textMarkup(TextMarkupType::strikethrough));
    EXPECT_EQ(editor->activation().currentTab(), EditorTab::markup);

    ToolTileButton* tile = editor->chrome()->allToolsTile();
    ASSERT_NE(tile, nullptr);
    tile->click();
    popover = editor->chromeCommands().allToolsPopover();
    ASSERT_NE(popover, nullptr);
    popover->runEntry(editor->chromeCommands().allToolSections().back().entries.front());
    EXPECT_NE(editor->pages().pageManager(), nullptr);
}
