// The menu bar: titles and shortcuts as a table, enabled states against an
// editor with and without a document, Open Recent, and the Tools menu.
#include "app/MainMenu.h"
#include "app/RecentDocumentsMenu.h"
#include "editor/EditorDocumentLoader.h"
#include "editor/EditorSaveController.h"
#include "editor/EditorViewController.h"
#include "editor/MenuResponder.h"
#include "platform/core/RecentDocuments.h"
#include "platform/pdf/PdfDocument.h"
#include "platform/pdf/PdfPage.h"
#include "platform/ui/PageView.h"
#include "strings/Strings.h"

#include "support/ScriptedSavePrompts.h"
#include "support/PdfFixtureBuilder.h"
#include "support/TempEnvironment.h"

#include <QApplication>
#include <QClipboard>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPrinter>

#include <gtest/gtest.h>

using namespace davu;

namespace {

class MainMenuTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        editor = new EditorViewController;
        window.setCentralWidget(editor);
        bar = MainMenu::makeMainMenu(&window, nullptr);
    }

    void loadDocument(int pages)
    {
        test::PdfFixtureBuilder builder;
        builder.addPages(pages);
        editor->loader().setPendingDocument(PdfDocument::openData(builder.build()).value());
        editor->loader().loadPendingDocument();
        window.resize(1000, 700);
        window.show();
        QApplication::processEvents();
    }

    void validateAll()
    {
        for (QAction* top : bar->actions()) {
            if (top->menu())
                MainMenu::validate(top->menu());
        }
    }

    test::TempEnvironment env;
    QMainWindow window;
    EditorViewController* editor = nullptr;
    QMenuBar* bar = nullptr;
};

} // namespace

TEST_F(MainMenuTest, ItemsHaveTheirTitlesAndShortcuts)
{
    struct Row {
        const char* action;
        int tag;
        const char* title;
        const char* shortcut;
    };
    const Row rows[] = {
        {"newDocument:", 0, "New", "Ctrl+N"},
        {"openDocument:", 0, "Open…", "Ctrl+O"},
        {"performClose:", 0, "Close", "Ctrl+W"},
        {"saveDocument:", 0, "Save", "Ctrl+S"},
        {"menuSaveAsCopy:", 0, "Save a Copy…", "Ctrl+Shift+S"},
        {"menuRevealInFinder:", 0, "Show in Folder", ""},
        {"printDocument:", 0, "Print…", "Ctrl+P"},
        {"runPageLayout:", 0, "Page Setup…", "Ctrl+Shift+P"},
        {"terminate:", 0, "Quit Davu ROR", "Ctrl+Q"},
        {"undo:", 0, "Undo", "Ctrl+Z"},
        {"redo:", 0, "Redo", "Ctrl+Shift+Z"},
        {"copyAnnotationStyle:", 0, "Copy Style", "Ctrl+Alt+C"},
        {"bringAnnotationsToFront:", 0, "Bring to Front", "Ctrl+Shift+]"},
        {"alignAnnotations:", 4, "Align Centers Vertically", ""},
        {"distributeAnnotations:", 1, "Distribute Vertically", ""},
        {"performFindPanelAction:", 7, "Use Selection for Find", "Ctrl+E"},
        {"toggleSidebar:", 0, "Show Sidebar", "F9"},
        {"toggleInspector:", 0, "Show Properties", "Ctrl+Alt+I"},
        {"menuZoomOut:", 0, "Zoom Out", "Ctrl+-"},
        {"menuFitPage:", 0, "Fit Page", "Ctrl+9"},
        {"menuScrollDirection:", 2, "Book", ""},
        {"menuPageTheme:", 1, "Sepia", ""},
        {"menuGoToPage:", 0, "Go to Page…", "Ctrl+Alt+G"},
        {"showLibrary:", 0, "Library", "Ctrl+Shift+L"},
        {"openHelpCenter:", 0, "Davu ROR Help", "Ctrl+?"},
    };
    for (const Row& row : rows) {
        QAction* item = MainMenu::findAction(bar, QString::fromLatin1(row.action), row.tag);
        ASSERT_NE(item, nullptr) << row.action;
        EXPECT_EQ(item->text(), QString::fromUtf8(row.title)) << row.action;
        EXPECT_EQ(item->shortcut(), QKeySequence(QString::fromLatin1(row.shortcut))) << row.action;
    }
    // Zoom In answers Ctrl++ and Ctrl+= through one visible item.
    QAction* zoomIn = MainMenu::findAction(bar, QStringLiteral("menuZoomIn:"));
    ASSERT_NE(zoomIn, nullptr);
    EXPECT_TRUE(zoomIn->shortcuts().contains(QKeySequence(QStringLiteral("Ctrl+="))));
    EXPECT_TRUE(zoomIn->shortcuts().contains(QKeySequence(QStringLiteral("Ctrl++"))));
    // The macOS-only items are left out.
    EXPECT_EQ(MainMenu::findAction(bar, QStringLiteral("hide:")), nullptr);
    EXPECT_EQ(MainMenu::findAction(bar, QStringLiteral("showGuessPanel:")), nullptr);
}

TEST_F(MainMenuTest, EnabledStatesFollowTheEditor)
{
    validateAll();
    EXPECT_FALSE(MainMenu::findAction(bar, QStringLiteral("menuZoomIn:"))->isEnabled()) << "no document yet";
    EXPECT_TRUE(MainMenu::findAction(bar, QStringLiteral("performClose:"))->isEnabled());

    loadDocument(3);
    validateAll();
    struct Row {
        const char* action;
        int tag;
        bool enabled;
        bool checked;
    };
    const Row rows[] = {
        {"menuZoomIn:", 0, true, false},          {"menuFitWidth:", 0, true, true},
        {"menuScrollDirection:", 0, true, true},  {"menuScrollDirection:", 2, true, false},
        {"menuPageTheme:", 0, true, true},        {"menuNextPage:", 0, true, false},
        {"menuPreviousPage:", 0, false, false},   {"menuGoBack:", 0, false, false},
        {"undo:", 0, false, false},               {"menuSelectTool:", 0, true, true},
        {"runPageLayout:", 0, true, false},
    };
    for (const Row& row : rows) {
        QAction* item = MainMenu::findAction(bar, QString::fromLatin1(row.action), row.tag);
        ASSERT_NE(item, nullptr) << row.action;
        EXPECT_EQ(item->isEnabled(), row.enabled) << row.action << " " << row.tag;
        EXPECT_EQ(item->isChecked(), row.checked) << row.action << " " << row.tag;
    }

    MainMenu::findAction(bar, QStringLiteral("menuScrollDirection:"), 2)->trigger();
    EXPECT_EQ(editor->display()->viewDirection(), EditorDisplayDirection::book);
    MainMenu::findAction(bar, QStringLiteral("menuLastPage:"))->trigger();
    QApplication::processEvents();
    validateAll();
    EXPECT_TRUE(MainMenu::findAction(bar, QStringLiteral("menuPreviousPage:"))->isEnabled());
}

TEST_F(MainMenuTest, PageSetupIsKeptForTheNextPrint)
{
    loadDocument(1);
    std::vector<QPageLayout> offered;
    const QPageLayout a5(QPageSize(QPageSize::A5), QPageLayout::Landscape, QMarginsF(20, 20, 20, 20),
                         QPageLayout::Millimeter);
    std::optional<QPageLayout> answer = a5;
    test::scriptSavePrompts(editor->saveController()).pageSetup = [&](const QPageLayout& current, QWidget*) {
        offered.push_back(current);
        return answer;
    };
    validateAll();
    QAction* setup = MainMenu::findAction(bar, QStringLiteral("runPageLayout:"));
    ASSERT_TRUE(setup->isEnabled());
    setup->trigger();
    answer.reset(); // dismissed: the chosen setup stays
    setup->trigger();
    ASSERT_EQ(offered.size(), 2u);
    EXPECT_TRUE(offered[1].pageSize().isEquivalentTo(a5.pageSize()));
    EXPECT_EQ(offered[1].orientation(), QPageLayout::Landscape);

    QPrinter printer(QPrinter::HighResolution);
    editor->saveController().preparePrinter(printer);
    EXPECT_TRUE(printer.pageLayout().pageSize().isEquivalentTo(a5.pageSize()));
    EXPECT_EQ(printer.pageLayout().orientation(), QPageLayout::Landscape);
    EXPECT_EQ(printer.pageLayout().margins(QPageLayout::Millimeter), QMarginsF(20, 20, 20, 20));
}

TEST_F(MainMenuTest, ToolItemsCarryTheirCategory)
{
    QMenu* tools = nullptr;
    for (QAction* top : bar->actions()) {
        if (top->text() == QStringLiteral("Tools"))
            tools = top->menu();
    }
    ASSERT_NE(tools, nullptr);
    bool chartAtTop = false;
    int textItems = 0;
    std::function<void(QMenu*, bool)> walk = [&](QMenu* menu, bool top) {
        for (QAction* item : menu->actions()) {
            if (item->menu()) {
                walk(item->menu(), false);
                continue;
            }
            const QVariant box = item->property("davuTool");
            if (!box.isValid())
                continue;
            const ToolMenuBox tool = box.value<ToolMenuBox>();
            if (tool.tool.kind == EditorTool::Kind::chart) {
                chartAtTop = top;
                EXPECT_EQ(item->text(), tool.tool.displayName() + QStringLiteral("…"));
            }
            if (tool.tool.kind == EditorTool::Kind::text) {
                ++textItems;
                EXPECT_TRUE(tool.tab == EditorTab::insert || tool.tab == EditorTab::fillSign
                            || tool.tab == EditorTab::edit);
            }
        }
    };
    walk(tools, true);
    EXPECT_TRUE(chartAtTop);
    EXPECT_EQ(textItems, 3);
    // Category titles show as written: an ampersand is no mnemonic marker.
    QStringList categories;
    for (QAction* item : tools->actions()) {
        if (item->menu())
            categories << item->iconText();
    }
    EXPECT_TRUE(categories.contains(Strings::categoryFillSign())) << categories.join(QStringLiteral(", ")).toStdString();
}

TEST_F(MainMenuTest, OpenRecentTellsSameNamesApartAndClears)
{
    EXPECT_EQ(RecentDocumentsMenu::titles({QStringLiteral("/a/report.pdf"), QStringLiteral("/b/report.pdf"),
                                           QStringLiteral("/b/plan.pdf")}),
              (QStringList{QStringLiteral("report.pdf — a"), QStringLiteral("report.pdf — b"),
                           QStringLiteral("plan.pdf")}));

    QMenu menu;
    RecentDocumentsMenu::rebuild(&menu, {});
    ASSERT_EQ(menu.actions().size(), 1) << "only Clear Menu, no separator";
    EXPECT_FALSE(menu.actions().first()->isEnabled());

    RecentDocuments::noteNewRecentDocument(QStringLiteral("/x/one.pdf"));
    RecentDocuments::noteNewRecentDocument(QStringLiteral("/x/two.pdf"));
    RecentDocumentsMenu::rebuild(&menu, RecentDocuments::recentDocuments());
    ASSERT_EQ(menu.actions().size(), 4);
    EXPECT_EQ(menu.actions()[0]->text(), QStringLiteral("two.pdf"));
    // A name with an ampersand shows it as written.
    RecentDocuments::noteNewRecentDocument(QStringLiteral("/x/Tom & Jerry.pdf"));
    RecentDocumentsMenu::rebuild(&menu, RecentDocuments::recentDocuments());
    EXPECT_EQ(menu.actions()[0]->iconText(), QStringLiteral("Tom & Jerry.pdf"));
    EXPECT_EQ(menu.actions()[0]->property("davuRecentPath").toString(), QStringLiteral("/x/Tom & Jerry.pdf"));
    menu.actions().last()->trigger();
    EXPECT_TRUE(RecentDocuments::recentDocuments().isEmpty());
    EXPECT_EQ(menu.actions().size(), 1);
}

TEST_F(MainMenuTest, ShortcutsStayLiveAfterTheMenuClosedOverADisabledItem)
{
    test::FixturePage page;
    page.lines = {QStringLiteral("Copy me")};
    editor->loader().setPendingDocument(PdfDocument::openData(test::PdfFixtureBuilder().addPage(page).build()).value());
    editor->loader().loadPendingDocument();
    QAction* copy = MainMenu::findAction(bar, QStringLiteral("copy:"));
    ASSERT_NE(copy, nullptr);
    QMenu* edit = nullptr;
    for (QAction* top : bar->actions())
        if (top->menu() && top->menu()->actions().contains(copy))
            edit = top->menu();
    ASSERT_NE(edit, nullptr);
    emit edit->aboutToShow();
    EXPECT_FALSE(copy->isEnabled()) << "nothing selected while the menu shows";
    emit edit->aboutToHide();
    // What the item needs may come true later; its shortcut must still reach the editor.
    EXPECT_TRUE(copy->isEnabled());
    const PdfPage first = editor->document().page(0);
    editor->pageView()->setTextSelection(first.selection(0, first.numberOfCharacters()));
    copy->trigger();
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("Copy me"));
}
