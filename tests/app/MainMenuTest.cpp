// The menu bar: titles and shortcuts as a table, enabled states against an
// editor with and without a document, Open Recent, and the Tools menu.
#include "app/MainMenu.h"
#include "app/RecentDocumentsMenu.h"
#include "editor/EditorDocumentLoader.h"
#include "editor/EditorSaveController.h"
#include "editor/EditorViewController.h"
#include "editor/MenuResponder.h"
#include "editor/sheets/EditorDisplayKeys.h"
#include "platform/core/Settings.h"
#include "platform/core/RecentDocuments.h"
#include "platform/pdf/PdfDocument.h"
#include "platform/pdf/PdfPage.h"
#include "platform/ui/PageView.h"
#include "strings/Strings.h"

#include "support/KeptClipboard.h"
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

#include <algorithm>

using namespace davu;

namespace {

using C = CommandId;

// The selector and tag a failure names the item by.
std::string nameOf(CommandId id)
{
    const CommandTraits& row = CommandTable::traits(id);
    return std::string(row.selector) + " " + std::to_string(row.tag);
}

// Holds a menu bar on a window whose central widget is an editor. No document is loaded at the
// start, so a test that needs one loads it and then validates the menus before it reads their
// states.
class MainMenuTest : public ::testing::Test {
protected:
    // Making the editor the central widget hands it to the window, which deletes it; that is why
    // there is no matching clean-up.
    void SetUp() override
    {
        editor = new EditorViewController;
        window.setCentralWidget(editor);
        bar = MainMenu::makeMainMenu(&window, nullptr);
    }

    // Builds the PDF in memory and hands it to the loader as the pending document, so no file is
    // involved. The window is then sized and shown and its events are run, which gives the page
    // view a real layout before a test asks about pages or zoom.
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

    // Brings the enabled and checked states up to date in each top-level menu. Item states are a
    // snapshot, so tests call this again after the editor has changed and before they read them.
    void validateAll()
    {
        for (QAction* top : bar->actions()) {
            if (top->menu())
                MainMenu::validate(top->menu());
        }
    }

    // Declared first so that it is set up before the window and outlives it.
    test::TempEnvironment env;
    QMainWindow window;
    EditorViewController* editor = nullptr;
    QMenuBar* bar = nullptr;
};

} // namespace

TEST_F(MainMenuTest, ItemsHaveTheirTitlesAndShortcuts)
{
    struct Row {
        CommandId id;
        const char* title;
        const char* shortcut;
    };
    // The titles are read as UTF-8 because of the ellipsis character. An empty shortcut becomes an
    // empty key sequence, which is also what an item without a shortcut reports, so those rows
    // check that there is none.
    const Row rows[] = {
        {C::newDocument, "New", "Ctrl+N"},
        {C::openDocument, "Open…", "Ctrl+O"},
        {C::performClose, "Close", "Ctrl+W"},
        {C::saveDocument, "Save", "Ctrl+S"},
        {C::saveAsCopy, "Save a Copy…", "Ctrl+Shift+S"},
        {C::revealInFileManager, "Show in Folder", ""},
        {C::printDocument, "Print…", "Ctrl+P"},
        {C::pageSetup, "Page Setup…", "Ctrl+Shift+P"},
        {C::terminate, "Quit Davu ROR", "Ctrl+Q"},
        {C::undo, "Undo", "Ctrl+Z"},
        {C::redo, "Redo", "Ctrl+Shift+Z"},
        {C::copyAnnotationStyle, "Copy Style", "Ctrl+Alt+C"},
        {C::bringToFront, "Bring to Front", "Ctrl+Shift+]"},
        {C::alignCenterV, "Align Centers Vertically", ""},
        {C::distributeVertically, "Distribute Vertically", ""},
        {C::findUseSelection, "Use Selection for Find", "Ctrl+E"},
        {C::toggleSidebar, "Show Sidebar", "F9"},
        {C::toggleInspector, "Show Properties", "Ctrl+Alt+I"},
        {C::zoomOut, "Zoom Out", "Ctrl+-"},
        {C::fitPage, "Fit Page", "Ctrl+9"},
        {C::scrollBook, "Book", ""},
        {C::themeSepia, "Sepia", ""},
        {C::goToPage, "Go to Page…", "Ctrl+Alt+G"},
        {C::showLibrary, "Library", "Ctrl+Shift+L"},
        {C::openHelpCenter, "Davu ROR Help", "Ctrl+?"},
    };
    for (const Row& row : rows) {
        QAction* item = MainMenu::findAction(bar, row.id);
        ASSERT_NE(item, nullptr) << nameOf(row.id);
        EXPECT_EQ(item->text(), QString::fromUtf8(row.title)) << nameOf(row.id);
        EXPECT_EQ(item->shortcut(), QKeySequence(QString::fromLatin1(row.shortcut))) << nameOf(row.id);
    }
    // Zoom In answers Ctrl++ and Ctrl+= through one visible item.
    QAction* zoomIn = MainMenu::findAction(bar, C::zoomIn);
    ASSERT_NE(zoomIn, nullptr);
    // Both sequences must be present, but their order is left open, as is whether there are
    // others.
    EXPECT_TRUE(zoomIn->shortcuts().contains(QKeySequence(QStringLiteral("Ctrl+="))));
    EXPECT_TRUE(zoomIn->shortcuts().contains(QKeySequence(QStringLiteral("Ctrl++"))));
    // The macOS-only items are left out: the table has no command for them.
    EXPECT_EQ(CommandTable::find(QStringLiteral("hide:")), std::nullopt);
    EXPECT_EQ(CommandTable::find(QStringLiteral("showGuessPanel:")), std::nullopt);
}

TEST_F(MainMenuTest, EnabledStatesFollowTheEditor)
{
    // Closing the window needs no document, while zooming does, so the two items must already
    // differ here.
    validateAll();
    EXPECT_FALSE(MainMenu::findAction(bar, C::zoomIn)->isEnabled()) << "no document yet";
    EXPECT_TRUE(MainMenu::findAction(bar, C::performClose)->isEnabled());

    loadDocument(3);
    validateAll();
    struct Row {
        CommandId id;
        bool enabled;
        bool checked;
    };
    // A freshly loaded document of three pages stands on its first page: there is a next page but
    // no previous one, no place to go back to and nothing to undo. The checked rows are the
    // starting choices for zoom, scroll direction, page colour and tool.
    const Row rows[] = {
        {C::zoomIn, true, false},         {C::fitWidth, true, true},      {C::scrollVertical, true, true},
        {C::scrollBook, true, false},     {C::themeWhite, true, true},    {C::nextPage, true, false},
        {C::previousPage, false, false},  {C::goBack, false, false},      {C::undo, false, false},
        {C::selectTool, true, true},
        {C::pageSetup, true, false},
    };
    for (const Row& row : rows) {
        QAction* item = MainMenu::findAction(bar, row.id);
        ASSERT_NE(item, nullptr) << nameOf(row.id);
        EXPECT_EQ(item->isEnabled(), row.enabled) << nameOf(row.id);
        EXPECT_EQ(item->isChecked(), row.checked) << nameOf(row.id);
    }

    MainMenu::findAction(bar, C::scrollBook)->trigger();
    EXPECT_EQ(editor->display()->viewDirection(), EditorDisplayDirection::book);
    // Moving to the last page must turn the previous-page item from disabled, as in the table
    // above, to enabled once the menus are validated again.
    MainMenu::findAction(bar, C::lastPage)->trigger();
    QApplication::processEvents();
    validateAll();
    EXPECT_TRUE(MainMenu::findAction(bar, C::previousPage)->isEnabled());
}

// With no document the scroll direction and page colour items stay
// available and show the current choice: the editor's own, or with no editor
// in front (the home window) the stored one, which choosing an item changes.
TEST_F(MainMenuTest, DisplayItemsWithoutADocumentShowTheCurrentChoice)
{
    const CommandId items[] = {C::scrollVertical, C::scrollHorizontal, C::scrollBook,
                               C::themeWhite,     C::themeSepia,       C::themeBlack};
    // Validates the given bar, then checks all six items both ways: those listed must be checked
    // and the others unchecked. A group showing two choices at once, or none, therefore fails as
    // well.
    auto expectChecked = [&](QMenuBar* menuBar, std::initializer_list<CommandId> checked, const char* situation) {
        for (QAction* top : menuBar->actions()) {
            if (top->menu())
                MainMenu::validate(top->menu());
        }
        for (CommandId id : items) {
            QAction* item = MainMenu::findAction(menuBar, id);
            ASSERT_NE(item, nullptr) << nameOf(id);
            EXPECT_TRUE(item->isEnabled()) << situation << ": " << nameOf(id);
            EXPECT_EQ(item->isChecked(), std::find(checked.begin(), checked.end(), id) != checked.end())
                << situation << ": " << nameOf(id);
        }
    };
    expectChecked(bar, {C::scrollVertical, C::themeWhite}, "an editor without a document");

    QMainWindow home; // no responder, as the home window
    // This second bar belongs to a window with no editor in it, so its items have only the stored
    // settings to go by.
    QMenuBar* homeBar = MainMenu::makeMainMenu(&home, nullptr);
    struct Case {
        std::optional<qint64> direction, theme;
        std::initializer_list<CommandId> checked;
        const char* situation;
    };
    // The stored numbers count from 0 in menu order: direction 1 is horizontal and 2 is book,
    // theme 1 is sepia and 2 is black. Values outside the range, such as 7 and -1, show the same
    // choices as nothing stored.
    const Case cases[] = {
        {std::nullopt, std::nullopt, {C::scrollVertical, C::themeWhite}, "nothing stored"},
        {1, 2, {C::scrollHorizontal, C::themeBlack}, "horizontal and black stored"},
        {2, 1, {C::scrollBook, C::themeSepia}, "book and sepia stored"},
        {7, -1, {C::scrollVertical, C::themeWhite}, "out of range stored"},
    };
    for (const Case& c : cases) {
        // Both keys are removed first, so a case with no value really has nothing stored rather
        // than what the case before it left.
        Settings::shared().remove(EditorDisplayKeys::scrollDirection);
        Settings::shared().remove(EditorDisplayKeys::pageTheme);
        if (c.direction)
            Settings::shared().setInteger(EditorDisplayKeys::scrollDirection, *c.direction);
        if (c.theme)
            Settings::shared().setInteger(EditorDisplayKeys::pageTheme, *c.theme);
        expectChecked(homeBar, c.checked, c.situation);
    }
    EXPECT_FALSE(MainMenu::findAction(homeBar, C::fitWidth)->isEnabled()) << "needs a document";

    // With no editor to act on, choosing an item writes the setting: book is stored as 2 and sepia
    // as 1.
    MainMenu::findAction(homeBar, C::scrollBook)->trigger();
    MainMenu::findAction(homeBar, C::themeSepia)->trigger();
    EXPECT_EQ(Settings::shared().integer(EditorDisplayKeys::scrollDirection), 2);
    EXPECT_EQ(Settings::shared().integer(EditorDisplayKeys::pageTheme), 1);
    expectChecked(homeBar, {C::scrollBook, C::themeSepia}, "after choosing");
    // The next document opened shows the choice.
    loadDocument(1);
    // This editor was made in SetUp, before the two settings were written, so it shows them only
    // if it takes them up afterwards, by the time the document is loaded.
    EXPECT_EQ(editor->display()->viewDirection(), EditorDisplayDirection::book);
    EXPECT_EQ(editor->display()->pageTheme(), EditorPageTheme::sepia);
}

// The window's own items act on the window whose menu bar holds them, with
// an editor inside that does not answer them.
TEST_F(MainMenuTest, WindowItemsActOnTheirWindow)
{
    window.show();
    struct Case {
        CommandId id;
        // Points to the QWidget query that tells whether the command took effect, so one loop can
        // serve all three commands.
        bool (QWidget::*state)() const;
    };
    for (const Case& c : {Case{C::performZoom, &QWidget::isMaximized}, Case{C::toggleFullScreen, &QWidget::isFullScreen},
                          Case{C::performMiniaturize, &QWidget::isMinimized}}) {
        QAction* item = MainMenu::findAction(bar, c.id);
        ASSERT_NE(item, nullptr) << nameOf(c.id);
        // The state must be off beforehand, or finding it on after the trigger would prove
        // nothing.
        EXPECT_FALSE((window.*c.state)()) << nameOf(c.id);
        item->trigger();
        EXPECT_TRUE((window.*c.state)()) << nameOf(c.id);
        // Back to normal, so that one state does not carry over into the next case.
        window.showNormal();
    }
    MainMenu::findAction(bar, C::toggleFullScreen)->trigger();
    MainMenu::findAction(bar, C::toggleFullScreen)->trigger();
    EXPECT_FALSE(window.isFullScreen()) << "the second time leaves full screen";
    // Comes last because it hides the window. The window is a member of the fixture, not deleted
    // on close, so it can still be asked whether it is visible.
    MainMenu::findAction(bar, C::performClose)->trigger();
    EXPECT_FALSE(window.isVisible());
}

TEST_F(MainMenuTest, PageSetupIsKeptForTheNextPrint)
{
    loadDocument(1);
    std::vector<QPageLayout> offered;
    // Size, orientation and margins all differ from the usual portrait A4 or Letter page, so a
    // setup that was lost would show in each of them.
    const QPageLayout a5(QPageSize(QPageSize::A5), QPageLayout::Landscape, QMarginsF(20, 20, 20, 20),
                         QPageLayout::Millimeter);
    // The scripted dialog captures this by reference and returns its value at the time of the
    // call. Resetting it between the two triggers makes the second dialog behave as dismissed.
    std::optional<QPageLayout> answer = a5;
    // Stands in for the page setup dialog and records the layout it is offered each time, which
    // shows what was kept from the call before.
    test::scriptSavePrompts(editor->saveController()).pageSetup = [&](const QPageLayout& current, QWidget*) {
        offered.push_back(current);
        return answer;
    };
    validateAll();
    QAction* setup = MainMenu::findAction(bar, C::pageSetup);
    ASSERT_TRUE(setup->isEnabled());
    setup->trigger();
    answer.reset(); // dismissed: the chosen setup stays
    setup->trigger();
    ASSERT_EQ(offered.size(), 2u);
    // The second dialog was offered the first one's answer. The printer is prepared only after
    // that second dialog was dismissed, so the checks on it show that dismissing did not drop the
    // setup.
    EXPECT_TRUE(offered[1].pageSize().isEquivalentTo(a5.pageSize()));
    EXPECT_EQ(offered[1].orientation(), QPageLayout::Landscape);

    QPrinter printer(QPrinter::HighResolution);
    editor->saveController().preparePrinter(printer);
    EXPECT_TRUE(printer.pageLayout().pageSize().isEquivalentTo(a5.pageSize()));
    EXPECT_EQ(printer.pageLayout().orientation(), QPageLayout::Landscape);
    // Margins are asked for in millimetres, the unit they were given in, whatever unit the
    // printer's layout uses.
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
    // A std::function, because the lambda has to call itself for submenus. The flag is true just
    // for items lying directly in the Tools menu and false for those at any depth below it.
    std::function<void(QMenu*, bool)> walk = [&](QMenu* menu, bool top) {
        for (QAction* item : menu->actions()) {
            if (item->menu()) {
                walk(item->menu(), false);
                continue;
            }
            const QVariant box = item->property("davuTool");
            // Separators and other items that carry no tool are passed over.
            if (!box.isValid())
                continue;
            // The box pairs the tool with the tab it is offered under, so items for the same tool
            // in different categories can be told apart.
            const ToolMenuBox tool = box.value<ToolMenuBox>();
            if (tool.tool.kind == EditorTool::Kind::chart) {
                chartAtTop = top;
                EXPECT_EQ(item->text(), tool.tool.displayName() + QStringLiteral("…"));
            }
            if (tool.tool.kind == EditorTool::Kind::text) {
                // The text tool is expected three times in the whole menu, each time with one of
                // these three tabs.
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
        // Qt derives iconText from the text by dropping mnemonic markers and turning a doubled
        // ampersand into one. It therefore gives the title as the user sees it, where text() would
        // still hold the escaped form.
        if (item->menu())
            categories << item->iconText();
    }
    EXPECT_TRUE(categories.contains(Strings::categoryFillSign())) << categories.join(QStringLiteral(", ")).toStdString();
}

TEST_F(MainMenuTest, OpenRecentTellsSameNamesApartAndClears)
{
    // Two of the paths end in report.pdf, so each of those gets the name of its folder added;
    // plan.pdf occurs once and stays bare.
    EXPECT_EQ(RecentDocumentsMenu::titles({QStringLiteral("/a/report.pdf"), QStringLiteral("/b/report.pdf"),
                                           QStringLiteral("/b/plan.pdf")}),
              (QStringList{QStringLiteral("report.pdf — a"), QStringLiteral("report.pdf — b"),
                           QStringLiteral("plan.pdf")}));

    QMenu menu;
    RecentDocumentsMenu::rebuild(&menu, {});
    ASSERT_EQ(menu.actions().size(), 1) << "only Clear Menu, no separator";
    // With nothing to clear, the one item is there but disabled.
    EXPECT_FALSE(menu.actions().first()->isEnabled());

    RecentDocuments::noteNewRecentDocument(QStringLiteral("/x/one.pdf"));
    RecentDocuments::noteNewRecentDocument(QStringLiteral("/x/two.pdf"));
    RecentDocumentsMenu::rebuild(&menu, RecentDocuments::recentDocuments());
    // Two files, a separator and Clear Menu make four. The file noted last comes first.
    ASSERT_EQ(menu.actions().size(), 4);
    EXPECT_EQ(menu.actions()[0]->text(), QStringLiteral("two.pdf"));
    // A name with an ampersand shows it as written.
    RecentDocuments::noteNewRecentDocument(QStringLiteral("/x/Tom & Jerry.pdf"));
    RecentDocumentsMenu::rebuild(&menu, RecentDocuments::recentDocuments());
    EXPECT_EQ(menu.actions()[0]->iconText(), QStringLiteral("Tom & Jerry.pdf"));
    // The property keeps the plain path, without the escaping the title needs, so it can be used
    // to open the file.
    EXPECT_EQ(menu.actions()[0]->property("davuRecentPath").toString(), QStringLiteral("/x/Tom & Jerry.pdf"));
    // The last item is Clear Menu. It must empty the stored list and also refill this menu, which
    // is down to one item without a further call to rebuild.
    menu.actions().last()->trigger();
    EXPECT_TRUE(RecentDocuments::recentDocuments().isEmpty());
    EXPECT_EQ(menu.actions().size(), 1);
}

// Plays the opening and closing of the Edit menu by its signals alone, then uses Copy with no
// validation in between, as a shortcut pressed later would.
TEST_F(MainMenuTest, ShortcutsStayLiveAfterTheMenuClosedOverADisabledItem)
{
    const test::KeptClipboard keptClipboard; // the shortcuts copy text
    test::FixturePage page;
    page.lines = {QStringLiteral("Copy me")};
    editor->loader().setPendingDocument(PdfDocument::openData(test::PdfFixtureBuilder().addPage(page).build()).value());
    editor->loader().loadPendingDocument();
    QAction* copy = MainMenu::findAction(bar, C::copy);
    ASSERT_NE(copy, nullptr);
    QMenu* edit = nullptr;
    // Finds the menu that holds Copy directly, since its own show and hide signals are what drive
    // the item's state.
    for (QAction* top : bar->actions())
        if (top->menu() && top->menu()->actions().contains(copy))
            edit = top->menu();
    ASSERT_NE(edit, nullptr);
    emit edit->aboutToShow();
    EXPECT_FALSE(copy->isEnabled()) << "nothing selected while the menu shows";
    // Closing has to enable the item again, because Qt does not fire the shortcut of a disabled
    // action.
    emit edit->aboutToHide();
    // What the item needs may come true later; its shortcut must still reach the editor.
    EXPECT_TRUE(copy->isEnabled());
    const PdfPage first = editor->document().page(0);
    // Selects from character 0 through the page's full count, which takes in the whole line.
    editor->pageView()->setTextSelection(first.selection(0, first.numberOfCharacters()));
    // QAction::trigger does nothing on a disabled action, so the text reaches the clipboard only
    // if the item was left enabled when the menu closed.
    copy->trigger();
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("Copy me"));
}
