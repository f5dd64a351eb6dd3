/*
 * Answers menu commands by looking up the action name in one table of handler pairs. The check
 * half says whether an item is enabled and may write its title or check mark into the command; the
 * run half carries the command out. Both halves read the editor's present state on each call and
 * keep none of their own. Performing does not repeat the check, so run halves that depend on a
 * tag, a hook or a selection test it again themselves. Commands that change annotations first have
 * an open free-text box finished, so that they work on stored data.
 */
#include "app/EditorViewController.h"

#include "app/EditorChrome.h"
#include "app/EditorSaveController.h"
#include "design/EditorToolStripView.h"
#include "app/EditorSidePanels.h"
#include "pages/EditorNavigatorViewController.h"
#include "model/AnnotationStore.h"
#include "platform/ui/PageView.h"

#include "model/AnnotationClipboard.h"
#include "platform/ui/FileManagerReveal.h"
#include "strings/Strings.h"

#include <QApplication>
#include <QSet>
#include <QHash>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextDocument>
#include <QTextEdit>

#include <functional>

namespace davu {

namespace {
// The focused text field's own undo, when one has the focus.
struct TextUndo {
    // Becomes null if the field is destroyed. The casts below then all fail, so both queries
    // answer false and undo and redo do nothing.
    QPointer<QWidget> widget;
    // QPlainTextEdit does not derive from QTextEdit, so it needs a cast of its own. A line edit
    // answers for itself, while the two text editors keep their history in their QTextDocument.
    bool canUndo() const
    {
        if (auto* line = qobject_cast<QLineEdit*>(widget))
            return line->isUndoAvailable();
        if (auto* text = qobject_cast<QTextEdit*>(widget))
            return text->document()->isUndoAvailable();
        if (auto* plain = qobject_cast<QPlainTextEdit*>(widget))
            return plain->document()->isUndoAvailable();
        return false;
    }
    bool canRedo() const
    {
        if (auto* line = qobject_cast<QLineEdit*>(widget))
            return line->isRedoAvailable();
        if (auto* text = qobject_cast<QTextEdit*>(widget))
            return text->document()->isRedoAvailable();
        if (auto* plain = qobject_cast<QPlainTextEdit*>(widget))
            return plain->document()->isRedoAvailable();
        return false;
    }
    // Tests the history again because performing a command does not go through its check.
    void undo() const
    {
        if (!canUndo())
            return;
        if (auto* line = qobject_cast<QLineEdit*>(widget))
            line->undo();
        else if (auto* text = qobject_cast<QTextEdit*>(widget))
            text->undo();
        else if (auto* plain = qobject_cast<QPlainTextEdit*>(widget))
            plain->undo();
    }
    void redo() const
    {
        if (!canRedo())
            return;
        if (auto* line = qobject_cast<QLineEdit*>(widget))
            line->redo();
        else if (auto* text = qobject_cast<QTextEdit*>(widget))
            text->redo();
        else if (auto* plain = qobject_cast<QPlainTextEdit*>(widget))
            plain->redo();
    }
};

// Focus in another window, such as a dialog, does not count, so the command then goes to the
// document. A field with an empty history is still returned: undo stays with the text and does not
// fall through to the annotations behind it.
std::optional<TextUndo> focusedTextUndo(const EditorViewController& e)
{
    QWidget* focus = QApplication::focusWidget();
    if (!focus || focus->window() != e.window())
        return std::nullopt;
    if (qobject_cast<QLineEdit*>(focus) || qobject_cast<QTextEdit*>(focus) || qobject_cast<QPlainTextEdit*>(focus))
        return TextUndo{focus};
    return std::nullopt;
}

// Undo with the action name Move gives "Undo Move"; an empty name gives the verb alone, without a
// trailing space.
QString undoTitle(const QString& verb, const QString& actionName)
{
    return actionName.isEmpty() ? verb : verb + QLatin1Char(' ') + actionName;
}

// The item is enabled only when the store has an order to offer for the selected ids. The result
// is tested for presence alone; reorderSelection does the work when the command runs.
bool canReorder(EditorViewController& e, bool toFront)
{
    std::vector<QUuid> ids;
    for (const AnyAnnotation& a : e.selectedAnnotations())
        ids.push_back(a.id());
    return !ids.empty() && e.store().zOrderedAnnotations(ids, toFront).has_value();
}

// Tab numbers as used here: 0 is the thumbnails, 1 the outline, 2 the search. Until the navigator
// has filled in its hook the answer is 0.
int navigatorTab(EditorViewController& e)
{
    return e.navigatorSearch.currentTab ? e.navigatorSearch.currentTab() : 0;
}

// Makes the panel visible before choosing the tab, and leaves a visible panel as it is. Without
// the hook the panel still opens, on whichever tab it has.
void showNavigator(EditorViewController& e, int tab)
{
    if (!e.panels()->navigatorVisible())
        e.panels()->setNavigatorVisible(true);
    if (e.navigatorSearch.showNavigator)
        e.navigatorSearch.showNavigator(tab);
}

// The tag picks the action: 2 steps to the next result, 3 to the previous one, 7 searches for the
// selected page text, and any other tag just opens the search tab.
void performFind(EditorViewController& e, int tag)
{
    const NavigatorSearchHooks& hooks = e.navigatorSearch;
    if (tag == 2 || tag == 3) {
        // Stepping does not open the navigator; without the hook it does nothing.
        if (hooks.stepSearchResult)
            hooks.stepSearchResult(tag == 2 ? +1 : -1);
        return;
    }
    if (tag == 7) {
        // Read before the navigator opens, so that without a selection the panel stays untouched.
        const auto text = e.selectedPageText();
        if (!text)
            return;
        // The search tab is shown first and the text set afterwards, so the search runs with its
        // tab already in front.
        showNavigator(e, 2);
        if (hooks.setSearchText)
            hooks.setSearchText(*text);
        return;
    }
    showNavigator(e, 2);
}

void revealInFileManager(const QString& path) { FileManagerReveal::showInFolder({path}); }

using Check = std::function<bool(EditorViewController&, MenuCommand&)>;
using Run = std::function<void(EditorViewController&, const MenuCommand&)>;
// Both halves receive the editor as an argument, which lets a single table serve every editor
// window. Only the check gets a command it can change, so titles and check marks must be set
// there.
struct MenuHandler {
    Check check;
    Run run;
};

// The keys are matched exactly, trailing colon included. An action spelt differently in a menu
// finds no entry, so its item is greyed and performing it returns false.
const QHash<QString, MenuHandler>& menuHandlers()
{
    // Despite its name it still requires a loaded document.
    auto always = [](EditorViewController& e, MenuCommand&) { return !e.document().isNull(); };
    auto page = [](EditorViewController& e) { return e.pageView(); };
    // Built once, on the first call, and shared from then on. The handlers must therefore never
    // capture an editor; the captured page helper holds nothing.
    static const QHash<QString, MenuHandler> handlers{
        // The items go grey at the limits, as the zoom buttons do; without a
        // fit-width scale the zoom reads 100 % and both stay on.
        {QStringLiteral("menuZoomIn:"),
         {[](EditorViewController& e, MenuCommand&) {
              return !e.document().isNull()
                  && e.display()->displayedZoomPercent() < EditorDisplayController::maximumPercent;
          },
          [](EditorViewController& e, const MenuCommand&) { e.menuZoomIn(); }}},
        {QStringLiteral("menuZoomOut:"),
         {[](EditorViewController& e, MenuCommand&) {
              return !e.document().isNull()
                  && e.display()->displayedZoomPercent() > EditorDisplayController::minimumPercent;
          },
          [](EditorViewController& e, const MenuCommand&) { e.menuZoomOut(); }}},
        {QStringLiteral("menuFitWidth:"),
         {always, [](EditorViewController& e, const MenuCommand&) {
              e.display()->applyFit(EditorFit::width);
              // The fit changes the scale, so the zoom controls are refreshed after it to show the
              // new value.
              e.refreshZoomControls();
          }}},
        {QStringLiteral("menuFitPage:"),
         {always, [](EditorViewController& e, const MenuCommand&) {
              e.display()->applyFit(EditorFit::page);
              e.refreshZoomControls();
          }}},
        {QStringLiteral("menuScrollDirection:"),
         {[](EditorViewController& e, MenuCommand& c) {
              // Each item of the group carries one direction's raw value as its tag, and the one
              // equal to the current direction gets the mark. It is set before the return, so it
              // is right even when the item is grey.
              c.checked = int(e.display()->viewDirection()) == c.tag;
              return !e.document().isNull();
          },
          [](EditorViewController& e, const MenuCommand& c) {
              // A tag that matches no direction changes nothing.
              if (auto d = editorDisplayEnumFromRaw<EditorDisplayDirection>(c.tag))
                  e.display()->applyDisplayDirection(*d, true);
          }}},
        {QStringLiteral("menuPageTheme:"),
         {[](EditorViewController& e, MenuCommand& c) {
              c.checked = int(e.display()->pageTheme()) == c.tag;
              return !e.document().isNull();
          },
          [](EditorViewController& e, const MenuCommand& c) {
              // As with the direction, a tag that matches no theme is ignored.
              if (auto t = editorDisplayEnumFromRaw<EditorPageTheme>(c.tag))
                  e.display()->applyPageTheme(*t, true);
          }}},
        {QStringLiteral("saveDocument:"),
         {always, [](EditorViewController& e, const MenuCommand&) { e.saveCommand(); }}},
        {QStringLiteral("printDocument:"),
         {always, [](EditorViewController& e, const MenuCommand&) { e.printDocument(); }}},
        {QStringLiteral("runPageLayout:"),
         {always, [](EditorViewController& e, const MenuCommand&) { e.saveController().runPageSetup(e.window()); }}},
        {QStringLiteral("undo:"),
         {[](EditorViewController& e, MenuCommand& c) {
              // A focused text field takes precedence over the document. The title is then the
              // bare verb, since the store's action name would describe a change this command will
              // not touch.
              if (auto text = focusedTextUndo(e)) {
                  c.title = Strings::toolbarUndo();
                  return text->canUndo();
              }
              c.title = undoTitle(Strings::toolbarUndo(), e.store().undoManager().undoActionName());
              // The item is grey during a gesture even when there is history, because the gesture
              // still holds a change open.
              return e.store().undoManager().canUndo() && !e.undoBlockedByGesture();
          },
          [](EditorViewController& e, const MenuCommand&) {
              // The focus is looked up again here, as it may have moved since the check.
              if (auto text = focusedTextUndo(e))
                  text->undo();
              else
                  e.undo();
          }}},
        {QStringLiteral("redo:"),
         {[](EditorViewController& e, MenuCommand& c) {
              if (auto text = focusedTextUndo(e)) {
                  c.title = Strings::toolbarRedo();
                  return text->canRedo();
              }
              c.title = undoTitle(Strings::toolbarRedo(), e.store().undoManager().redoActionName());
              return e.store().undoManager().canRedo() && !e.undoBlockedByGesture();
          },
          [](EditorViewController& e, const MenuCommand&) {
              if (auto text = focusedTextUndo(e))
                  text->redo();
              else
                  e.redo();
          }}},
        {QStringLiteral("copy:"),
         {[](EditorViewController& e, MenuCommand&) {
              // Copy accepts locked annotations and also plain page text, whereas cut and delete
              // need at least one unlocked annotation.
              return !e.selectedAnnotations().empty() || e.selectedPageText().has_value();
          },
          [](EditorViewController& e, const MenuCommand&) { e.copySelection(); }}},
        {QStringLiteral("cut:"),
         {[](EditorViewController& e, MenuCommand&) { return e.hasUnlockedSelection(); },
          [](EditorViewController& e, const MenuCommand&) { e.cutSelection(); }}},
        {QStringLiteral("delete:"),
         {[](EditorViewController& e, MenuCommand&) { return e.hasUnlockedSelection(); },
          [](EditorViewController& e, const MenuCommand&) {
              e.deleteAnnotations(e.selectedAnnotations(), Strings::commonDelete());
          }}},
        {QStringLiteral("paste:"),
         {[](EditorViewController& e, MenuCommand&) { return !e.document().isNull() && e.clipboardHasAnnotations(); },
          [](EditorViewController& e, const MenuCommand&) { e.pasteAnnotations(); }}},
        {QStringLiteral("duplicateSelection:"),
         {[](EditorViewController& e, MenuCommand&) {
              return !e.selectedAnnotations().empty() && e.currentSelectionContext().canDuplicate;
          },
          [](EditorViewController& e, const MenuCommand&) { e.duplicateSelectedAnnotations(); }}},
        {QStringLiteral("selectAll:"),
         {[page](EditorViewController& e, MenuCommand&) {
              // Works on the current page only. The optional page is tested before it is
              // dereferenced, and a page without annotations greys the item.
              const auto current = page(e)->currentPage();
              return !e.document().isNull() && current && !e.store().annotationsOnPage(*current).empty();
          },
          [](EditorViewController& e, const MenuCommand&) { e.selectAllOnPage(); }}},
        {QStringLiteral("copyAnnotationStyle:"),
         {[](EditorViewController& e, MenuCommand&) {
              // Needs exactly one source for the style: no multiple selection, and a single
              // selected id that the store still finds.
              const auto& id = e.store().selectedAnnotationID();
              return e.store().multiSelectedIDs().isEmpty() && id && e.store().annotationWithID(*id);
          },
          [](EditorViewController& e, const MenuCommand&) { e.copyAnnotationStyle(); }}},
        {QStringLiteral("pasteAnnotationStyle:"),
         {[](EditorViewController& e, MenuCommand&) {
              // Needs both a copied style and an unlocked annotation to receive it.
              return AnnotationClipboard::shared().hasStyleClip() && e.hasUnlockedSelection();
          },
          [](EditorViewController& e, const MenuCommand&) { e.pasteAnnotationStyle(); }}},
        {QStringLiteral("bringAnnotationsToFront:"),
         {[](EditorViewController& e, MenuCommand&) { return canReorder(e, true); },
          [](EditorViewController& e, const MenuCommand&) { e.reorderSelection(true); }}},
        {QStringLiteral("sendAnnotationsToBack:"),
         {[](EditorViewController& e, MenuCommand&) { return canReorder(e, false); },
          [](EditorViewController& e, const MenuCommand&) { e.reorderSelection(false); }}},
        {QStringLiteral("toggleAnnotationLock:"),
         {[](EditorViewController& e, MenuCommand& c) {
              const auto list = e.selectedAnnotations();
              // all_of is true for an empty list, hence the separate test. With two locked
              // annotations and one unlocked the title is Lock; only when all three are locked
              // does it become Unlock.
              const bool allLocked = !list.empty()
                  && std::all_of(list.begin(), list.end(), [](const AnyAnnotation& a) { return a.isLocked(); });
              c.title = allLocked ? Strings::selectionUnlock() : Strings::selectionLock();
              return !list.empty();
          },
          [](EditorViewController& e, const MenuCommand&) { e.toggleSelectionLock(); }}},
        {QStringLiteral("alignAnnotations:"),
         {[](EditorViewController& e, MenuCommand&) {
              // Aligning is offered for a multiple selection only, so a single selected annotation
              // leaves the item grey.
              return !e.store().multiSelectedIDs().isEmpty() && e.currentSelectionContext().canAlign;
          },
          [](EditorViewController& e, const MenuCommand& c) {
              if (auto alignment = GroupTransform::alignFromRawValue(c.tag))
                  e.alignSelection(*alignment);
          }}},
        {QStringLiteral("distributeAnnotations:"),
         {[](EditorViewController& e, MenuCommand&) {
              const auto list = e.store().multiSelectedAnnotations();
              // Even spacing needs at least three movable items, as two have just one gap between
              // them. Four selected with two locked counts as 2, so the item is grey.
              return std::count_if(list.begin(), list.end(), [](const AnyAnnotation& a) { return !a.isLocked(); }) >= 3;
          },
          [](EditorViewController& e, const MenuCommand& c) { e.distributeSelection(c.tag == 0); }}},
        {QStringLiteral("saveAnnotationAsImage:"),
         {[](EditorViewController& e, MenuCommand&) { return !e.selectedAnnotations().empty(); },
          [](EditorViewController& e, const MenuCommand&) { e.saveSelectionAsImage(); }}},
        {QStringLiteral("performFindPanelAction:"),
         {[](EditorViewController& e, MenuCommand& c) {
              const NavigatorSearchHooks& hooks = e.navigatorSearch;
              // Next and previous need a search text to step through. The hook itself is tested
              // first because calling an empty std::function throws.
              if (c.tag == 2 || c.tag == 3)
                  return hooks.hasSearchText && hooks.hasSearchText();
              if (c.tag == 7)
                  return e.selectedPageText().has_value();
              return !e.document().isNull();
          },
          [](EditorViewController& e, const MenuCommand& c) { performFind(e, c.tag); }}},
        {QStringLiteral("menuShowThumbnails:"),
         {[](EditorViewController& e, MenuCommand& c) {
              const int tab = navigatorTab(e);
              // Every tab other than outline and search counts as thumbnails, including the 0
              // returned while the hook is not set. The item stays enabled without a document.
              c.checked = e.panels()->navigatorVisible() && tab != 1 && tab != 2;
              return true;
          },
          [](EditorViewController& e, const MenuCommand&) { showNavigator(e, 0); }}},
        {QStringLiteral("menuOutline:"),
         {[](EditorViewController& e, MenuCommand& c) {
              c.checked = e.panels()->navigatorVisible() && navigatorTab(e) == 1;
              return true;
          },
          [](EditorViewController& e, const MenuCommand&) { showNavigator(e, 1); }}},
        {QStringLiteral("menuRevealInFinder:"),
         {[](EditorViewController& e, MenuCommand&) { return !e.pdfFileURL().isEmpty(); },
          [](EditorViewController& e, const MenuCommand&) { revealInFileManager(e.pdfFileURL()); }}},
        {QStringLiteral("menuSelectTool:"),
         {always,
          [](EditorViewController& e, const MenuCommand& c) {
              // Only items that carry a tool do anything here.
              if (!c.toolBox)
                  return;
              // The tab is switched first, and only if it differs, so that selectTool has the last
              // word on the current tool.
              if (c.toolBox->tab && *c.toolBox->tab != e.currentTab())
                  e.chooseTab(*c.toolBox->tab);
              e.selectTool(c.toolBox->tool);
          }}},
        {QStringLiteral("menuGoToPage:"), {always, [](EditorViewController& e, const MenuCommand&) { e.showGoToPageSheet(); }}},
        {QStringLiteral("menuShare:"), {always, [](EditorViewController& e, const MenuCommand&) { e.shareDocument(); }}},
        {QStringLiteral("menuSaveAsCopy:"), {always, [](EditorViewController& e, const MenuCommand&) { e.saveCopy(); }}},
        {QStringLiteral("menuExportFlattened:"),
         {always, [](EditorViewController& e, const MenuCommand&) { e.exportFlattened(); }}},
        {QStringLiteral("menuReduceSize:"),
         {always, [](EditorViewController& e, const MenuCommand&) { e.showReduceFileSizeSheet(); }}},
        {QStringLiteral("menuPassword:"), {always, [](EditorViewController& e, const MenuCommand&) { e.passwordCommand(); }}},
        {QStringLiteral("menuPages:"), {always, [](EditorViewController& e, const MenuCommand&) { e.openPageManager(); }}},
        {QStringLiteral("toggleInspector:"),
         {[](EditorViewController& e, MenuCommand& c) {
              // The title names what the next click will do, so it reads Hide while the panel is
              // visible.
              c.title = e.panels()->inspectorVisible() ? Strings::menuHideInspector() : Strings::menuShowInspector();
              return true;
          }, [](EditorViewController& e, const MenuCommand&) {
              e.panels()->setInspectorVisible(!e.panels()->inspectorVisible(), true);
          }}},
        {QStringLiteral("toggleSidebar:"),
         {[](EditorViewController& e, MenuCommand& c) {
              c.title = e.panels()->navigatorVisible() ? Strings::menuHideSidebar() : Strings::menuShowSidebar();
              return true;
          }, [](EditorViewController& e, const MenuCommand&) {
              e.panels()->setNavigatorVisible(!e.panels()->navigatorVisible());
          }}},
        {QStringLiteral("menuAnnotationList:"),
         {[](EditorViewController& e, MenuCommand& c) {
              // The list sits inside the inspector panel, so the mark needs both to be visible; a
              // list left open in a hidden panel does not count.
              c.checked = e.panels()->inspectorVisible() && e.panels()->annotationListVisible();
              return true;
          }, [](EditorViewController& e, const MenuCommand&) { e.panels()->toggleAnnotationList(); }}},
        {QStringLiteral("menuAllTools:"),
         {always, [](EditorViewController& e, const MenuCommand&) {
              // The tile can be null, in which case the popover hangs from the whole tool row.
              QWidget* tile = e.chrome()->allToolsTile();
              e.showAllToolsPopover(tile ? tile : e.chrome()->toolStrip());
          }}},
        {QStringLiteral("menuDisplayOptions:"),
         {always, [](EditorViewController& e, const MenuCommand&) { e.showDisplayOptions(); }}},
        {QStringLiteral("menuGoBack:"),
         {[page](EditorViewController& e, MenuCommand&) { return page(e)->canGoBack(); },
          [page](EditorViewController& e, const MenuCommand&) { page(e)->goBack(); }}},
        {QStringLiteral("menuGoForward:"),
         {[page](EditorViewController& e, MenuCommand&) { return page(e)->canGoForward(); },
          [page](EditorViewController& e, const MenuCommand&) { page(e)->goForward(); }}},
        {QStringLiteral("menuPreviousPage:"),
         {[page](EditorViewController& e, MenuCommand&) { return page(e)->canGoToPreviousPage(); },
          [page](EditorViewController& e, const MenuCommand&) { page(e)->goToPreviousPage(); }}},
        {QStringLiteral("menuNextPage:"),
         {[page](EditorViewController& e, MenuCommand&) { return page(e)->canGoToNextPage(); },
          [page](EditorViewController& e, const MenuCommand&) { page(e)->goToNextPage(); }}},
        {QStringLiteral("menuFirstPage:"),
         {[page](EditorViewController& e, MenuCommand&) { return page(e)->canGoToFirstPage(); },
          [page](EditorViewController& e, const MenuCommand&) { page(e)->goToFirstPage(); }}},
        {QStringLiteral("menuLastPage:"),
         {[page](EditorViewController& e, MenuCommand&) { return page(e)->canGoToLastPage(); },
          [page](EditorViewController& e, const MenuCommand&) { page(e)->goToLastPage(); }}},
    };
    return handlers;
}
} // namespace

// False greys the item, either because the action is unknown here or because its check refused.
// The check runs only once the entry is found.
bool EditorViewController::validateMenuCommand(MenuCommand& command)
{
    // Both calls return the same static table, which is what makes the iterator and constEnd
    // comparable.
    const auto it = menuHandlers().constFind(command.action);
    return it != menuHandlers().constEnd() && it->check(*this, command);
}

// True means that the action has an entry here, not that anything changed: a handler may still
// decline, for instance on an unknown tag.
bool EditorViewController::performMenuCommand(const MenuCommand& command)
{
    const auto it = menuHandlers().constFind(command.action);
    if (it == menuHandlers().constEnd())
        return false;
    // Commands on annotations act on a box being typed only once it is stored.
    static const QSet<QString> storeFirst = {
        QStringLiteral("cut:"), QStringLiteral("delete:"), QStringLiteral("paste:"),
        QStringLiteral("duplicateSelection:"), QStringLiteral("pasteAnnotationStyle:"),
        QStringLiteral("bringAnnotationsToFront:"), QStringLiteral("sendAnnotationsToBack:"),
        QStringLiteral("toggleAnnotationLock:"), QStringLiteral("alignAnnotations:"),
        QStringLiteral("distributeAnnotations:"), QStringLiteral("saveAnnotationAsImage:")};
    // Must come before the handler runs. If a box is being typed when Duplicate is chosen, its
    // text goes to the store first and the handler then sees the finished box. Actions outside the
    // set leave the box open at this point.
    if (storeFirst.contains(command.action))
        finishFreeTextEditor();
    it->run(*this, command);
    return true;
}

} // namespace davu
