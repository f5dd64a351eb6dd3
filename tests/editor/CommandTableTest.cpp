// The command table against the menus built from it: every item of the menu
// bar, the More menu, the context menus and the title bar's menu forms sends
// a command someone answers, every row is reached by some item, a selector
// with its tag names one row, no two commands share a shortcut, and every
// item of the menu bar is enabled, checked and titled as the editor's state
// asks.
#include "editor/CommandMenuItems.h"
#include "editor/CommandTable.h"
#include "editor/EditorChromeCommands.h"
#include "editor/EditorContextMenus.h"
#include "editor/EditorCommands.h"
#include "editor/EditorToolbar.h"
#include "editor/EditorViewController.h"
#include "editor/EditorDisplayController.h"
#include "editor/EditorEditCommands.h"
#include "editor/EditorPagesController.h"
#include "pages/EditorNavigatorViewController.h"
#include "editor/EditorReadingCommands.h"
#include "editor/EditorSidePanels.h"
#include "editor/EditorToolActivation.h"
#include "app/MainMenu.h"
#include "app/ShellMenuCommands.h"
#include "design/WidgetText.h"
#include "model/AnnotationClipboard.h"
#include "model/AnnotationStore.h"
#include "model/AnnotationStyle.h"
#include "model/ShapeAnnotation.h"
#include "platform/pdf/PdfPage.h"
#include "strings/Strings.h"

#include "editor/ShownEditor.h"
#include "support/PdfFixtureBuilder.h"
#include "support/KeptClipboard.h"
#include "support/TempEnvironment.h"
#include "support/EventWait.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>

using namespace davu;

namespace {

// The base part is assigned as a whole from a fresh annotation on page index 0, which leaves the
// shape's own fields alone. The lock is set after that assignment so that it cannot be overwritten
// by it.
AnyAnnotation commandTableRectangle(QRectF bounds, bool locked = false)
{
    ShapeAnnotation shape;
    static_cast<AnnotationBase&>(shape) = AnnotationBase::fresh(0, bounds);
    shape.shapeType = ShapeType::rectangle;
    shape.isLocked = locked;
    return AnyAnnotation(shape);
}

// Walks menus and collects problems as text instead of asserting on the spot, so one run names
// each broken item with its path. One walker is used for several menus, and what it gathers adds
// up across them.
struct MenuWalk {
    // The editor's answers, which its controllers registered.
    const EditorCommands& editorCommands;
    // Commands sent by some item seen so far. The test compares this with the whole table at the
    // end, so it must not be reset between walks.
    std::set<CommandId> reached;
    QStringList failures;

    // Every leaf item of menu and its submenus (any depth), except those
    // under a submenu titled skip.
    void walk(const QString& where, const QList<QAction*>& items, bool everyItemACommand, const QString& skip = {})
    {
        for (QAction* item : items) {
            if (item->isSeparator())
                continue;
            if (QMenu* sub = item->menu()) {
                // An empty skip means nothing is left out. The title is compared at each depth,
                // and a skipped submenu is passed over with everything below it.
                if (skip.isEmpty() || sub->title() != skip)
                    walk(where + QStringLiteral(" > ") + sub->title(), sub->actions(), everyItemACommand, skip);
                continue;
            }
            check(where + QStringLiteral(" > ") + item->text(), item, everyItemACommand);
        }
    }

    // Looks up the item's command and asks the side that the table names as its target whether it
    // answers. With mustHaveCommand false, an item without a command is accepted, as context menus
    // also hold items that run closures.
    void check(const QString& where, const QAction* item, bool mustHaveCommand)
    {
        const std::optional<CommandId> id = CommandMenuItems::commandOfItem(item);
        if (!id) {
            if (mustHaveCommand)
                failures << where + QStringLiteral(": sends no command");
            return;
        }
        // Recorded before the handler is checked, so a command without a handler is reported once
        // as unanswered and not a second time as having no item.
        reached.insert(*id);
        const CommandTraits& row = CommandTable::traits(*id);
        if (row.target == CommandTarget::editor && !editorCommands.answersCommand(*id))
            failures << where + QStringLiteral(": the editor has no handler for ") + QLatin1String(row.selector);
        if (row.target != CommandTarget::editor && !ShellMenuCommands::answersCommand(*id))
            failures << where + QStringLiteral(": the application has no handler for ")
                    + QLatin1String(row.selector);
    }
};

// An editor window as the application makes one: the editor inside a main
// window that carries the menu bar, on a file or on no document at all.
struct MenuBarEditor {
    QMainWindow window;
    // Belongs to the window once it is the central widget, so it is destroyed with the window and
    // must not be deleted here.
    EditorViewController* editor = new EditorViewController;
    QMenuBar* bar = nullptr;

    // An empty path leaves the editor without a document. Otherwise the opened document is handed
    // to the loader and its path set before loading starts, and the constructor waits for the
    // load, because the states below use pages and annotations at once.
    explicit MenuBarEditor(const QString& path)
    {
        window.setCentralWidget(editor);
        bar = MainMenu::makeMainMenu(&window, nullptr);
        if (!path.isEmpty()) {
            auto opened = PdfDocument::openFile(path);
            EXPECT_TRUE(opened.ok());
            editor->loader().setPendingDocument(std::move(opened).value());
            editor->setPdfFileURL(path);
            editor->loader().loadPendingDocument();
        }
        window.resize(1200, 820);
        window.show();
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        if (!path.isEmpty()) {
            test::waitFor([this] { return editor->loader().isLoaded(); });
        }
    }

    // Every item as it shows when its menu opens.
    void validateAll() const
    {
        // Validates each top-level menu directly, without popping it up. Items keep the state of
        // the last validation, so this has to run again after each change of the editor that a
        // test wants to see.
        for (QAction* top : bar->actions()) {
            if (top->menu())
                MainMenu::validate(top->menu());
        }
    }

    // The Tools menu's items that choose a tool, any depth.
    std::vector<QAction*> toolItems() const
    {
        std::vector<QAction*> out;
        // A std::function held by reference, since a plain lambda cannot call itself by name.
        std::function<void(const QList<QAction*>&)> walk = [&](const QList<QAction*>& items) {
            for (QAction* item : items) {
                if (item->menu())
                    walk(item->menu()->actions());
                else if (CommandMenuItems::commandOfItem(item) == CommandId::selectTool)
                    out.push_back(item);
            }
        };
        walk(bar->actions());
        return out;
    }
};

// The id is read from the same value that was added, so callers can select, delete or look up the
// rectangle later without searching the store.
QUuid addRectangle(EditorViewController& e, QRectF bounds, bool locked = false)
{
    const AnyAnnotation box = commandTableRectangle(bounds, locked);
    e.store().addAnnotations({box});
    return box.id();
}

void multiSelect(EditorViewController& e, const QSet<QUuid>& ids)
{
    // The tool is switched before the selection is set, so the ids are the last thing applied and
    // do not depend on what the switch does to a selection.
    e.activation().activate(EditorTool(EditorTool::Kind::multiSelect));
    e.store().setMultiSelection(ids);
}

class CommandTableTest : public ::testing::Test, public test::ShownEditor {
protected:
    test::TempEnvironment env;

    void SetUp() override
    {
        // The document is opened here and not in a constructor: env is a member, built after the
        // ShownEditor base, and the file's path needs its root.
        test::PdfFixtureBuilder pdf;
        pdf.addPage({});
        open(env.root() + QStringLiteral("/commands.pdf"), pdf.build());
    }
};

} // namespace

// Checks the table in both directions: from id to row and from selector and tag back to id. The
// editor has no document, so which commands it answers may not depend on one being open.
TEST(CommandTableRows, ASelectorAndTagNameOneRowAndTheEditorAnswersItsOwn)
{
    EditorViewController editor;
    for (const CommandTraits& row : CommandTable::all()) {
        SCOPED_TRACE(row.selector);
        // Addresses are compared, not contents: traits must return the very row that all() holds,
        // which fails as soon as a row sits out of order.
        EXPECT_EQ(&CommandTable::traits(row.id), &row) << "rows in CommandId order";
        // Rows with an empty selector are left out, because looking up an empty selector must find
        // nothing, as the list of unknown ones below requires.
        if (*row.selector) {
            EXPECT_EQ(CommandTable::find(QString::fromLatin1(row.selector), row.tag), row.id) << row.tag;
        }
        // Window and application commands are the shell's; the editor
        // answers exactly its own. The scroll direction and page colour are
        // the shell's too, for when no editor is in front.
        const QLatin1String selector(row.selector);
        // These two selectors are the only rows that both sides must answer. For any other row
        // exactly one of the two expectations is true.
        const bool displaySetting = selector == "menuScrollDirection:" || selector == "menuPageTheme:";
        EXPECT_EQ(editor.commands().answersCommand(row.id), row.target == CommandTarget::editor);
        EXPECT_EQ(ShellMenuCommands::answersCommand(row.id), row.target != CommandTarget::editor || displaySetting);
    }
    struct Unknown {
        const char* selector;
        int tag;
    };
    // A lookup needs the whole selector and a tag that belongs to it: a tag out of range, an empty
    // selector and a name lacking its colon each find nothing instead of the nearest row.
    for (const Unknown& u : {Unknown{"hide:", 0}, Unknown{"alignAnnotations:", 9},
                             Unknown{"performFindPanelAction:", 0}, Unknown{"", 0}, Unknown{"saveDocument", 0}}) {
        EXPECT_EQ(CommandTable::find(QString::fromLatin1(u.selector), u.tag), std::nullopt) << u.selector;
    }
    // An item that carries no command of the table sends none.
    QAction plain;
    EXPECT_FALSE(CommandMenuItems::menuCommandOf(&plain).has_value());
}

// Two items with one shortcut in a window make it ambiguous: neither runs.
TEST(CommandTableRows, NoTwoMenuBarItemsShareAShortcut)
{
    QMainWindow window;
    QMenuBar* bar = MainMenu::makeMainMenu(&window, nullptr);
    // Keyed by the shortcut's text, and filled from the full list of each item's shortcuts, so a
    // clash with an item's second shortcut is found too.
    std::map<QString, QStringList> itemsOf;
    std::function<void(const QList<QAction*>&)> walk = [&](const QList<QAction*>& items) {
        for (QAction* item : items) {
            if (item->menu()) {
                walk(item->menu()->actions());
                continue;
            }
            for (const QKeySequence& key : item->shortcuts())
                itemsOf[key.toString()] << item->text();
        }
    };
    walk(bar->actions());
    // Guards against an empty walk: with no shortcuts collected the loop below would pass without
    // checking anything.
    EXPECT_GT(itemsOf.size(), 30u);
    for (const auto& [key, items] : itemsOf)
        EXPECT_EQ(items.size(), 1) << key.toStdString() << ": " << items.join(QStringLiteral(", ")).toStdString();
}

TEST_F(CommandTableTest, EveryMenuItemSendsACommandThatIsAnsweredAndEveryCommandHasAnItem)
{
    // The same walker goes through each menu of this test. An item may send an unanswered command
    // in one menu only, and a command may have its single item in any of them, so the results are
    // judged after the last walk.
    MenuWalk walk{editor->commands()};

    QMainWindow window;
    QMenuBar* bar = MainMenu::makeMainMenu(&window, nullptr);
    // Open Recent lists files, not commands.
    walk.walk(QStringLiteral("menu bar"), bar->actions(), true, Strings::menuOpenRecent());
    walk.walk(QStringLiteral("More"), editor->chromeCommands().makeMoreMenu()->actions(), true);

    // The page's menu, one annotation's and a selection of three; their
    // "Add … Here" and primary items are the editor's own closures.
    walk.walk(QStringLiteral("page menu"), editor->contextMenus().contextMenu({400, 600}, 0)->actions(), false);
    // The page menu above is made while the page is still empty. The boxes start at x 100, 160 and
    // 220, each 40 wide, so the point 120, 420 is the centre of the first and brings up the
    // annotation's menu instead.
    std::vector<QUuid> ids;
    for (int i = 0; i < 3; ++i) {
        const AnyAnnotation box = commandTableRectangle({100.0 + 60 * i, 400, 40, 40});
        editor->store().addAnnotations({box});
        ids.push_back(box.id());
    }
    walk.walk(QStringLiteral("annotation menu"), editor->contextMenus().contextMenu({120, 420}, 0)->actions(), false);
    editor->activation().activate(EditorTool(EditorTool::Kind::multiSelect));
    // The same point now lies on a member of a selection of three, which is what turns the
    // annotation menu into the selection's.
    editor->store().setMultiSelection({ids.begin(), ids.end()});
    walk.walk(QStringLiteral("selection menu"), editor->contextMenus().contextMenu({120, 420}, 0)->actions(), false);

    // The title bar's items as its overflow menu shows them.
    for (const QString& identifier : {EditorToolbar::sidebarItem, EditorToolbar::inspectorItem,
                                      EditorToolbar::saveItem, EditorToolbar::actionsItem}) {
        // Made without a parent, so the test owns the entry and frees it. An entry either opens a
        // submenu, whose items are walked, or is itself the item that sends the command.
        std::unique_ptr<QAction> entry(editor->chromeCommands().toolbarMenuFormItem(identifier, nullptr));
        ASSERT_TRUE(entry) << identifier.toStdString();
        if (entry->menu())
            walk.walk(identifier, entry->menu()->actions(), true);
        else
            walk.check(identifier, entry.get(), true);
    }

    EXPECT_TRUE(walk.failures.isEmpty()) << walk.failures.join(QLatin1Char('\n')).toStdString();
    // The reverse check: a row that no walked item sends fails here. A new command therefore needs
    // an item in one of the menus above, not only a handler.
    for (const CommandTraits& row : CommandTable::all())
        EXPECT_TRUE(walk.reached.count(row.id)) << "no item sends " << row.selector << " " << row.tag << " ("
                                                << int(row.id) << ")";
}

// Each state of the editor is set up in a fresh window; every item of the
// menu bar that the editor answers is then checked as its menu shows it.
// Codes, one per state in the order of the states below: "-" disabled,
// "e" enabled, "v" enabled with a check mark, "c" disabled with a check mark.
TEST(CommandTableValidation, EveryMenuBarItemIsEnabledCheckedAndTitledAsTheEditorStateSays)
{
    // Declared before the windows are made, so it is destroyed after them and the clipboard stays
    // in its care while any state can still write to it.
    const test::KeptClipboard keptClipboard; // some states copy annotations
    using C = CommandId;
    test::TempEnvironment env;
    test::PdfFixtureBuilder pdf;
    test::FixturePage withText;
    withText.lines = {QStringLiteral("Copy me")};
    pdf.addPage(withText);
    pdf.addPages(2);
    const QString path = env.root() + QStringLiteral("/menus.pdf");
    {
        // The inner scope closes the file, which flushes it to disk before the first window opens
        // it by path.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(pdf.build());
    }
    // A copied style is process-wide and outlives windows: have one from the
    // start, so Paste Style depends on the selection alone.
    AnnotationClipboard::shared().copyStyle(AnnotationStyle::capture(commandTableRectangle({0, 0, 10, 10})));

    using Setup = std::function<void(EditorViewController&)>;
    // The name is more than a label for failures: the titles below refer to a state by this text,
    // so renaming one means renaming it there too. An empty setUp leaves the window as it was
    // opened.
    struct State {
        const char* name;
        bool document;
        Setup setUp;
    };
    // The position in this list is the column in the codes below. Adding, removing or moving a
    // state means changing the same column in each row; a wrong number of columns is caught, a
    // wrong order only shows as failed expectations.
    const State states[] = {
        {"no document", false, {}},
        {"document", true, {}},
        {"one selected between two", true,
         [](EditorViewController& e) {
             // The selected rectangle has one below and one above it, so both Bring to Front and
             // Send to Back have something to do. At either end of the stack one of them would
             // have no effect.
             addRectangle(e, {100, 400, 60, 60});
             const QUuid middle = addRectangle(e, {120, 420, 60, 60});
             addRectangle(e, {140, 440, 60, 60});
             e.store().select(middle);
         }},
        {"two locked", true,
         [](EditorViewController& e) {
             // Locked annotations can still be copied, duplicated and unlocked, while Cut, Delete
             // and Paste Style are expected to be off. The toggle's title becomes Unlock.
             multiSelect(e, {addRectangle(e, {100, 400, 40, 40}, true), addRectangle(e, {200, 400, 40, 40}, true)});
         }},
        {"three unlocked", true,
         [](EditorViewController& e) {
             // Three is the number that matters: distributing moves what lies between the outer
             // two, so with fewer there would be nothing to move.
             multiSelect(e, {addRectangle(e, {100, 400, 40, 40}), addRectangle(e, {200, 400, 40, 40}),
                             addRectangle(e, {300, 400, 40, 40})});
         }},
        {"page text and a search", true,
         [](EditorViewController& e) {
             // Tab 2 is the search, so none of the sidebar's checkable items carries the check in
             // this state. The query enables Find Next and Previous, and the selected page text
             // enables Copy and Use Selection for Find.
             e.pages().navigator()->selectTab(2);
             e.pages().navigator()->setSearchText(QStringLiteral("Copy"));
             const PdfPage first = e.document().page(0);
             e.pageView()->setTextSelection(first.selection(0, first.numberOfCharacters()));
         }},
        {"last page, back and forward", true,
         [](EditorViewController& e) {
             // Two jumps and one step back end on the last page with history on both sides. Back
             // and Forward are thus both enabled, while Next Page and Last Page are not.
             e.pageView()->navigator().goToLastPage();
             e.pageView()->navigator().goToPage(1);
             e.pageView()->navigator().goBack();
         }},
        {"fit page", true, [](EditorViewController& e) { e.display()->applyFit(EditorFit::page); }},
        {"zoom 300", true, [](EditorViewController& e) { e.display()->setZoomPercent(300); }},
        {"zoom 50", true, [](EditorViewController& e) { e.display()->setZoomPercent(50); }},
        {"horizontal on sepia", true,
         [](EditorViewController& e) {
             e.display()->applyDisplayDirection(EditorDisplayDirection::horizontal, false);
             e.display()->applyPageTheme(EditorPageTheme::sepia, false);
         }},
        {"book on black", true,
         [](EditorViewController& e) {
             e.display()->applyDisplayDirection(EditorDisplayDirection::book, false);
             e.display()->applyPageTheme(EditorPageTheme::dark, false);
         }},
        {"side panels hidden", true,
         [](EditorViewController& e) {
             e.panels()->setAnnotationListVisible(true);
             e.panels()->setInspectorVisible(false);
             e.panels()->setNavigatorVisible(false);
         }},
        {"list and outline", true,
         [](EditorViewController& e) {
             e.panels()->toggleAnnotationList();
             e.pages().navigator()->selectTab(1);
         }},
        {"a delete undone", true,
         [](EditorViewController& e) {
             // Closing the group after the additions and after each delete keeps them as separate
             // undo steps. The one undo then brings back only the second rectangle, leaving a
             // delete to undo and another to redo, so both titles can be checked. In a single
             // group nothing would be left to undo.
             const QUuid first = addRectangle(e, {100, 400, 40, 40});
             const QUuid second = addRectangle(e, {200, 400, 40, 40});
             // One user operation each.
             e.store().undoManager().closeGroup();
             for (const QUuid& id : {first, second}) {
                 e.edits().deleteAnnotations({*e.store().annotationWithID(id)}, Strings::commonDelete());
                 e.store().undoManager().closeGroup();
             }
             e.activation().undo();
             // Clears the selection so that Cut, Copy and Delete stay disabled and the column
             // shows the effect of the undo alone.
             e.store().select(std::nullopt);
         }},
        {"annotations copied", true,
         [](EditorViewController& e) {
             // The only state that puts annotations on the clipboard. The selection is dropped
             // after copying, which shows that Paste needs no selection.
             e.store().select(addRectangle(e, {100, 400, 40, 40}));
             e.reading().copySelection();
             e.store().select(std::nullopt);
         }},
    };
    // Disabled in the first state, which has no document, and enabled without a check in the 15
    // others.
    constexpr const char* needsDocument = "- e e e e e e e e e e e e e e e";
    struct Row {
        CommandId id;
        const char* codes;
    };
    // Read a row by column: Zoom In has its second "-" in the ninth column, which is "zoom 300",
    // the upper limit. Fit Width starts with "c" because without a document it is disabled but
    // still the current fit, so it keeps its check.
    const Row rows[] = {
        {C::saveDocument, needsDocument},
        {C::saveAsCopy, needsDocument},
        {C::exportFlattened, needsDocument},
        {C::reduceSize, needsDocument},
        {C::password, needsDocument},
        {C::share, needsDocument},
        {C::revealInFileManager, needsDocument},
        {C::pageSetup, needsDocument},
        {C::printDocument, needsDocument},
        {C::undo,                             "- - e e e - - - - - - - - - e e"},
        {C::redo,                             "- - - - - - - - - - - - - - e -"},
        {C::cut,                              "- - e - e - - - - - - - - - - -"},
        {C::copy,                             "- - e e e e - - - - - - - - - -"},
        {C::paste,                            "- - - - - - - - - - - - - - - e"},
        {C::duplicateSelection,               "- - e e e - - - - - - - - - - -"},
        {C::deleteSelection,                  "- - e - e - - - - - - - - - - -"},
        {C::selectAll,                        "- - e e e - - - - - - - - - e e"},
        {C::copyAnnotationStyle,              "- - e - - - - - - - - - - - - -"},
        {C::pasteAnnotationStyle,             "- - e - e - - - - - - - - - - -"},
        {C::alignLeft,                        "- - - - e - - - - - - - - - - -"},
        {C::alignCenterH,                     "- - - - e - - - - - - - - - - -"},
        {C::alignRight,                       "- - - - e - - - - - - - - - - -"},
        {C::alignTop,                         "- - - - e - - - - - - - - - - -"},
        {C::alignCenterV,                     "- - - - e - - - - - - - - - - -"},
        {C::alignBottom,                      "- - - - e - - - - - - - - - - -"},
        {C::distributeHorizontally,           "- - - - e - - - - - - - - - - -"},
        {C::distributeVertically,             "- - - - e - - - - - - - - - - -"},
        {C::bringToFront,                     "- - e - - - - - - - - - - - - -"},
        {C::sendToBack,                       "- - e - - - - - - - - - - - - -"},
        {C::toggleLock,                       "- - e e e - - - - - - - - - - -"},
        {C::saveAnnotationAsImage,            "- - e e e - - - - - - - - - - -"},
        {C::findShow, needsDocument},
        {C::findNext,                         "- - - - - e - - - - - - - - - -"},
        {C::findPrevious,                     "- - - - - e - - - - - - - - - -"},
        {C::findUseSelection,                 "- - - - - e - - - - - - - - - -"},
        {C::toggleSidebar,                    "e e e e e e e e e e e e e e e e"},
        {C::toggleInspector,                  "e e e e e e e e e e e e e e e e"},
        {C::showThumbnails,                   "v v v v v e v v v v v v e e v v"},
        {C::showOutline,                      "e e e e e e e e e e e e e v e e"},
        {C::annotationList,                   "- e e e e e e e e e e e e v e e"},
        {C::zoomIn,                           "- e e e e e e e - e e e e e e e"},
        {C::zoomOut,                          "- e e e e e e e e - e e e e e e"},
        {C::fitWidth,                         "c v v v v v v e e e v v v v v v"},
        {C::fitPage,                          "- e e e e e e v e e e e e e e e"},
        {C::scrollVertical,                   "v v v v v v v v v v e e v v v v"},
        {C::scrollHorizontal,                 "e e e e e e e e e e v e e e e e"},
        {C::scrollBook,                       "e e e e e e e e e e e v e e e e"},
        {C::themeWhite,                       "v v v v v v v v v v e e v v v v"},
        {C::themeSepia,                       "e e e e e e e e e e v e e e e e"},
        {C::themeBlack,                       "e e e e e e e e e e e v e e e e"},
        {C::displayOptions, needsDocument},
        {C::goBack,                           "- - - - - - e - - - - - - - - -"},
        {C::goForward,                        "- - - - - - e - - - - - - - - -"},
        {C::previousPage,                     "- - - - - - e - - - - - - - - -"},
        {C::nextPage,                         "- e e e e e - e e e e e e e e e"},
        {C::firstPage,                        "- - - - - - e - - - - - - - - -"},
        {C::lastPage,                         "- e e e e e - e e e e e e e e e"},
        {C::goToPage, needsDocument},
        {C::pageManager, needsDocument},
        {C::allTools, needsDocument},
    };
    // Titles that validation sets; a state not named keeps the first line's.
    struct Title {
        // Null means the line holds for any state; otherwise the text must equal a state's name.
        const char* state;
        CommandId id;
        const char* title;
    };
    const Title titles[] = {
        {nullptr, C::undo, "Undo"},
        {"a delete undone", C::undo, "Undo Delete"},
        {nullptr, C::redo, "Redo"},
        {"a delete undone", C::redo, "Redo Delete"},
        {nullptr, C::toggleLock, "Lock"},
        {"two locked", C::toggleLock, "Unlock"},
        {nullptr, C::toggleSidebar, "Hide Sidebar"},
        {"side panels hidden", C::toggleSidebar, "Show Sidebar"},
        {nullptr, C::toggleInspector, "Hide Properties"},
        {"side panels hidden", C::toggleInspector, "Show Properties"},
    };
    // The last matching line wins, so the general line of a command has to come before those for
    // single states: in "two locked", Lock is found first and then replaced by Unlock. A command
    // with no line at all is expected to show its title from the table.
    auto expectedTitle = [&](const char* state, CommandId id) {
        QString title;
        for (const Title& t : titles) {
            if (t.id == id && (!t.state || qstrcmp(t.state, state) == 0))
                title = QString::fromUtf8(t.title);
        }
        return title.isEmpty() ? CommandTable::traits(id).title() : title;
    };

    // Every command of the editor that a menu bar item sends has its row;
    // the tool items are checked below.
    std::map<CommandId, QString> codesOf;
    // The spaces only align the columns for reading. Without them the character at index s is the
    // code of state s.
    for (const Row& row : rows)
        codesOf[row.id] = QString::fromLatin1(row.codes).remove(QLatin1Char(' '));
    // Makes a new editor command fail here until it gets a row of codes, instead of going
    // unchecked. Rows without a selector are left out, and selectTool has the separate check at
    // the end.
    for (const CommandTraits& row : CommandTable::all()) {
        if (row.target == CommandTarget::editor && *row.selector && row.id != C::selectTool) {
            EXPECT_TRUE(codesOf.count(row.id)) << "no expectations for " << row.selector << " " << row.tag;
        }
    }

    for (size_t s = 0; s < std::size(states); ++s) {
        const State& state = states[s];
        SCOPED_TRACE(state.name);
        // The clipboard is shared by the whole process, so annotations copied in one state would
        // enable Paste in the next. It is emptied before the window is made.
        QGuiApplication::clipboard()->clear();
        MenuBarEditor w(state.document ? path : QString());
        // Calling an empty std::function throws, and the first two states have none.
        if (state.setUp)
            state.setUp(*w.editor);
        // Lets events queued by the setup run before the menus are validated, so the items reflect
        // the state after it has settled.
        QCoreApplication::processEvents();
        w.validateAll();
        for (const auto& [id, codes] : codesOf) {
            const CommandTraits& row = CommandTable::traits(id);
            // Checked before indexing, since a row with a missing column would otherwise be read
            // past its end in the last state.
            ASSERT_EQ(codes.size(), qsizetype(std::size(states))) << row.selector << " " << row.tag;
            QAction* item = MainMenu::findAction(w.bar, id);
            ASSERT_NE(item, nullptr) << row.selector << " " << row.tag;
            const QChar code = codes[qsizetype(s)];
            EXPECT_EQ(item->isEnabled(), code == u'e' || code == u'v') << row.selector << " " << row.tag;
            EXPECT_EQ(item->isChecked(), code == u'v' || code == u'c') << row.selector << " " << row.tag;
            // Menu text treats an ampersand as a mnemonic mark, so the expected title gets the
            // same escaping before the two are compared.
            EXPECT_EQ(item->text().toStdString(), mnemonicSafe(expectedTitle(state.name, id)).toStdString())
                << row.selector << " " << row.tag;
        }
    }

    // The Tools menu: the current tool's items carry the check, a tool that
    // only runs a command never does; without a document none is enabled.
    using K = EditorTool::Kind;
    // Choosing one of these kinds leaves no check in the menu, not even on its own item. A new
    // tool that acts at once instead of staying current has to be added here.
    const std::set<K> runsACommand{K::image,     K::stampPicker, K::sticker, K::signature,   K::audio,
                                   K::fileAttach, K::password,   K::chart,   K::measureScale, K::fillDate};
    {
        MenuBarEditor none{QString()};
        none.validateAll();
        for (QAction* item : none.toolItems())
            EXPECT_FALSE(item->isEnabled()) << item->text().toStdString();
    }
    MenuBarEditor w(path);
    // The tools that open a sheet or place a box do nothing here.
    EditorToolActivation* activation = &w.editor->activation();
    // Null for receiver and slot removes whatever is connected to these signals. One window serves
    // the whole loop, so a sheet opened by one tool would be in the way of those that follow.
    for (auto wanted : {&EditorToolActivation::measureScaleWanted, &EditorToolActivation::chartEditorWanted,
                        &EditorToolActivation::dateInsertWanted})
        QObject::disconnect(activation, wanted, nullptr, nullptr);
    const std::vector<QAction*> items = w.toolItems();
    ASSERT_FALSE(items.empty());
    for (QAction* chosen : items) {
        const EditorTool tool = CommandMenuItems::menuCommandOf(chosen)->toolBox->tool;
        SCOPED_TRACE(chosen->text().toStdString());
        // From a current tool that shows no check (the image tool runs a command).
        w.editor->activation().activate(EditorTool(K::image));
        // Going through the image tool first makes each choice a real change of tool, even when
        // the wanted tool was already current from the previous round.
        w.editor->activation().activate(tool);
        w.validateAll();
        for (QAction* item : items) {
            const EditorTool itemTool = CommandMenuItems::menuCommandOf(item)->toolBox->tool;
            EXPECT_TRUE(item->isEnabled()) << item->text().toStdString();
            // Each choice is compared with the full list, so a check left behind on the previous
            // tool fails as well as a missing one. Items match by the whole tool, while the
            // exception goes by its kind alone.
            EXPECT_EQ(item->isChecked(), itemTool == tool && !runsACommand.count(tool.kind))
                << item->text().toStdString();
        }
    }
    // An item that carries no tool chooses none.
    MenuCommand bare = MenuCommand::of(C::selectTool);
    EXPECT_FALSE(w.editor->validateMenuCommand(bare));
}
