// The editor's title-bar row: its items, labels and overflow-menu forms, how
// it narrows (tab labels, name cap, overflow), and what its buttons do; on the
// chrome's commands built from their pieces. The window tests at the end
// check what reaches the row from the rest of the editor: the edited mark,
// the chosen tab, the file's name and Undo.
#include "editor/EditorChrome.h"
#include "editor/EditorChromeCommands.h"
#include "editor/EditorDocumentLoader.h"
#include "editor/EditorEditCommands.h"
#include "editor/EditorFreeTextController.h"
#include "editor/EditorPagesController.h"
#include "editor/EditorReadingCommands.h"
#include "editor/EditorSaveController.h"
#include "editor/EditorSidePanels.h"
#include "editor/EditorToolbar.h"
#include "editor/EditorViewController.h"
#include "editor/EditorToolActivation.h"
#include "pages/EditorNavigatorViewController.h"
#include "app/WelcomeDocument.h"
#include "design/CategoryTabsView.h"
#include "design/ChromeIconButton.h"
#include "design/ChromeSaveButton.h"
#include "design/DocumentStatusView.h"
#include "model/AnnotationStore.h"
#include "model/ShapeAnnotation.h"
#include "platform/core/Settings.h"
#include "platform/pdf/PdfDocument.h"

#include "editor/ChromeCommandsPieces.h"
#include "editor/WindowEditMarks.h"
#include "support/PdfFixtureBuilder.h"
#include "support/ScriptedSavePrompts.h"
#include "support/TempEnvironment.h"

#include <QApplication>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>

#include <gtest/gtest.h>

#include <memory>

using namespace davu;
using Mode = CategoryTabsView::LabelMode;

namespace {
// Opens a shown 1200 by 700 window on the built-in welcome document. The path only gives the
// document a file URL, set before loading; the content comes from memory either way. Without a
// path the window has no file.
std::unique_ptr<EditorViewController> toolbarEditor(const QString& path = {})
{
    auto editor = std::make_unique<EditorViewController>();
    editor->loader().setPendingDocument(PdfDocument::openData(WelcomeDocument::pdfData()).value());
    if (!path.isEmpty())
        editor->setPdfFileURL(path);
    editor->loader().loadPendingDocument();
    editor->resize(1200, 700);
    editor->show();
    // Lets the posted show and layout events run, so callers can read real widths at once.
    QCoreApplication::processEvents();
    return editor;
}

// Changes the width only and runs the pending layout, so the row has settled when this returns.
void toolbarResize(EditorViewController& editor, int width)
{
    editor.resize(width, 700);
    QCoreApplication::processEvents();
}

// A title as the menu shows it: "&&" is one ampersand, a lone "&" marks a mnemonic.
QString toolbarShownTitle(const QString& text)
{
    QString shown;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // On an ampersand the index moves on and the next character is kept, whatever it is: "Fill
        // && Sign" gives "Fill & Sign" and "&Undo" gives "Undo". An ampersand at the very end has
        // nothing after it and is dropped.
        if (text[i] == u'&' && ++i == text.size())
            break;
        shown += text[i];
    }
    return shown;
}

// Separators are listed as "-", so a comparison covers the grouping of a menu as well as its
// entries.
std::vector<QString> toolbarMenuTitles(const QMenu& menu)
{
    std::vector<QString> titles;
    for (QAction* action : menu.actions())
        titles.push_back(action->isSeparator() ? QStringLiteral("-") : toolbarShownTitle(action->text()));
    return titles;
}

// Returns the first entry whose shown title matches, or null when there is none.
QAction* toolbarMenuAction(const QMenu& menu, const QString& title)
{
    for (QAction* action : menu.actions()) {
        if (toolbarShownTitle(action->text()) == title)
            return action;
    }
    return nullptr;
}
} // namespace

// Asks for the label, priority, view and overflow form of each item by its identifier, then checks
// that the document item's label follows the document's name.
TEST(EditorToolbarTest, ItemsLabelsPrioritiesAndMenuForms)
{
    test::ShownChromeCommands run;
    EXPECT_EQ(EditorToolbar::itemIdentifiers(),
              (QStringList{"vexa.editor.sidebar", "vexa.editor.document", EditorToolbar::flexibleSpace,
                           "vexa.editor.tabs", EditorToolbar::flexibleSpace, "vexa.editor.history",
                           "vexa.editor.actions", "vexa.editor.save", "vexa.editor.inspector"}));
    struct Case {
        const char* identifier;
        const char* label;
        // The two items with 1000, the tabs and Save, are the ones that stay in the row however
        // narrow it gets; the others have 0 and can overflow.
        int priority;
        std::optional<QString> form;       // the overflow entry's title
        std::vector<QString> formSubmenu;  // its submenu, when it has one
    };
    // The overflow form of More starts with Search, while the menu popped by the More button
    // starts with Go to Page.
    const std::vector<QString> more{"Search", "Go to Page", "-", "Save a Copy", "Share", "Export Flattened",
                                    "Reduce File Size", "Print…", "-", "Protect", "Annotation List"};
    // The last row is an unknown identifier: it must give an empty label, priority 0, no view and
    // no form, not a failure.
    const Case cases[] = {
        {"vexa.editor.sidebar", "Show/Hide Sidebar", 0, "Show/Hide Sidebar", {}},
        // No file: the chip and its label say "Document"; no menu form.
        {"vexa.editor.document", "Document", 0, std::nullopt, {}},
        {"vexa.editor.tabs", "All tools", 1000, "All tools",
         {"Annotate", "Markup", "Draw", "Insert", "Chart", "Measure", "Fill & Sign", "Edit"}},
        {"vexa.editor.history", "Undo", 0, "Undo", {"Undo", "Redo"}},
        {"vexa.editor.actions", "More", 0, "More", more},
        {"vexa.editor.save", "Save", 1000, "Save", {}},
        {"vexa.editor.inspector", "Show/Hide Properties", 0, "Show/Hide Properties", {}},
        {"something else", "", 0, std::nullopt, {}},
    };
    QObject owner;
    for (const Case& c : cases) {
        const QString id = QString::fromLatin1(c.identifier);
        SCOPED_TRACE(c.identifier);
        EXPECT_EQ(run.chromeCommands->toolbarItemLabel(id), QString::fromUtf8(c.label));
        EXPECT_EQ(EditorToolbar::visibilityPriority(id), c.priority);
        EXPECT_EQ(run.chrome->toolbar()->itemView(id) != nullptr, id.startsWith(QLatin1String("vexa.")));
        QAction* form = run.chromeCommands->toolbarMenuFormItem(id, &owner);
        // Compares presence in both directions, so a form that should not exist fails just like a
        // missing one.
        ASSERT_EQ(form != nullptr, c.form.has_value());
        if (!form)
            continue;
        EXPECT_EQ(form->text(), *c.form);
        // An entry without a submenu has to be usable itself, so it must be enabled and carry no
        // menu.
        if (c.formSubmenu.empty()) {
            EXPECT_EQ(form->menu(), nullptr);
            EXPECT_TRUE(form->isEnabled());
        } else {
            ASSERT_NE(form->menu(), nullptr);
            EXPECT_EQ(toolbarMenuTitles(*form->menu()), c.formSubmenu);
        }
    }
    EXPECT_EQ(run.chrome->docStatusView()->toolTip(), QStringLiteral("Document"));
    run.chrome->setDocumentName(QStringLiteral("Budget 2026.pdf"));
    // The label is worked out from the current name on each request, so it changes from "Document"
    // without the row being rebuilt.
    EXPECT_EQ(run.chromeCommands->toolbarItemLabel(EditorToolbar::documentItem), QStringLiteral("Budget 2026.pdf"));
}

// Narrows the window step by step and keeps only the changes of state, so the test fixes the order
// of the steps but not the widths at which they happen.
TEST(EditorToolbarTest, NarrowingStepsTabLabelsDownAndCapsTheNameLast)
{
    test::ShownChromeCommands run;
    run.chrome->setDocumentName(QStringLiteral("a rather long document name for a chip.pdf"));
    CategoryTabsView* tabs = run.chrome->tabsView();
    DocumentStatusView* chip = run.chrome->docStatusView();
    std::vector<std::pair<Mode, double>> seen;
    for (int width = 2400; width >= 700; width -= 20) {
        run.resize(width);
        const std::pair<Mode, double> now{tabs->labelMode(), chip->nameMaxWidth()};
        // Only a change from the last pair is added. Flickering back to an earlier state at some
        // width would add an extra entry and fail the comparison.
        if (seen.empty() || seen.back() != now)
            seen.push_back(now);
    }
    // Labels shrink to the selected tab while the name may still take 220; the cap drops to 110
    // only once no labels are left. There is no pair of no labels with 220, because at steps of 20
    // both changes show up together.
    const std::vector<std::pair<Mode, double>> expected{
        {Mode::all, 220}, {Mode::selectedOnly, 220}, {Mode::none, 110}};
    EXPECT_EQ(seen, expected);

    // Widening again steps back up.
    run.resize(2400);
    // The state follows from the width alone: after being narrowed to 700 the row must return
    // fully to its widest form.
    EXPECT_EQ(tabs->labelMode(), Mode::all);
    EXPECT_EQ(chip->nameMaxWidth(), 220);
}

TEST(EditorToolbarTest, StandardItemsOverflowFromTheTrailingEndBeforeSaveAndTabs)
{
    test::ShownChromeCommands run;
    EditorToolbar* bar = run.chrome->toolbar();
    // The order in which items give way, first to last. It differs from the row order: the
    // inspector goes first and the sidebar toggle last.
    const QStringList leaveOrder{EditorToolbar::inspectorItem, EditorToolbar::actionsItem, EditorToolbar::historyItem,
                                 EditorToolbar::documentItem, EditorToolbar::sidebarItem};
    run.resize(1200);
    EXPECT_TRUE(bar->overflowedItems().isEmpty());
    EXPECT_FALSE(bar->overflowButton()->isVisible());
    int deepest = 0;
    // The row alone, narrower than the window may become.
    for (int width = 1200; width >= 200; width -= 10) {
        bar->resize(width, bar->height());
        // Lays the row out by hand, so that the overflow list and the visibility read next belong
        // to this width.
        bar->layoutItems();
        const QStringList overflowed = bar->overflowedItems();
        SCOPED_TRACE(width);
        EXPECT_FALSE(overflowed.contains(EditorToolbar::saveItem));
        EXPECT_FALSE(overflowed.contains(EditorToolbar::tabsItem));
        // With n items gone, each must be among the first n of the order. With two gone, the
        // inspector (0) and actions (1) pass, but history (2) would fail because 2 is not less
        // than 2.
        for (const QString& id : overflowed)
            EXPECT_LT(leaveOrder.indexOf(id), overflowed.size()) << "leaves only after those before it: " << id.toStdString();
        for (const QString& id : leaveOrder)
            EXPECT_EQ(bar->itemView(id)->isVisible(), !overflowed.contains(id)) << id.toStdString();
        // The overflow button is there exactly while something has overflowed, so it takes no room
        // in a wide row.
        EXPECT_EQ(bar->overflowButton()->isVisible(), !overflowed.isEmpty());
        deepest = std::max(deepest, int(overflowed.size()));
    }
    // All five items that can leave have done so by width 200, which shows that the loop went
    // through every step of the order.
    EXPECT_EQ(deepest, 5);

    // The overflow menu offers their forms in row order: no form for the chip.
    std::unique_ptr<QMenu> menu = bar->makeOverflowMenu();
    // Relies on the row still being at the loop's last width: five items have overflowed, but only
    // four entries appear.
    EXPECT_EQ(toolbarMenuTitles(*menu), (std::vector<QString>{"Show/Hide Sidebar", "Undo", "More",
                                                              "Show/Hide Properties"}));
    // Its All-tools form is there only when the tabs overflow, which they never do;
    // the tab entries of the form choose a tab as the tabs would.
    QObject owner;
    QAction* tabsForm = run.chromeCommands->toolbarMenuFormItem(EditorToolbar::tabsItem, &owner);
    // Triggers the entry directly, without showing the menu. The helper matches the shown title,
    // so a missing Markup entry would give null here.
    toolbarMenuAction(*tabsForm->menu(), QStringLiteral("Markup"))->trigger();
    EXPECT_EQ(run.tabsChosen, std::vector<EditorTab>{EditorTab::markup});
}

// The row's toggles and search reach the panels and the pages controller's
// navigator through the registry; More pops its menu under the button.
TEST(EditorToolbarTest, ButtonsToggleThePanelsSearchAndPopTheMoreMenu)
{
    test::ShownChromeCommands run;
    run.open(QStringLiteral("a.pdf"), test::PdfFixtureBuilder().addPages(2).build());
    EditorPagesController pages(run.session, &run.pageView, run.panels, &run.host);
    pages.buildNavigator();
    EditorEditCommands edits(run.session, run.toolState, run.pageView);
    EditorReadingCommands reading(run.pageView, edits);
    // The buttons act through the registry, so the pages controller's commands have to be
    // registered before the first click.
    pages.registerCommands(run.commands, reading);
    EditorToolbar* bar = run.chrome->toolbar();
    EditorSidePanels* panels = run.panels;
    const QString key = QString::fromLatin1(EditorSidePanels::inspectorVisibleKey);
    // Settings are shared by the whole process; a value left from elsewhere would spoil the check
    // that the navigator toggle stores nothing.
    Settings::shared().remove(key);

    const bool navigator = panels->navigatorVisible();
    bar->navigatorToggle()->click();
    EXPECT_EQ(panels->navigatorVisible(), !navigator);
    EXPECT_FALSE(Settings::shared().boolean(key).has_value()) << "the navigator toggle stores nothing";

    // Two clicks cover both hiding and showing, and leave the inspector as it was. A setting that
    // was never stored is an empty optional, which equals neither true nor false, so it fails the
    // comparison.
    for (int i = 0; i < 2; ++i) {
        const bool before = panels->inspectorVisible();
        bar->inspectorToggle()->click();
        EXPECT_EQ(panels->inspectorVisible(), !before);
        EXPECT_EQ(Settings::shared().boolean(key), !before) << "every click stores the new visibility";
    }

    // Hidden first, so that its being visible afterwards can only come from the search button.
    panels->setNavigatorVisible(false);
    bar->searchButton()->click();
    EXPECT_TRUE(panels->navigatorVisible());
    ASSERT_TRUE(pages.navigator());
    EXPECT_EQ(pages.navigator()->currentTab(), EditorNavigatorViewController::searchTab);

    ChromeIconButton* more = bar->moreButton();
    // The click returns with the menu still open, so the menu is shown without blocking and can be
    // examined right away.
    more->click();
    QMenu* menu = run.chromeCommands->moreMenu();
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(menu->isVisible());
    // The expected place is 4 pixels below the button's lower edge, in screen coordinates. Only
    // the vertical position is compared.
    EXPECT_EQ(menu->pos().y(), more->mapToGlobal(QPoint(0, more->height() + 4)).y()) << "just under the button";
    EXPECT_EQ(toolbarMenuTitles(*menu).front(), QStringLiteral("Go to Page"));
    // An open popup holds the mouse and keyboard, so it is closed before the test ends.
    menu->close();
}

TEST(EditorToolbarTest, SaveButtonSavesTheEditedDocument)
{
    test::ShownChromeCommands run;
    const QString path = run.open(QStringLiteral("saved.pdf"), WelcomeDocument::pdfData());
    EditorSaveController save(run.session);
    test::scriptSavePrompts(save);
    test::answerSaveAsTheWindowDoes(run.session, run.loader, save);
    // Has to be in place before the shape is added below, since this is what turns a store change
    // into hasEdits for pieces built without the window.
    test::markStoreEditsAsTheWindowDoes(run.session, run.loader);
    save.registerCommands(run.commands, &run.host);
    ShapeAnnotation shape;
    static_cast<AnnotationBase&>(shape) = AnnotationBase::fresh(0, QRectF(10, 10, 50, 50));
    run.store().addAnnotation(shape);
    // Without an edit beforehand, the check after the click would hold even if nothing had been
    // saved.
    ASSERT_TRUE(run.session.hasEdits);
    // Taken after opening and before saving, so a different size afterwards shows that the file on
    // disk was rewritten.
    const qint64 before = QFileInfo(path).size();

    run.chrome->saveButton()->click();
    EXPECT_FALSE(run.session.hasEdits);
    EXPECT_NE(QFileInfo(path).size(), before) << "the annotation written into the file";
}

// What reaches the row from the rest of the window.

// The chip grows from "Saved" to "Unsaved" when the first change comes,
// whichever tab is showing, without waiting for the window to change size.
TEST(EditorToolbarTest, TheDocumentChipShowsUnsavedWhole)
{
    test::TempEnvironment env;
    for (EditorTab tab : {EditorTab::annotate, EditorTab::insert, EditorTab::edit}) {
        SCOPED_TRACE(editorTabTitle(tab).toStdString());
        // A new window for each tab, so that the chip starts out without edits each time.
        auto editor = toolbarEditor(env.documents() + QStringLiteral("/a.pdf"));
        editor->activation().chooseTab(tab);
        QCoreApplication::processEvents();
        DocumentStatusView* chip = editor->chrome()->docStatusView();
        ShapeAnnotation box;
        static_cast<AnnotationBase&>(box) = AnnotationBase::fresh(0, QRectF(100, 100, 40, 40));
        editor->store().addAnnotations({AnyAnnotation(box)});
        // Runs the layout that the longer text asks for. The window is deliberately not resized,
        // as a resize would lay the row out anyway and hide a chip left too narrow.
        QCoreApplication::processEvents();
        ASSERT_EQ(chip->statusLabel()->text(), QStringLiteral("Unsaved"));
        // Both widths matter: the chip can be wide enough as a whole while the label inside it is
        // still cut short.
        EXPECT_GE(chip->width(), chip->sizeHint().width());
        EXPECT_GE(chip->statusLabel()->width(), chip->statusLabel()->naturalWidth());
    }
}

TEST(EditorToolbarTest, WithOnlyTheSelectedLabelChangingTabsMovesIt)
{
    test::TempEnvironment env;
    auto editor = toolbarEditor();
    CategoryTabsView* tabs = editor->chrome()->tabsView();
    // Searches downwards for the first width that shows only the selected label, as the exact
    // width depends on fonts and style; the assertion after the loop catches the case where none
    // is found.
    for (int width = 2400; width >= 700 && tabs->labelMode() != Mode::selectedOnly; width -= 20)
        toolbarResize(*editor, width);
    ASSERT_EQ(tabs->labelMode(), Mode::selectedOnly);
    // Gives the tab change a tool to end, so that finding select afterwards means something.
    editor->activation().activate(EditorTool(EditorTool::Kind::pen));
    editor->chromeCommands().selectCategoryTab(EditorTab::draw);
    // Button positions are compared with the enumerator's value, so the buttons must be in the
    // order of EditorTab. Only Draw may keep its label.
    for (size_t i = 0; i < tabs->buttons().size(); ++i)
        EXPECT_EQ(tabs->buttons()[i]->compact(), i != size_t(EditorTab::draw)) << i;
    EXPECT_TRUE(editor->activation().currentTool() == EditorTool(EditorTool::Kind::select))
        << "a tab change ends the tool";

    // The chip names the file the window shows, and follows it to a new one.
    editor->setPdfFileURL(env.documents() + QStringLiteral("/Budget 2026.pdf"));
    EXPECT_EQ(editor->chromeCommands().toolbarItemLabel(EditorToolbar::documentItem),
              QStringLiteral("Budget 2026.pdf"));
}

TEST(EditorToolbarTest, UndoButtonUndoesTheStoreEvenWhileAFieldHasTheFocus)
{
    test::TempEnvironment env;
    auto editor = toolbarEditor();
    auto* field = new QLineEdit(editor.get());
    field->show();
    ShapeAnnotation shape;
    static_cast<AnnotationBase&>(shape) = AnnotationBase::fresh(0, QRectF(10, 10, 50, 50));
    editor->store().addAnnotation(shape);
    // A widget gets keyboard focus only in the active window, so the window is made active before
    // the field asks for it.
    QApplication::setActiveWindow(editor.get());
    field->setFocus();
    // The inserted text goes into the line edit's own undo history, giving the click two
    // candidates to undo: this text and the shape in the store.
    field->insert(QStringLiteral("typed"));
    editor->chrome()->undoButton()->click();
    EXPECT_TRUE(editor->store().annotations().empty());
    EXPECT_EQ(field->text(), QStringLiteral("typed")) << "the field's own typing stays";

    // An open text box is ended first.
    editor->store().addAnnotation(shape);
    editor->freeText().openFreeTextEditor(std::nullopt, QPointF(100, 100), 0);
    ASSERT_NE(editor->freeText().freeTextEditor(), nullptr);
    // One click has to do both jobs: end the open box and undo the shape. The store is empty
    // afterwards only if the untouched box added no annotation of its own.
    editor->chrome()->undoButton()->click();
    // Runs pending events before looking, so a text box whose closing is finished from the event
    // loop counts as closed.
    QCoreApplication::processEvents();
    EXPECT_EQ(editor->freeText().freeTextEditor(), nullptr);
    EXPECT_TRUE(editor->store().annotations().empty());
}
