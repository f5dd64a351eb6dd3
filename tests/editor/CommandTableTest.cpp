// The command table against the menus built from it: every item of the menu
// bar, the More menu, the context menus and the title bar's menu forms sends
// a command someone answers, every row is reached by some item, and a
// selector with its tag names one row.
#include "editor/CommandMenuItems.h"
#include "editor/CommandTable.h"
#include "editor/EditorChromeCommands.h"
#include "editor/EditorContextMenus.h"
#include "editor/EditorMenuCommands.h"
#include "editor/EditorToolbar.h"
#include "editor/EditorViewController.h"
#include "editor/EditorToolActivation.h"
#include "app/MainMenu.h"
#include "model/AnnotationStore.h"
#include "model/ShapeAnnotation.h"
#include "strings/Strings.h"

#include "editor/ShownEditor.h"
#include "support/PdfFixtureBuilder.h"
#include "support/TempEnvironment.h"

#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>

#include <gtest/gtest.h>

#include <set>

using namespace davu;

namespace {

AnyAnnotation commandTableRectangle(QRectF bounds)
{
    ShapeAnnotation shape;
    static_cast<AnnotationBase&>(shape) = AnnotationBase::fresh(0, bounds);
    shape.shapeType = ShapeType::rectangle;
    return AnyAnnotation(shape);
}

struct MenuWalk {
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
                if (skip.isEmpty() || sub->title() != skip)
                    walk(where + QStringLiteral(" > ") + sub->title(), sub->actions(), everyItemACommand, skip);
                continue;
            }
            check(where + QStringLiteral(" > ") + item->text(), item, everyItemACommand);
        }
    }

    void check(const QString& where, const QAction* item, bool mustHaveCommand)
    {
        const std::optional<CommandId> id = CommandMenuItems::commandOfItem(item);
        if (!id) {
            if (mustHaveCommand)
                failures << where + QStringLiteral(": sends no command");
            return;
        }
        reached.insert(*id);
        const CommandTraits& row = CommandTable::traits(*id);
        if (row.target == CommandTarget::editor && !EditorMenuCommands::answersCommand(*id))
            failures << where + QStringLiteral(": the editor has no handler for ") + QLatin1String(row.selector);
    }
};

class CommandTableTest : public ::testing::Test, public test::ShownEditor {
protected:
    test::TempEnvironment env;

    void SetUp() override
    {
        test::PdfFixtureBuilder pdf;
        pdf.addPage({});
        open(env.root() + QStringLiteral("/commands.pdf"), pdf.build());
    }
};

} // namespace

TEST(CommandTableRows, ASelectorAndTagNameOneRowAndTheEditorAnswersItsOwn)
{
    for (const CommandTraits& row : CommandTable::all()) {
        SCOPED_TRACE(row.selector);
        EXPECT_EQ(&CommandTable::traits(row.id), &row) << "rows in CommandId order";
        if (*row.selector) {
            EXPECT_EQ(CommandTable::find(QString::fromLatin1(row.selector), row.tag), row.id) << row.tag;
        }
        // Window and application commands are the menu bar's and the
        // delegate's; the editor answers exactly its own.
        EXPECT_EQ(EditorMenuCommands::answersCommand(row.id), row.target == CommandTarget::editor);
    }
    struct Unknown {
        const char* selector;
        int tag;
    };
    for (const Unknown& u : {Unknown{"hide:", 0}, Unknown{"alignAnnotations:", 9},
                             Unknown{"performFindPanelAction:", 0}, Unknown{"", 0}, Unknown{"saveDocument", 0}}) {
        EXPECT_EQ(CommandTable::find(QString::fromLatin1(u.selector), u.tag), std::nullopt) << u.selector;
        MenuCommand command{QString::fromLatin1(u.selector), u.tag};
        EditorViewController editor;
        EXPECT_FALSE(editor.validateMenuCommand(command)) << u.selector;
        EXPECT_FALSE(editor.performMenuCommand(command)) << u.selector;
    }
}

TEST_F(CommandTableTest, EveryMenuItemSendsACommandThatIsAnsweredAndEveryCommandHasAnItem)
{
    MenuWalk walk;

    QMainWindow window;
    QMenuBar* bar = MainMenu::makeMainMenu(&window, nullptr);
    // Open Recent lists files, not commands.
    walk.walk(QStringLiteral("menu bar"), bar->actions(), true, Strings::menuOpenRecent());
    walk.walk(QStringLiteral("More"), editor->chromeCommands().makeMoreMenu()->actions(), true);

    // The page's menu, one annotation's and a selection of three; their
    // "Add … Here" and primary items are the editor's own closures.
    walk.walk(QStringLiteral("page menu"), editor->contextMenus().contextMenu({400, 600}, 0)->actions(), false);
    std::vector<QUuid> ids;
    for (int i = 0; i < 3; ++i) {
        const AnyAnnotation box = commandTableRectangle({100.0 + 60 * i, 400, 40, 40});
        editor->store().addAnnotations({box});
        ids.push_back(box.id());
    }
    walk.walk(QStringLiteral("annotation menu"), editor->contextMenus().contextMenu({120, 420}, 0)->actions(), false);
    editor->activation().activate(EditorTool(EditorTool::Kind::multiSelect));
    editor->store().setMultiSelection({ids.begin(), ids.end()});
    walk.walk(QStringLiteral("selection menu"), editor->contextMenus().contextMenu({120, 420}, 0)->actions(), false);

    // The title bar's items as its overflow menu shows them.
    for (const QString& identifier : {EditorToolbar::sidebarItem, EditorToolbar::inspectorItem,
                                      EditorToolbar::saveItem, EditorToolbar::actionsItem}) {
        std::unique_ptr<QAction> entry(editor->chromeCommands().toolbarMenuFormItem(identifier, nullptr));
        ASSERT_TRUE(entry) << identifier.toStdString();
        if (entry->menu())
            walk.walk(identifier, entry->menu()->actions(), true);
        else
            walk.check(identifier, entry.get(), true);
    }

    EXPECT_TRUE(walk.failures.isEmpty()) << walk.failures.join(QLatin1Char('\n')).toStdString();
    for (const CommandTraits& row : CommandTable::all())
        EXPECT_TRUE(walk.reached.count(row.id)) << "no item sends " << row.selector << " " << row.tag << " ("
                                                << int(row.id) << ")";
}
